/*
 * Builds the PointMaster file in memory. The heights' range is clamped to the scan's distance
 * range, shifted up when it dips below zero, and given a scale that fits 16 bits; then the header
 * and one rounded word per point follow.
 */
#include <algorithm>
#include <cfenv>
#include <cmath>

#include "export_error.h"
#include "format_writers.h"
#include "little_endian_bytes.h"

namespace viewer_output::detail {

// The PointMaster height grid: the scanner's 88-byte height-file header and
// one 16-bit word per point, the height above Zmin in thousandths or
// hundredths of a millimetre; 0xFFFF (-1) marks a point outside the range,
// bad points included.
std::string BuildSct(const jobfile::TJob& job) {
  float zMax = 0.0f;
  float zMin = 2147483647.0f;
  for (const float z : job.Z) {
    zMax = std::max(zMax, z);
    zMin = std::min(zMin, z);
  }
  const float range = job.DistanceMax - job.DistanceMin;
  const float margin = 0.1f * range;
  // The heights are clamped to the distance range plus 10% on each side. For a 10 mm range they
  // span -1 to 11 mm, and a point beyond either end gets 0xFFFF.
  zMax = std::min(zMax, range + margin);
  zMin = std::max(zMin, -margin);
  float offset = 0.0f;
  if (zMin < 0.0f) {
    offset = -zMin;
    zMin = 0.0f;
    zMax += offset;
  }
  double scale = 0;
  // The span uses thousandths when the span times 1000 stays under 65534, and hundredths
  // otherwise. A 50 mm span uses 1000, a 100 mm span uses 100, and a span of 655.34 mm or more is
  // refused.
  if (65534.0 > static_cast<double>(zMax - zMin) * 1000.0) {
    scale = 1000.0;
  } else if (65534.0 > static_cast<double>(zMax - zMin) * 100.0) {
    scale = 100.0;
  } else {
    throw ExportError("Error: Resolution of scan is not supported in PointMaster.");
  }

  std::string bytes;
  bytes.reserve(88 + 2 * job.Z.size());
  AppendLittleEndian(bytes, 1.01f);
  AppendLittleEndian(bytes, std::int32_t{0});
  AppendLittleEndian(bytes, static_cast<double>(job.StartX + job.LengthX));
  AppendLittleEndian(bytes, static_cast<double>(job.StartY + job.WidthY));
  AppendLittleEndian(bytes, static_cast<double>(zMax));
  AppendLittleEndian(bytes, static_cast<double>(job.StartX));
  AppendLittleEndian(bytes, static_cast<double>(job.StartY));
  AppendLittleEndian(bytes, static_cast<double>(zMin));
  AppendLittleEndian(bytes, static_cast<double>(job.StepX));
  AppendLittleEndian(bytes, static_cast<double>(job.StepY));
  AppendLittleEndian(bytes, scale);
  AppendLittleEndian(bytes, job.PointsY);
  AppendLittleEndian(bytes, job.PointsX);
  // The caller's rounding mode is saved and restored after the loop, so nearbyint rounds halves to
  // even here without changing the mode for anyone else.
  const int rounding = std::fegetround();
  std::fesetround(FE_TONEAREST);  // halves to even
  for (const float z : job.Z) {
    const float v = z + offset;
    std::uint16_t word = 0xFFFF;
    if (v >= zMin && v <= zMax) word = static_cast<std::uint16_t>(std::nearbyint(static_cast<double>(v) * scale));
    AppendLittleEndian(bytes, word);
  }
  std::fesetround(rounding);
  return bytes;
}

}  // namespace viewer_output::detail
