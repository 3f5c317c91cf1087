// The least-squares plane of a height map and its subtraction.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "plane_passes.h"
#include "plane_sums.h"
#include "viewer/plane_level.h"
#include "viewer/z_holder.h"

namespace viewer {

namespace {

// A grid the passes can walk: every column has an X, every line a Y.
bool HasGrid(const TZHolder& holder) {
  if (holder.PointsX <= 0 || holder.PointsY <= 0) return false;
  const auto columns = static_cast<std::size_t>(holder.PointsX);
  const auto lines = static_cast<std::size_t>(holder.PointsY);
  return holder.X().size() >= columns && holder.Y().size() >= lines && holder.Z().size() >= columns * lines;
}

// Moments of the coordinates over one line or column of grid points.
struct AxisMoments {
  double First = 0;   // sum of d
  double Second = 0;  // sum of d²
};
void Add(AxisMoments& m, double d) {
  m.First += d;
  m.Second += d * d;
}

// Columns whose offsets along the line the subtraction keeps at a time: a
// 4096-column map in one stretch, 32 KiB of stack.
constexpr std::size_t kAlongColumns = 4096;

// Below this share of the coordinates' spread, a direction counts as
// absent: the good points do not extend along it.
constexpr double kFlatShare = 1e-12;

// The plane from the heights' sums: the grid's moments over all points,
// less those of the bad ones.
TPlaneFit Solve(const TZHolder& holder, const TPlaneMoments& m) {
  const auto columns = static_cast<std::size_t>(holder.PointsX);
  const auto lines = static_cast<std::size_t>(holder.PointsY);
  const TPlaneOrigin& origin = m.Origin;
  AxisMoments gx, gy;
  for (std::size_t c = 0; c < columns; ++c) Add(gx, static_cast<double>(holder.X()[c] - origin.X));
  for (std::size_t l = 0; l < lines; ++l) Add(gy, static_cast<double>(holder.Y()[l]) - origin.Y);

  const auto all = static_cast<double>(columns * lines);
  const double n = all - m.BadCount;
  const double sx = static_cast<double>(lines) * gx.First - m.BadDx;
  const double sy = static_cast<double>(columns) * gy.First - m.BadDy;
  const double sxx = static_cast<double>(lines) * gx.Second - m.BadDxDx;
  const double syy = static_cast<double>(columns) * gy.Second - m.BadDyDy;
  const double sxy = gx.First * gy.First - m.BadDxDy;

  const double mx = sx / n, my = sy / n, mz = m.Dz / n;
  const double cxx = sxx - n * mx * mx;
  const double cyy = syy - n * my * my;
  const double cxy = sxy - n * mx * my;
  const double cxz = m.DxDz - n * mx * mz;
  const double cyz = m.DyDz - n * my * mz;

  TPlaneFit fit;
  fit.GoodPoints = static_cast<std::int64_t>(n);
  double bx = 0, by = 0;
  const double trace = cxx + cyy;
  const double spread = static_cast<double>(lines) * gx.Second + static_cast<double>(columns) * gy.Second;
  if (n < 2 || trace <= kFlatShare * spread) {
    fit.Shape = TPlaneShape::Point;
  } else if (cxx * cyy - cxy * cxy <= kFlatShare * trace * trace) {
    // The points span one direction u only: the slope along it, none
    // across (the least-squares solution of least size).
    fit.Shape = TPlaneShape::Line;
    double ux = cxx >= cyy ? cxx : cxy;
    double uy = cxx >= cyy ? cxy : cyy;
    const double length = std::hypot(ux, uy);
    ux /= length;
    uy /= length;
    const double along = (ux * cxz + uy * cyz) / trace;
    bx = along * ux;
    by = along * uy;
  } else {
    fit.Shape = TPlaneShape::Plane;
    const double det = cxx * cyy - cxy * cxy;
    bx = (cxz * cyy - cyz * cxy) / det;
    by = (cyz * cxx - cxz * cxy) / det;
  }
  fit.Plane.Bx = bx;
  fit.Plane.By = by;
  fit.Plane.A = (static_cast<double>(origin.Z) + mz) - bx * (static_cast<double>(origin.X) + mx) -
                by * (origin.Y + my);
  return fit;
}

}  // namespace

TPlaneFit FitPlane(const TZHolder& holder) {
  // A built holder gathered the sums in its statistics pass.
  if (const TPlaneMoments* gathered = holder.PlaneMoments()) return Solve(holder, *gathered);
  const std::optional<detail::PlaneGrid> grid =
      detail::PlaneGridOf(holder.X(), holder.Y(), holder.Z(), holder.PointsX, holder.PointsY);
  if (!grid) return {};
  TPlaneMoments sums{grid->Origin};
  detail::AddPlaneSums(holder.Z().data(), *grid, 0, grid->Columns * grid->Lines, sums);
  return Solve(holder, sums);
}

double SubtractPlaneHeights(TZHolder& holder, const TPlane& plane) {
  if (!HasGrid(holder)) return 0;
  const auto columns = static_cast<std::size_t>(holder.PointsX);
  const auto lines = static_cast<std::size_t>(holder.PointsY);
  const float* x = holder.X().data();
  float* z = holder.Z().data();
  detail::LevelSums sums;
  // The plane's rise along a line is the same for every line: each
  // column's offset from x0 is worked out once per stretch of columns, on
  // the stack, and the rise taken off line by line. Offsets from the first
  // column are exact on a grid that starts at zero, those from the middle
  // one on most grids away from zero; the first origin whose offsets are
  // all exact is taken.
  std::array<float, kAlongColumns> dx;
  std::array<float, kAlongColumns> dxLow;
  for (std::size_t first = 0; first < columns; first += kAlongColumns) {
    const std::size_t width = std::min(kAlongColumns, columns - first);
    float x0 = x[first];
    bool anyLow = detail::ColumnOffsets(x + first, width, x0, dx.data(), dxLow.data());
    if (anyLow) {
      x0 = x[first + width / 2];
      anyLow = detail::ColumnOffsets(x + first, width, x0, dx.data(), dxLow.data());
    }
    const detail::Rise rise = detail::RiseOf(plane.Bx, dx.data(), anyLow ? dxLow.data() : nullptr);
    for (std::size_t line = 0; line < lines; ++line) {
      const double height = plane.At(static_cast<double>(x0), static_cast<double>(holder.Y()[line]));
      detail::SubtractLine(z + line * columns + first, rise, width, height, sums);
    }
  }
  return sums.Good > 0 ? std::sqrt(sums.SquareSum / static_cast<double>(sums.Good)) : 0.0;
}

double SubtractPlane(TZHolder& holder, const TPlane& plane) {
  holder.SaveUndo();
  const double rms = SubtractPlaneHeights(holder, plane);
  holder.Build(kAlongX);
  return rms;
}

TLevelResult LevelByFit(TZHolder& holder) {
  TLevelResult result{FitPlane(holder)};
  if (result.Fit.Shape != TPlaneShape::None) result.ResidualRmsMm = SubtractPlane(holder, result.Fit.Plane);
  return result;
}

}  // namespace viewer
