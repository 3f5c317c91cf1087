#include <algorithm>

#include "export_numbers.h"
#include "text_formats.h"

namespace viewer_output::detail {

std::string BuildUbmText(const jobfile::TJob& job, const std::string& badText) {
  std::string text;
  const auto width = static_cast<std::size_t>(std::max(job.PointsX, 0));
  text.reserve(job.Z.size() * 12);
  for (std::size_t point = 0; point < job.Z.size(); ++point) {
    if (width != 0 && point % width != 0) text += ',';
    AppendHeight(text, job.Z[point], 1000.0, badText);
    if (width != 0 && point % width == width - 1) text += "\r\n";
  }
  return text;
}

}  // namespace viewer_output::detail
