#pragma once

// The plane fit's sums over a stretch of a map's points, shared by the fit's
// own pass and the holder's statistics pass, which gathers them on the way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "plane_passes.h"
#include "viewer/plane_moments.h"

namespace viewer::detail {

// A map whose X, Y and Z arrays cover every grid point, with the origin of
// its sums.
struct PlaneGrid {
  const float* X = nullptr;
  const float* Y = nullptr;
  std::size_t Columns = 0;
  std::size_t Lines = 0;
  TPlaneOrigin Origin;
};

// Empty when the arrays do not cover a columns x lines grid or no height is
// good (above the bad limit and finite).
std::optional<PlaneGrid> PlaneGridOf(const std::vector<float>& x, const std::vector<float>& y,
                                     const std::vector<float>& z, std::int32_t columns, std::int32_t lines);

// Adds points [begin, end) of the grid (point line * Columns + column) to
// sums, whose origin must be the grid's.
void AddPlaneSums(const float* z, const PlaneGrid& grid, std::size_t begin, std::size_t end, TPlaneMoments& sums);

// Adds one line's sums (see LineSums), for a line at dy from the origin.
void AddLineToMoments(const LineSums& line, double dy, TPlaneMoments& sums);

// Adds the sums of part (taken about the same origin) to sums.
void AddPlaneMoments(const TPlaneMoments& part, TPlaneMoments& sums);

}  // namespace viewer::detail
