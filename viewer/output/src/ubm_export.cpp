/*
 * Writes the heights in micrometres as comma-separated lines of PointsX values, each ended by CR
 * LF; with PointsX 0 or less, all heights run together without separators.
 */
#include <algorithm>

#include "export_numbers.h"
#include "text_formats.h"

namespace viewer_output::detail {

void WriteUbmText(const jobfile::TJob& job, const std::string& badText, ExportStream& out) {
  std::string& text = out.Block();
  const auto width = static_cast<std::size_t>(std::max(job.PointsX, 0));
  for (std::size_t point = 0; point < job.Z.size(); ++point) {
    if (width != 0 && point % width != 0) text += ',';
    AppendHeight(text, job.Z[point], 1000.0, badText);
    if (width != 0 && point % width == width - 1) text += "\r\n";
    out.BlockDone();
  }
}

}  // namespace viewer_output::detail
