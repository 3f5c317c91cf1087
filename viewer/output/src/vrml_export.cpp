#include <algorithm>
#include <vector>

#include "export_numbers.h"
#include "format_writers.h"
#include "point_grid.h"

namespace viewer_output::detail {

// A VRML 1.0 surface of the good points. Bad points get no vertex (their
// stored marker would pull a spike ten million metres deep), so the
// vertices are numbered over the good points only, and a face is drawn
// only where all four corners are good.
std::string BuildVrml(const jobfile::TJob& job, std::uint32_t materialColor) {
  std::string text =
      "#VRML V1.0 ascii\r\n\r\nSeparator {\r\n\tMaterial {\r\n\t\tambientColor [0.0 0.0 0.0, ]\r\n";
  text += "\t\tdiffuseColor [";
  for (const int shift : {0, 8, 16}) {
    AppendFixed(text, ((materialColor >> shift) & 0xFF) / 255.0, 4);
    text += shift == 16 ? ", ]\r\n" : " ";
  }
  text += "\t\tshininess [0, ]\r\n\t\ttransparency [0, ]\r\n\t}\r\n\tCoordinate3 {\r\n\t\tpoint [\r\n";

  const PointGrid grid(job);
  const std::size_t points = job.Z.size();
  constexpr std::int64_t kNoVertex = -1;
  std::vector<std::int64_t> vertex(points, kNoVertex);
  std::int64_t next = 0;
  text.reserve(points * 40);
  for (std::size_t point = 0; point < points; ++point) {
    if (jobfile::IsBadZ(job.Z[point])) continue;
    vertex[point] = next++;
    text += "\t\t";
    AppendShortest(text, grid.X(point));
    text += ' ';
    AppendShortest(text, grid.Y(point));
    text += ' ';
    AppendShortest(text, job.Z[point]);
    text += ",\r\n";
  }
  text += "\t\t]\r\n\t}\r\n\tIndexedFaceSet {\r\n\t\tcoordIndex [\r\n";
  const auto width = static_cast<std::size_t>(std::max(job.PointsX, 0));
  const auto lines = static_cast<std::size_t>(std::max(job.PointsY, 0));
  for (std::size_t row = 0; row + 1 < lines; ++row) {
    for (std::size_t column = 0; column + 1 < width; ++column) {
      const std::size_t p = row * width + column;
      const std::size_t q = p + width;
      const std::int64_t corners[4] = {vertex[p], vertex[p + 1], vertex[q + 1], vertex[q]};
      if (std::find(std::begin(corners), std::end(corners), kNoVertex) != std::end(corners)) continue;
      text += "\t\t";
      for (const std::int64_t corner : corners) {
        AppendInteger(text, corner);
        text += ", ";
      }
      text += "-1,\r\n";
    }
  }
  text += "\t\t]\r\n\t}\r\n}";
  return text;
}

}  // namespace viewer_output::detail
