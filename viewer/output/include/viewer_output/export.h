#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "jobfile/job.h"
#include "jobfile/job_io.h"
#include "viewer/pixel_buffer.h"

namespace viewer_output {

// The export formats: codes 0..9 are the Export Wizard's and a recorded
// macro's; the two after them are offered to scripts and other analysis
// programs.
enum class ExportFormat : std::uint8_t {
  Bitmap = 0,
  ExcelDesktop = 1,  // the export text opened in the desktop's spreadsheet program
  Worksheet = 2,
  JobFile = 3,
  Jpeg = 4,
  Sct = 5,
  Text = 6,
  ImportText = 7,
  Ubm = 8,
  Vrml = 9,
  X3p = 10,
  Gsf = 11,
};

// InfoFlags bits.
inline constexpr std::uint8_t kInfoProperties = 1;
inline constexpr std::uint8_t kInfoSettings = 2;
// ExportColumns bits.
inline constexpr std::uint8_t kColumnHeader = 1;
inline constexpr std::uint8_t kColumnX = 2;
inline constexpr std::uint8_t kColumnY = 4;
inline constexpr std::uint8_t kColumnZ = 8;
inline constexpr std::uint8_t kColumnSnr = 16;
inline constexpr std::uint8_t kColumnTotal = 32;
inline constexpr std::uint8_t kColumnRawA = 64;
inline constexpr std::uint8_t kColumnRawB = 128;
inline constexpr std::uint8_t kColumnValues = kColumnX | kColumnY | kColumnZ | kColumnSnr | kColumnTotal;

// Word indices of a raw record (2112 unsigned 16-bit words).
inline constexpr int kRawWords = 2112;
struct RawBounds {
  int First = 0;  // 0..2111
  int Last = kRawWords - 1;
};

// Opens a written file with the desktop's spreadsheet program; false when
// there is none.
using SpreadsheetOpener = std::function<bool(const std::filesystem::path& file)>;

struct ExportOptions {
  std::uint8_t InfoFlags = kInfoProperties | kInfoSettings;
  std::uint8_t Columns = kColumnHeader | kColumnX | kColumnY | kColumnZ | kColumnSnr;
  RawBounds Raw;
  std::string BadValueText = "-1E10";  // written instead of a bad height
  std::uint32_t MaterialColor = 0xFFFFFF;  // VRML: red in the low byte, then green, blue
  // Empty = the file system's real free space (tests pass a full disk).
  jobfile::DiskSpaceProbe DiskSpace;
  // Needed by ExcelDesktop only; empty in batch mode, which refuses it.
  SpreadsheetOpener OpenSpreadsheet;
};

// What is exported: the job (its arrays are the analysed heights) and the
// holder's colour image for the picture formats. `holderLengthX` is the
// holder's LengthX, which the import layout records.
struct ExportSource {
  const jobfile::TJob& Job;
  const viewer::TPixelBuffer* Bitmap = nullptr;
  float HolderLengthX = 0;
};

// The one export of a job, for the wizard, a replayed macro and batch mode.
// `file` has its masks replaced already (see file_name_masks.h). The file is
// built whole in memory and then replaces `file` in one step, so a refused
// or failed export leaves an existing file as it was and creates none.
// Returns the operator's message on failure.
std::optional<std::string> Export(const ExportSource& source, const std::filesystem::path& file,
                                  ExportFormat format, const ExportOptions& options);

// The format for a wizard or command-line code or name ("bmp", "xls", ...).
std::optional<ExportFormat> ExportFormatFromText(std::string_view text);
// The usual extension of a format's file, without the dot; empty for none.
std::string_view ExtensionOf(ExportFormat format);

}  // namespace viewer_output
