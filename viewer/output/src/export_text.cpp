/*
 * Writes the tab-separated text export in this order: optional job property and setting lines, an
 * optional heading line, one line per point with the chosen columns, then optional raw-word
 * sections. Info and raw lines go straight into the stream's block. Point lines are formatted in
 * runs of kRunPoints on an async task, one run ahead of the run being appended, and each run is
 * handed to ExportStream::Append. Lines end in CR LF, and lengths are scaled by the factor of the
 * job's display units.
 */
#include <algorithm>
#include <array>
#include <future>
#include <string>

#include "export_numbers.h"
#include "job_texts.h"
#include "point_grid.h"
#include "text_formats.h"
#include "viewer/value_format.h"

namespace viewer_output::detail {

namespace {

constexpr const char* kEol = "\r\n";

// Each line is a label, two tabs and the value, and each group is written only when its bit is set
// in infoFlags.
void AppendInfo(std::string& text, const jobfile::TJob& job, std::uint8_t infoFlags) {
  const viewer::DisplayUnits units = viewer::UnitsFor(job.Units);
  auto line = [&text](const char* label, const std::string& value) {
    text += label;
    text += "\t\t";
    text += value;
    text += kEol;
  };
  if (infoFlags & kInfoProperties) {
    line("Name:", job.Name);
    line("Time:", TimeText(job.Time));
    line("Date:", DateText(job.Date));
    line("Created by:", job.CreatedBy);
    line("Last modified by:", job.LastModifiedBy);
    line("Application:", job.Application);
    line("Lens:", job.Lens);
    line("Probe SN:", job.ProbeSNText);
  }
  if (infoFlags & kInfoSettings) {
    auto length = [&](float valueMm) {
      std::string value;
      // Width 6 gives five significant digits, followed by a space and the unit's name.
      AppendGeneral(value, 6, static_cast<double>(valueMm) * units.Factor);
      return value + " " + units.LengthUnit;
    };
    line("X:", length(job.StartX));
    line("Length X:", length(job.LengthX));
    line("Y:", length(job.StartY));
    line("Width Y:", length(job.WidthY));
    line("Points X:", std::to_string(job.PointsX));
    line("Points Y:", std::to_string(job.PointsY));
    line("Scan mode:", ScanModeName(job.ScanMode));
    line("Power:", std::to_string(job.Power));
    line("FinePower:", std::to_string(job.FinePower));
    line("Frequency:", std::to_string(job.Frequency));
  }
}

// Every point gets a line, even past the end of `records`, where the line stays empty, so the
// section always has `points` lines.
void AppendRaw(ExportStream& out, const char* title, const std::vector<jobfile::RawRecord>& records,
               std::size_t points, RawBounds bounds) {
  std::string& text = out.Block();
  text += title;
  text += " (" + std::to_string(bounds.First) + ":" + std::to_string(bounds.Last) + "):" + kEol;
  for (std::size_t point = 0; point < points; ++point) {
    if (point < records.size()) {
      const jobfile::RawRecord& record = records[point];
      for (int word = bounds.First; word <= bounds.Last; ++word) {
        // Each word is two bytes, low byte first: bytes 0x34 and 0x12 give 0x1234, written as
        // 4660. Every value, the last one included, is followed by a tab.
        const auto low = std::to_integer<unsigned>(record[2 * static_cast<std::size_t>(word)]);
        const auto high = std::to_integer<unsigned>(record[2 * static_cast<std::size_t>(word) + 1]);
        AppendInteger(text, low | (high << 8));
        text += '\t';
      }
    }
    text += kEol;
    out.BlockDone();
  }
}

// Points a run formatted ahead of the writing holds: about a mebibyte of
// text for heights alone.
constexpr std::size_t kRunPoints = std::size_t{1} << 16;

// The value lines of points [begin, end), each put together in one piece.
void FormatPoints(const jobfile::TJob& job, const PointGrid& grid, const viewer::DisplayUnits& units,
                  const ExportOptions& options, std::size_t begin, std::size_t end, std::string& text) {
  const std::uint8_t columns = options.Columns;
  // Room for five values with a tab each, plus CR LF: four at kNumberChars, and the height's slot
  // widened to the bad-value text when that is longer; the + 3 covers the fifth tab and CR LF.
  std::string line(4 * (kNumberChars + 1) + std::max(options.BadValueText.size(), kNumberChars) + 3, '\0');
  // Sixteen bytes a line is only an estimate for the reservation; append grows the string past it.
  text.reserve((end - begin) * 16);
  for (std::size_t point = begin; point < end; ++point) {
    char* at = line.data();
    if (columns & kColumnX) {
      at = PutGeneral(at, 6, static_cast<double>(grid.X(point)) * units.Factor);
      *at++ = '\t';
    }
    if (columns & kColumnY) {
      at = PutGeneral(at, 6, static_cast<double>(grid.Y(point)) * units.Factor);
      *at++ = '\t';
    }
    if (columns & kColumnZ) {
      // A point past the height array is written as bad, and Snr and Total past theirs as 0, so
      // every point still gets its full line.
      at = PutHeight(at, point < job.Z.size() ? job.Z[point] : jobfile::kBadZ, units.Factor, options.BadValueText);
      *at++ = '\t';
    }
    if (columns & kColumnSnr) {
      at = PutInteger(at, point < job.Snr.size() ? job.Snr[point] : 0);
      *at++ = '\t';
    }
    if (columns & kColumnTotal) {
      at = PutInteger(at, point < job.Total.size() ? job.Total[point] : 0);
      *at++ = '\t';
    }
    *at++ = '\r';
    *at++ = '\n';
    text.append(line.data(), at);
  }
}

}  // namespace

void WriteExportText(const jobfile::TJob& job, const ExportOptions& options, ExportStream& out) {
  const viewer::DisplayUnits units = viewer::UnitsFor(job.Units);
  const std::uint8_t columns = options.Columns;
  const auto points = static_cast<std::size_t>(job.Points);
  std::string& text = out.Block();
  AppendInfo(text, job, options.InfoFlags);
  if (columns & kColumnValues) {
    static constexpr std::array<std::pair<std::uint8_t, const char*>, 5> kHeadings{
        {{kColumnX, "X:"}, {kColumnY, "Y:"}, {kColumnZ, "Z:"}, {kColumnSnr, "Snr:"}, {kColumnTotal, "Total:"}}};
    if (columns & kColumnHeader) {
      for (const auto& [bit, heading] : kHeadings) {
        // The headings come in the same order as the columns of each point line, each followed by
        // a tab.
        if (columns & bit) (text += heading) += '\t';
      }
      text += kEol;
    }
    const PointGrid grid(job);
    // The values' lines are made on a second thread, a run of points ahead
    // of the one being written, so formatting and writing overlap.
    const auto formatRun = [&](std::size_t begin) {
      std::string run;
      FormatPoints(job, grid, units, options, begin, std::min(begin + kRunPoints, points), run);
      return run;
    };
    // The first run starts before the loop, and each pass starts the next run before appending the
    // current one, so formatting and writing overlap. With no points, the first task formats an
    // empty run that is never read.
    std::future<std::string> next = std::async(std::launch::async, formatRun, std::size_t{0});
    for (std::size_t begin = 0; begin < points; begin += kRunPoints) {
      const std::string run = next.get();
      // A run is started only while another remains: for 150000 points, runs begin at 0, 65536 and
      // 131072, and the last holds 18928 points.
      if (begin + kRunPoints < points) next = std::async(std::launch::async, formatRun, begin + kRunPoints);
      out.Append(run);
    }
  }
  // The raw sections follow the values, each with its own title, and both use the same word range
  // from options.Raw.
  if (columns & kColumnRawA) AppendRaw(out, "Raw A", job.RawA, points, options.Raw);
  if (columns & kColumnRawB) AppendRaw(out, "Raw B", job.RawB, points, options.Raw);
}

}  // namespace viewer_output::detail
