/*
 * Sets up a map's grid for the plane fit and gathers the fit's moments over any flat stretch of
 * its points. PlaneGridOf checks the arrays and fixes the origin. AddPlaneSums cuts a stretch into
 * pieces of single lines, has AddLineSums take each piece about that origin, and folds it in with
 * AddLineToMoments at the line's dy. Moments gathered over separate stretches about one origin are
 * joined by AddPlaneMoments.
 */
#include "plane_sums.h"

#include <algorithm>
#include <cmath>


namespace viewer::detail {

std::optional<PlaneGrid> PlaneGridOf(const std::vector<float>& x, const std::vector<float>& y,
                                     const std::vector<float>& z, std::int32_t columns, std::int32_t lines) {
  if (columns <= 0 || lines <= 0) return std::nullopt;
  PlaneGrid grid;
  grid.Columns = static_cast<std::size_t>(columns);
  grid.Lines = static_cast<std::size_t>(lines);
  if (x.size() < grid.Columns || y.size() < grid.Lines || z.size() < grid.Columns * grid.Lines) return std::nullopt;
  // The first good height becomes the Z origin, so the float differences z - z0 stay small.
  const auto first = std::find_if(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(grid.Columns * grid.Lines),
                                  [](float h) { return h > -1e10f && std::isfinite(h); });
  if (first == z.begin() + static_cast<std::ptrdiff_t>(grid.Columns * grid.Lines)) return std::nullopt;
  grid.X = x.data();
  grid.Y = y.data();
  grid.Origin.Z = *first;
  // X is taken about a value of its own in float, exactly as the line
  // sums take it.
  grid.Origin.X = x[grid.Columns / 2];
  double sumY = 0;
  for (std::size_t l = 0; l < grid.Lines; ++l) sumY += static_cast<double>(y[l]);
  // Y's origin is the lines' mean in double, and dy is then taken in double for each line.
  grid.Origin.Y = sumY / static_cast<double>(grid.Lines);
  return grid;
}

void AddPlaneSums(const float* z, const PlaneGrid& grid, std::size_t begin, std::size_t end, TPlaneMoments& sums) {
  std::size_t line = begin / grid.Columns;
  std::size_t column = begin % grid.Columns;
  for (std::size_t i = begin; i < end;) {
    const std::size_t count = std::min(end - i, grid.Columns - column);
    LineSums s;
    AddLineSums(z + i, grid.X + column, count, grid.Origin.X, grid.Origin.Z, s);
    AddLineToMoments(s, static_cast<double>(grid.Y[line]) - grid.Origin.Y, sums);
    i += count;
    ++line;
    column = 0;
  }
}

void AddLineToMoments(const LineSums& line, double dy, TPlaneMoments& sums) {
  sums.Dz += line.Dz;
  sums.DxDz += line.DxDz;
  // Every point of a line shares dy, so its sum of dy dz is dy times the line's dz sum; the bad
  // moments in y follow the same way.
  sums.DyDz += dy * line.Dz;
  if (line.Bad > 0) {
    const auto bad = static_cast<double>(line.Bad);
    sums.BadCount += bad;
    sums.BadDx += line.BadDx;
    sums.BadDxDx += line.BadDxDx;
    sums.BadDy += dy * bad;
    sums.BadDyDy += dy * dy * bad;
    sums.BadDxDy += dy * line.BadDx;
  }
}

void AddPlaneMoments(const TPlaneMoments& part, TPlaneMoments& sums) {
  sums.Dz += part.Dz;
  sums.DxDz += part.DxDz;
  sums.DyDz += part.DyDz;
  sums.BadCount += part.BadCount;
  sums.BadDx += part.BadDx;
  sums.BadDy += part.BadDy;
  sums.BadDxDx += part.BadDxDx;
  sums.BadDyDy += part.BadDyDy;
  sums.BadDxDy += part.BadDxDy;
}

}  // namespace viewer::detail
