// A part given as a measured height map: a regular grid of heights, as a job
// file holds it, placed on the stage.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "station/part_model.h"

namespace station {

// A grid height at or below this marks a point that was not measured.
inline constexpr double kBadGridHeightMm = -9999999999.9999;

class GridPart final : public PartModel {
 public:
  // Point (i, j), i = 0..pointsX-1 along X and j = 0..pointsY-1 along Y, sits
  // at (startXMm + i * stepXMm, startYMm + j * stepYMm) with height
  // z[j * pointsX + i]. Steps may be negative (a grid scanned towards -X or
  // -Y) but not 0. std::invalid_argument when a count is below 1, a step is
  // 0 or not finite, or z does not hold pointsX * pointsY heights.
  GridPart(int32_t pointsX, int32_t pointsY, double startXMm, double startYMm, double stepXMm, double stepYMm,
           std::vector<float> z);

  // Bilinear between the four grid points around (xMm, yMm); on a grid line
  // or at a grid point the value there. A hole when any of those four points
  // is bad, or outside the grid (its border belongs to the grid):
  //
  //     bad o------o           o------o bad
  //         |  x   |  -> hole  |      |
  //         o------o           o------o
  std::optional<double> HeightAtMm(double xMm, double yMm) const override;

  // The same grid moved so that point (0, 0) sits at (xMm, yMm).
  GridPart PlacedAt(double xMm, double yMm) const;

  int32_t PointsX() const { return pointsX_; }
  int32_t PointsY() const { return pointsY_; }
  double StartXMm() const { return startXMm_; }
  double StartYMm() const { return startYMm_; }

 private:
  // The cell index and the fraction inside it along one axis; nothing
  // outside the grid.
  struct AxisCell {
    int32_t index;
    double fraction;
  };
  static std::optional<AxisCell> Locate(double valueMm, double startMm, double stepMm, int32_t points);
  std::optional<double> PointHeight(int32_t i, int32_t j) const;

  int32_t pointsX_;
  int32_t pointsY_;
  double startXMm_;
  double startYMm_;
  double stepXMm_;
  double stepYMm_;
  std::vector<float> z_;
};

}  // namespace station
