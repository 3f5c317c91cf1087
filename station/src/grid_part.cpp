/*
 * Gives a part's surface height by bilinear interpolation in a rectangular grid of heights stored
 * row by row, X fastest. The constructor rejects grids without points, steps that are zero or not
 * finite, a start that is not finite, or the wrong number of heights. There is no height outside
 * the grid, or where any corner of the cell is not finite or lies at or below kBadGridHeightMm.
 * PlacedAt copies the grid with a new start.
 */
#include "station/grid_part.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace station {

GridPart::GridPart(int32_t pointsX, int32_t pointsY, double startXMm, double startYMm, double stepXMm,
                   double stepYMm, std::vector<float> z)
    : pointsX_(pointsX), pointsY_(pointsY), startXMm_(startXMm), startYMm_(startYMm), stepXMm_(stepXMm),
      stepYMm_(stepYMm), z_(std::move(z)) {
  if (pointsX < 1 || pointsY < 1) throw std::invalid_argument("a grid part needs at least one point each way");
  if (!std::isfinite(stepXMm) || !std::isfinite(stepYMm) || stepXMm == 0.0 || stepYMm == 0.0) {
    throw std::invalid_argument("a grid part needs finite, non-zero steps");
  }
  if (!std::isfinite(startXMm) || !std::isfinite(startYMm)) throw std::invalid_argument("a grid part needs a finite start");
  if (z_.size() != static_cast<std::size_t>(pointsX) * static_cast<std::size_t>(pointsY)) {
    throw std::invalid_argument("a grid part's heights do not match its point counts");
  }
}

// Turns a coordinate into a cell index and a fraction within it; a negative step works because
// position is counted in steps. With start 0, step 0.5 and 5 points, 1.3 mm gives position 2.6,
// cell 2 and fraction 0.6. 2.0 mm gives position 4, which is capped to cell 3 with fraction 1. The
// negated test also rejects NaN.
std::optional<GridPart::AxisCell> GridPart::Locate(double valueMm, double startMm, double stepMm, int32_t points) {
  const double position = (valueMm - startMm) / stepMm;  // in grid steps
  const auto last = static_cast<double>(points - 1);
  if (!(position >= 0.0 && position <= last)) return std::nullopt;
  if (points == 1) return AxisCell{0, 0.0};
  // The last grid line belongs to the cell before it.
  const double cell = std::min(std::floor(position), last - 1.0);
  return AxisCell{static_cast<int32_t>(cell), position - cell};
}

std::optional<double> GridPart::PointHeight(int32_t i, int32_t j) const {
  const auto index = static_cast<std::size_t>(j) * static_cast<std::size_t>(pointsX_) + static_cast<std::size_t>(i);
  const auto height = static_cast<double>(z_[index]);
  // One bad point leaves every cell that uses it without a height.
  if (!std::isfinite(height) || height <= kBadGridHeightMm) return std::nullopt;
  return height;
}

std::optional<double> GridPart::HeightAtMm(double xMm, double yMm) const {
  const auto cellX = Locate(xMm, startXMm_, stepXMm_, pointsX_);
  const auto cellY = Locate(yMm, startYMm_, stepYMm_, pointsY_);
  if (!cellX || !cellY) return std::nullopt;
  // A grid one point wide has no second column: the same one serves twice.
  const int32_t i1 = std::min(cellX->index + 1, pointsX_ - 1);
  const int32_t j1 = std::min(cellY->index + 1, pointsY_ - 1);
  const auto z00 = PointHeight(cellX->index, cellY->index);
  const auto z10 = PointHeight(i1, cellY->index);
  const auto z01 = PointHeight(cellX->index, j1);
  const auto z11 = PointHeight(i1, j1);
  if (!z00 || !z10 || !z01 || !z11) return std::nullopt;
  const double fx = cellX->fraction;
  const double fy = cellY->fraction;
  // Interpolates along X on the lower and upper rows, then blends those two results along Y.
  return (*z00 * (1.0 - fx) + *z10 * fx) * (1.0 - fy) + (*z01 * (1.0 - fx) + *z11 * fx) * fy;
}

GridPart GridPart::PlacedAt(double xMm, double yMm) const {
  GridPart moved = *this;
  moved.startXMm_ = xMm;
  moved.startYMm_ = yMm;
  // The check comes after the copy, so throwing leaves this grid unchanged.
  if (!std::isfinite(xMm) || !std::isfinite(yMm)) throw std::invalid_argument("a grid part needs a finite start");
  return moved;
}

}  // namespace station
