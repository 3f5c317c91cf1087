/*
 * Builds the BIFF2 worksheet export: the optional information rows from WriteInfo come first, then
 * the chosen quantities as columns below them. Points are split into chunks of 15000 placed side
 * by side, each chunk taking one column per chosen quantity plus an empty one. The sheet's 256
 * columns therefore limit the job's size, which is checked before anything is written. Every
 * value, numbers included, goes in as a text label.
 */
#include <algorithm>
#include <array>

#include "export_error.h"
#include "export_numbers.h"
#include "format_writers.h"
#include "job_texts.h"
#include "point_grid.h"
#include "viewer/value_format.h"
#include "worksheet_writer.h"

namespace viewer_output::detail {

namespace {

// Points per block of columns: a sheet holds only so many rows.
constexpr std::size_t kChunkPoints = 15000;

// One selectable column: its bit in the options' Columns and its heading.
struct Quantity {
  std::uint8_t Bit;
  const char* Heading;
};
// The order here is the order of the columns within each chunk.
constexpr std::array<Quantity, 5> kQuantities{
    {{kColumnX, "X"}, {kColumnY, "Y"}, {kColumnZ, "Z"}, {kColumnSnr, "Snr"}, {kColumnTotal, "Total"}}};

// Writes name and value rows from row 0 for the chosen blocks, and returns the next free row,
// where the data columns start.
int WriteInfo(WorksheetWriter& sheet, const jobfile::TJob& job, std::uint8_t infoFlags) {
  const viewer::DisplayUnits units = viewer::UnitsFor(job.Units);
  int row = 0;
  auto label = [&](const char* name, const std::string& value) {
    sheet.LabelCell(row, 0, name);
    sheet.LabelCell(row++, 1, value);
  };
  auto integer = [&](const char* name, std::int32_t value) {
    sheet.LabelCell(row, 0, name);
    sheet.IntegerCell(row++, 1, value);
  };
  // Lengths stored in millimetres are shown in the job's display units, with the unit name
  // appended.
  auto length = [&](float valueMm) {
    std::string value;
    AppendGeneral(value, 6, static_cast<double>(valueMm) * units.Factor);
    return value + " " + units.LengthUnit;
  };
  if (infoFlags & kInfoProperties) {
    label("Name", job.Name);
    label("Time", TimeText(job.Time));
    label("Date", DateText(job.Date));
    label("Created by", job.CreatedBy);
    label("Last modified by", job.LastModifiedBy);
    label("Application", job.Application);
    label("Lens", job.Lens);
    label("Probe SN", job.ProbeSNText);
  }
  if (infoFlags & kInfoSettings) {
    label("X", length(job.StartX));
    label("Length X", length(job.LengthX));
    label("Y", length(job.StartY));
    label("Width Y", length(job.WidthY));
    integer("Points X", job.PointsX);
    integer("Points Y", job.PointsY);
    label("Scan mode", ScanModeName(job.ScanMode));
    integer("Power", job.Power);
    integer("FinePower", job.FinePower);
    integer("Frequency", job.Frequency);
  }
  return row;
}

}  // namespace

std::string BuildWorksheet(const jobfile::TJob& job, const ExportOptions& options) {
  const auto points = static_cast<std::size_t>(std::max(job.Points, 0));
  const std::uint8_t columns = options.Columns;
  const auto chosen = static_cast<std::size_t>(
      std::count_if(kQuantities.begin(), kQuantities.end(), [&](const Quantity& q) { return columns & q.Bit; }));
  // Ceiling division: 31000 points make 3 chunks.
  const std::size_t chunks = (points + kChunkPoints - 1) / kChunkPoints;
  // Each chunk takes its columns and one empty column; the last column used
  // must still be on the sheet.
  if (chosen != 0 && chunks != 0 &&
      (chunks - 1) * (chosen + 1) + chosen > static_cast<std::size_t>(WorksheetWriter::kMaxColumns)) {
    // The most chunks that fit, for the message: with all five columns this is (256 - 5) / 6 + 1 =
    // 42 chunks, so 630000 points.
    const std::size_t fit = (WorksheetWriter::kMaxColumns - chosen) / (chosen + 1) + 1;
    throw ExportError("The job has " + std::to_string(points) + " points; a worksheet holds at most " +
                      std::to_string(fit * kChunkPoints) + " points with these columns.");
  }
  const viewer::DisplayUnits units = viewer::UnitsFor(job.Units);
  WorksheetWriter sheet;
  const int start = WriteInfo(sheet, job, options.InfoFlags);
  if (chosen != 0) {
    const PointGrid grid(job);
    int column = 0;
    std::string text;
    for (std::size_t first = 0; first < points; first += kChunkPoints) {
      const std::size_t end = std::min(points, first + kChunkPoints);
      for (const Quantity& quantity : kQuantities) {
        if (!(columns & quantity.Bit)) continue;
        int row = start;
        // The heading, when chosen, takes the first row of each column in every chunk.
        if (columns & kColumnHeader) sheet.LabelCell(row++, column, quantity.Heading);
        for (std::size_t point = first; point < end; ++point) {
          text.clear();
          switch (quantity.Bit) {
            case kColumnX:
              AppendGeneral(text, 6, static_cast<double>(grid.X(point)) * units.Factor);
              break;
            case kColumnY:
              AppendGeneral(text, 6, static_cast<double>(grid.Y(point)) * units.Factor);
              break;
            case kColumnZ:
              // Arrays shorter than Points are padded: a missing height is written as a bad one,
              // and a missing Snr or Total as 0.
              AppendHeight(text, point < job.Z.size() ? job.Z[point] : jobfile::kBadZ, units.Factor,
                           options.BadValueText);
              break;
            case kColumnSnr:
              AppendInteger(text, point < job.Snr.size() ? job.Snr[point] : 0);
              break;
            // Only the Total bit reaches here, as kQuantities holds no other.
            default:
              AppendInteger(text, point < job.Total.size() ? job.Total[point] : 0);
              break;
          }
          sheet.LabelCell(row++, column, text);
        }
        ++column;
      }
      // The empty column that separates one chunk from the next.
      ++column;
    }
  }
  return sheet.Finish();
}

}  // namespace viewer_output::detail
