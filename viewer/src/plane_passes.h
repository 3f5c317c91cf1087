#pragma once

// The two per-point passes of plane levelling: the sums of one line for the
// fit, and the subtraction of the plane from one line. A good height is
// above the bad limit and finite; the subtraction leaves every other one as
// it is.
#include <cstddef>
#include <cstdint>

namespace viewer::detail {

// The vector width the passes use; Best is the widest this processor runs.
enum class PlaneIsa { Portable, Avx2, Best };
bool PlaneIsaAvailable(PlaneIsa isa);

// Sums of one line for the fit, with dx = x - x0 and dz = z - z0 taken in
// float (the caller's moments of the grid take dx the same way) and summed
// in double. Bad points add nothing to the height sums; they are counted
// with their dx, so that the caller can take them out of the grid's moments.
struct LineSums {
  double Dz = 0;
  double DxDz = 0;
  std::int64_t Bad = 0;
  double BadDx = 0;
  double BadDxDx = 0;
};

// Adds line z[0, count) with column coordinates x[0, count) to sums.
void AddLineSums(const float* z, const float* x, std::size_t count, float x0, float z0, LineSums& sums,
                 PlaneIsa isa = PlaneIsa::Best);

// What the subtraction leaves: the sum of the squared levelled heights and
// their number (good heights only).
struct LevelSums {
  double SquareSum = 0;
  std::int64_t Good = 0;
};

// Each column's offset from x0, x - x0, as a float (Dx) and what that float
// misses of the exact difference (DxLow). Returns whether any column misses
// anything: on most grids none does, and the subtraction then reads one
// table instead of two.
bool ColumnOffsets(const float* x, std::size_t count, float x0, float* dx, float* dxLow);

// The plane's rise from x0 along a line, the same for every line: the slope
// as a float and its small rest, times each column's offset. DxLow is null
// when every offset is exact.
struct Rise {
  const float* Dx;
  const float* DxLow;
  float Slope;
  float SlopeLow;
};
Rise RiseOf(double slopeX, const float* dx, const float* dxLow);

// z[i] -= lineHeight + rise[i] for every good height of the line, and the
// result added to sums; lineHeight is the plane's height at (x0, the line's
// y).
void SubtractLine(float* z, const Rise& rise, std::size_t count, double lineHeight, LevelSums& sums,
                  PlaneIsa isa = PlaneIsa::Best);

}  // namespace viewer::detail
