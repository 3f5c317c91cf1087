/*
 * Runs one export of a job and turns every refusal into the operator's message instead of an
 * exception. Export checks the options, then picks one of four routes: the spreadsheet route
 * writes the export text to a temporary file and opens it; a job file is encoded by jobfile and
 * written whole; text, import, UBM, X3P and GSF are streamed as they are produced; the rest are
 * built in memory by Build and then written. Each route writes through an ExportStream and calls
 * Commit only after everything has been appended. kFormats links each format's code, its name and
 * its extension.
 */
#include "viewer_output/export.h"

#include <unistd.h>

#include <array>
#include <string_view>

#include "export_error.h"
#include "export_stream.h"
#include "format_writers.h"
#include "jobfile/job_io.h"
#include "text_formats.h"

namespace viewer_output {

namespace {

using detail::ExportError;

// The spreadsheet program is given the export text; beyond this many points
// it would be slow to open and hard to work with.
constexpr std::int32_t kMaxSpreadsheetPoints = 32767;

struct FormatName {
  ExportFormat Format;
  std::string_view Name;
  std::string_view Extension;
};
// Ordered like the enum's codes 0..11. ExcelDesktop has no extension because it never writes to a
// file the caller names.
constexpr std::array<FormatName, 12> kFormats{{
    {ExportFormat::Bitmap, "bmp", "bmp"},
    {ExportFormat::ExcelDesktop, "excel", ""},
    {ExportFormat::Worksheet, "xls", "xls"},
    {ExportFormat::JobFile, "job", "job"},
    {ExportFormat::Jpeg, "jpeg", "jpg"},
    {ExportFormat::Sct, "sct", "sct"},
    {ExportFormat::Text, "text", "txt"},
    {ExportFormat::ImportText, "import", "txt"},
    {ExportFormat::Ubm, "ubm", "ua3"},
    {ExportFormat::Vrml, "vrml", "wrl"},
    {ExportFormat::X3p, "x3p", "x3p"},
    {ExportFormat::Gsf, "gsf", "gsf"},
}};

// A file built whole in memory, through the same stream as the others.
void WriteWhole(const std::filesystem::path& file, std::string_view bytes, const ExportOptions& options) {
  detail::ExportStream out(file, options.DiskSpace);
  // The full size is announced to the stream before any byte is appended.
  out.ExpectBytes(bytes.size());
  out.Append(bytes);
  out.Commit();
}

void OpenInSpreadsheet(const jobfile::TJob& job, const ExportOptions& options) {
  // The point count is checked first, so a job of 32768 points gets this message even when there
  // is no opener.
  if (job.Points > kMaxSpreadsheetPoints)
    throw ExportError("Maximum number of points which can be exported to Excel is " +
                      std::to_string(kMaxSpreadsheetPoints) + ".");
  if (!options.OpenSpreadsheet)
    throw ExportError(
        "Export to Excel opens the desktop's spreadsheet program and is not available without a desktop; "
        "export an Excel worksheet file instead.");
  // The name depends only on the process id, so every spreadsheet export from one process writes
  // the same file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("viewer-export-" + std::to_string(::getpid()) + ".txt");
  detail::ExportStream out(file, options.DiskSpace);
  detail::WriteExportText(job, options, out);
  out.Commit();
  // The text is committed before the opener runs, because the spreadsheet program reads the file
  // from disk.
  if (!options.OpenSpreadsheet(file))
    throw ExportError("Cannot find a spreadsheet program on this desktop.\r\nPlease install one that opens text files.");
}

// Only the in-memory formats are handled here; any other format that reaches this switch is
// refused.
std::string Build(const ExportSource& source, ExportFormat format, const ExportOptions& options) {
  const jobfile::TJob& job = source.Job;
  switch (format) {
    case ExportFormat::Bitmap:
      return detail::BuildImage(source.Bitmap, "bmp");
    case ExportFormat::Jpeg:
      return detail::BuildImage(source.Bitmap, "jpeg");
    case ExportFormat::Worksheet:
      return detail::BuildWorksheet(job, options);
    case ExportFormat::Sct:
      return detail::BuildSct(job);
    case ExportFormat::Vrml:
      return detail::BuildVrml(job, options.MaterialColor);
    default:
      throw ExportError("Unknown export format.");
  }
}

// The formats that grow with the map are written as they are made.
bool IsStreamed(ExportFormat format) {
  return format == ExportFormat::Text || format == ExportFormat::ImportText || format == ExportFormat::Ubm ||
         format == ExportFormat::X3p || format == ExportFormat::Gsf;
}

// The default branch is GSF, which relies on IsStreamed having let through only the five streamed
// formats.
void WriteStreamed(const ExportSource& source, const std::filesystem::path& file, ExportFormat format,
                   const ExportOptions& options) {
  const jobfile::TJob& job = source.Job;
  detail::ExportStream out(file, options.DiskSpace);
  switch (format) {
    case ExportFormat::Text:
      detail::WriteExportText(job, options, out);
      break;
    case ExportFormat::ImportText:
      detail::WriteImportText(job, source.HolderLengthX, options.BadValueText, out);
      break;
    case ExportFormat::Ubm:
      detail::WriteUbmText(job, options.BadValueText, out);
      break;
    case ExportFormat::X3p:
      detail::WriteX3p(job, out);
      break;
    default:
      detail::WriteGsf(job, out);
      break;
  }
  out.Commit();
}

}  // namespace

std::optional<std::string> Export(const ExportSource& source, const std::filesystem::path& file,
                                  ExportFormat format, const ExportOptions& options) {
  try {
    const RawBounds raw = options.Raw;
    // The bounds are checked for every format, even those that write no raw columns; for example,
    // Last = 2112 is refused.
    if (raw.First < 0 || raw.First >= kRawWords || raw.Last < 0 || raw.Last >= kRawWords)
      throw ExportError("The raw bounds must lie between 0 and " + std::to_string(kRawWords - 1) + ".");
    // Handled before the file-name check because this format writes its own temporary file and
    // ignores `file`.
    if (format == ExportFormat::ExcelDesktop) {
      OpenInSpreadsheet(source.Job, options);
      return std::nullopt;
    }
    if (file.empty()) throw ExportError("No file name was given for the export.");
    // Comes before the heights check, so EncodeJob alone decides whether a job without heights can
    // be saved; the disk-space probe also goes to the encoder.
    if (format == ExportFormat::JobFile) {
      jobfile::SaveOptions saveOptions = jobfile::ViewerSaveOptions();
      saveOptions.diskSpace = options.DiskSpace;
      const jobfile::Result<std::vector<std::byte>> encoded = jobfile::EncodeJob(source.Job, saveOptions, file);
      if (!encoded) throw ExportError(encoded.error().message);
      WriteWhole(file, std::string_view(reinterpret_cast<const char*>(encoded->data()), encoded->size()), options);
      return std::nullopt;
    }
    const jobfile::TJob& job = source.Job;
    // A job with 100 points but only 99 heights is refused here.
    if (job.Points <= 0 || job.Z.size() != static_cast<std::size_t>(job.Points))
      throw ExportError("The job holds no heights to export.");
    if (IsStreamed(format)) {
      WriteStreamed(source, file, format, options);
    } else {
      // Built first: a format that refuses the job leaves no trace.
      WriteWhole(file, Build(source, format, options), options);
    }
    return std::nullopt;
  } catch (const ExportError& error) {
    return std::string(error.what());
  } catch (const std::bad_alloc&) {
    // Only export errors and memory exhaustion become messages; any other exception goes to the
    // caller.
    return std::string("There is not enough memory to build the export of this job.");
  }
}

std::optional<ExportFormat> ExportFormatFromText(std::string_view text) {
  for (const FormatName& entry : kFormats) {
    // Matches either the name or the code written in decimal: "jpeg" and "4" both give Jpeg, but
    // "04" matches nothing.
    if (text == entry.Name || text == std::to_string(static_cast<int>(entry.Format))) return entry.Format;
  }
  return std::nullopt;
}

std::string_view ExtensionOf(ExportFormat format) {
  for (const FormatName& entry : kFormats) {
    if (entry.Format == format) return entry.Extension;
  }
  return {};
}

}  // namespace viewer_output
