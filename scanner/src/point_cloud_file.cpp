/*
 * Encodes a job's heights as little-endian bytes: a fixed header of version, extents, height
 * window, steps, scale and grid counts, then one 16-bit value per grid point. PointCloudRangeOf
 * must run first to pick the height window and scale, and EncodePointCloud takes its result.
 * StoredHeight maps each height into that window, writing 0xFFFF for a height outside it.
 */
#include "scanner/point_cloud_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace scanner {
namespace {

class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<std::byte>& bytes) : bytes_(bytes) {}

  // Appends the value's raw bytes in host order; the static_assert stops the build on any host
  // that is not little-endian, so that order is always little-endian.
  template <class T>
  void Put(T value) {
    static_assert(std::endian::native == std::endian::little, "written as the host stores it");
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof value);
    std::memcpy(bytes_.data() + at, &value, sizeof value);
  }

 private:
  std::vector<std::byte>& bytes_;
};

// A one-point axis has no step; its length stands for it, as in the job's
// own step, instead of a division by zero.
double Step(double length, std::int32_t divisor) { return divisor > 0 ? length / divisor : length; }

// Time mode divides by PointsX - 1, other modes by PointsX: 10 mm over 11 points gives 1.0 mm in
// Time mode and about 0.909 mm otherwise.
double StepX(const jobfile::TJob& job) {
  const double length = static_cast<double>(job.LengthX);
  return job.ScanMode == jobfile::kScanModeTime ? Step(length, job.PointsX - 1)
                                                : Step(length, job.PointsX);
}

std::uint16_t StoredHeight(float z, const PointCloudRange& range) {
  const double v = static_cast<double>(z) + range.offset;
  // Written negated so a NaN height also falls outside and is stored as 0xFFFF.
  if (!(v >= range.zMin && v <= range.zMax)) return 0xFFFF;
  // v lies in the window, whose span times the scale is below 65534.
  const auto units = static_cast<std::int32_t>(std::ceil(v * range.scale - 0.5));
  return static_cast<std::uint16_t>(units);
}

}  // namespace

// Clips the heights to within 10% of the distance span beyond either end, shifts a negative
// minimum up to 0 through offset, and picks scale 1000, else 100, so the span fits below 65534
// units. DistanceMin 0, DistanceMax 50 and heights -2..30 give margin 5, offset 2, window 0..32,
// and 32000 < 65534, so scale 1000; too wide a span yields nullopt.
std::optional<PointCloudRange> PointCloudRangeOf(const jobfile::TJob& job) {
  double zMax = 0;
  double zMin = 2147483647.0;
  for (const float z : job.Z) {
    zMax = std::max(zMax, static_cast<double>(z));
    zMin = std::min(zMin, static_cast<double>(z));
  }
  const double range = static_cast<double>(job.DistanceMax) - static_cast<double>(job.DistanceMin);
  const double margin = 0.1 * range;
  zMax = std::min(zMax, range + margin);
  zMin = std::max(zMin, -margin);

  PointCloudRange window;
  if (zMin < 0) {
    window.offset = -zMin;
    zMin = 0;
    zMax += window.offset;
  }
  window.zMin = zMin;
  window.zMax = zMax;
  const double span = zMax - zMin;
  if (span * 1000 < 65534) {
    window.scale = 1000;
  } else if (span * 100 < 65534) {
    window.scale = 100;
  } else {
    return std::nullopt;
  }
  return window;
}

std::vector<std::byte> EncodePointCloud(const jobfile::TJob& job, const PointCloudRange& range) {
  // Negative grid counts count as zero points.
  const std::size_t points = static_cast<std::size_t>(std::max(job.PointsX, 0)) *
                             static_cast<std::size_t>(std::max(job.PointsY, 0));
  std::vector<std::byte> bytes;
  bytes.reserve(kPointCloudHeaderBytes + 2 * points);
  LittleEndianWriter out(bytes);
  out.Put(1.01F);
  out.Put(std::int32_t{0});
  out.Put(static_cast<double>(job.StartX) + static_cast<double>(job.LengthX));
  out.Put(static_cast<double>(job.StartY) + static_cast<double>(job.WidthY));
  out.Put(range.zMax);
  out.Put(static_cast<double>(job.StartX));
  out.Put(static_cast<double>(job.StartY));
  out.Put(range.zMin);
  out.Put(StepX(job));
  out.Put(Step(static_cast<double>(job.WidthY), job.PointsY - 1));
  out.Put(range.scale);
  out.Put(job.PointsY);
  out.Put(job.PointsX);
  // If Z does not hold exactly PointsX × PointsY heights, every point is written as 0xFFFF.
  const bool hasHeights = job.Z.size() == points;
  for (std::size_t i = 0; i < points; ++i) {
    out.Put(hasHeights ? StoredHeight(job.Z[i], range) : std::uint16_t{0xFFFF});
  }
  return bytes;
}

}  // namespace scanner
