/*
 * Gives the X and Y value of every grid column and row. Stored X or Y arrays are used when their
 * data flag is set and they are non-empty. Otherwise the values are computed as ramps from the
 * grid's point counts and steps.
 */
#include "jobfile/grid_values.h"

#include <algorithm>

namespace jobfile {
namespace {

// A negative point count gives an empty axis.
std::size_t Count(std::int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

// Values i * step for i = 0 .. count - 1, each product rounded once to float.
std::vector<float> Ramp(std::size_t count, double step) {
  std::vector<float> values(count);
  // Each value is computed in double and rounded once. For example, with step 0.1, value 3 is
  // float(0.3) rather than a sum of three rounded steps.
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<float>(static_cast<double>(i) * step);
  return values;
}

}  // namespace

std::vector<float> XValues(const TJob& job) {
  if ((job.DataFlags & kDataX) != 0 && !job.X.empty()) return job.X;
  // For a time series, X without stored values is the sample index: 0, 1, 2, ….
  const double step = job.ScanTableKind == kKindTimeSeries ? 1.0 : static_cast<double>(job.StepX);
  return Ramp(Count(job.PointsX), step);
}

std::vector<float> YValues(const TJob& job) {
  if ((job.DataFlags & kDataY) != 0 && !job.Y.empty()) return job.Y;
  const bool oneLine = job.ScanTableKind == kKindTimeSeries || job.ScanTableKind == kKindOneAxis ||
                       job.PointsY == 1;
  // A single-line grid gets one zero Y for each X value, so the result has PointsX entries and not
  // PointsY.
  if (oneLine) return std::vector<float>(Count(job.PointsX), 0.0f);
  return Ramp(Count(job.PointsY), static_cast<double>(job.StepY));
}

}  // namespace jobfile
