// Records becoming grid points: heights and bad points, SNR, the order of
// a line's records in the grid, and X positions counted across the
// encoder's wraps from the latched origin.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "jobfile/job.h"
#include "scanner/point_store.h"

namespace scanner {
namespace {

constexpr float kDistanceMin = 2.0F;
constexpr float kDistanceMax = 3.0F;

FifoMeasurement Record(float distance, std::uint16_t snr = 512, std::uint8_t bitSet = 0) {
  FifoMeasurement record{};
  record.Distance = distance;
  record.Snr = snr;
  record.Total = 12000;
  record.BitSet = bitSet;
  return record;
}

jobfile::TJob GridJob(std::int32_t pointsX, std::int32_t pointsY, std::uint8_t flags) {
  jobfile::TJob job;
  job.SetPointsX(pointsX);
  job.SetPointsY(pointsY);
  job.DataFlags = flags;
  const std::size_t n = static_cast<std::size_t>(pointsX) * static_cast<std::size_t>(pointsY);
  job.Z.assign(n, 0);
  job.Snr.assign(n, 0);
  job.Total.assign(n, 0);
  if ((flags & jobfile::kDataX) != 0) job.X.assign(n, 0);
  if ((flags & jobfile::kDataY) != 0) job.Y.assign(n, 0);
  return job;
}

TEST(PointStoreTest, HeightsAndBadPoints) {
  FifoMeasurement spoiled = Record(0);
  spoiled.Distance = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    FifoMeasurement record;
    bool microscope;
    float z;
  };
  const Case cases[] = {
      {"measured", Record(2.25F), false, 0.75F},
      {"rejected by the filter", Record(2.25F, 512, 1), false, jobfile::kBadZ},
      {"rejected, but the microscope takes it", Record(2.25F, 512, 1), true, 0.75F},
      {"nothing at all", FifoMeasurement{}, false, jobfile::kBadZ},
      {"nothing at all on the microscope", FifoMeasurement{}, true, jobfile::kBadZ},
      {"never delivered", UndeliveredRecord(kDistanceMax), false, jobfile::kBadZ},
      {"never delivered on the microscope", UndeliveredRecord(kDistanceMax), true, jobfile::kBadZ},
      {"spoiled distance", spoiled, false, jobfile::kBadZ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jobfile::TJob job = GridJob(1, 1, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal);
    PointContext context;
    context.distanceMin = kDistanceMin;
    context.distanceMax = kDistanceMax;
    context.trustRejected = c.microscope;
    EncoderTrack track;
    StorePoint(job, 0, c.record, context, track, true, true);
    if (jobfile::IsBadZ(c.z)) {
      EXPECT_TRUE(jobfile::IsBadZ(job.Z[0])) << job.Z[0];
    } else {
      EXPECT_FLOAT_EQ(job.Z[0], c.z);
    }
    EXPECT_EQ(job.Total[0], c.record.Total);
  }
}

// The station's controller can spoil the top byte of a streamed record's
// distance: a reading of 2.5 mm then arrives as about 1e-23 mm (a height
// of exactly DistanceMax) and one of 1.5 mm as about 1e23 mm. Neither, nor
// any other distance outside the lens's range, may become a height.
FifoMeasurement WithSpoiledTopByte(float distance) {
  FifoMeasurement record = Record(distance);
  record.Distance = std::bit_cast<float>(std::bit_cast<std::uint32_t>(distance) ^ 0x5A000000U);
  return record;
}

TEST(PointStoreTest, DistancesOutsideTheLensRangeAreBadPoints) {
  const float below = std::nextafter(kDistanceMin, 0.0F);
  const float above = std::nextafter(kDistanceMax, 10.0F);
  FifoMeasurement outOfRangeOnMicroscope = Record(0.0F, 0, 1);  // the probe found no peak
  struct Case {
    const char* name;
    FifoMeasurement record;
    float distanceMin, distanceMax;
    bool microscope;
    bool measured;
  };
  const Case cases[] = {
      {"just inside the far end", Record(std::nextafter(kDistanceMax, 0.0F)), kDistanceMin, kDistanceMax, false, true},
      {"just inside the near end", Record(std::nextafter(kDistanceMin, 10.0F)), kDistanceMin, kDistanceMax, false, true},
      {"pinned at the far end", Record(kDistanceMax), kDistanceMin, kDistanceMax, false, false},
      {"pinned at the near end", Record(kDistanceMin), kDistanceMin, kDistanceMax, false, false},
      {"just beyond the far end", Record(above), kDistanceMin, kDistanceMax, false, false},
      {"just short of the near end", Record(below), kDistanceMin, kDistanceMax, false, false},
      {"distance 0 with signal", Record(0.0F), kDistanceMin, kDistanceMax, false, false},
      {"negative distance", Record(-2.5F), kDistanceMin, kDistanceMax, false, false},
      {"infinite distance", Record(std::numeric_limits<float>::infinity()), kDistanceMin, kDistanceMax, false, false},
      {"spoiled top byte of 2.5 mm", WithSpoiledTopByte(2.5F), kDistanceMin, kDistanceMax, false, false},
      {"spoiled top byte of 1.5 mm", WithSpoiledTopByte(1.5F), 1.0F, kDistanceMax, false, false},
      {"no peak, taken by the microscope", outOfRangeOnMicroscope, kDistanceMin, kDistanceMax, true, false},
      {"beyond the range on the microscope", Record(3.5F, 512, 1), kDistanceMin, kDistanceMax, true, false},
      {"no lens range known", Record(2.5F), 0.0F, 0.0F, false, false},
      {"a range that is not a number", Record(2.5F), kDistanceMin,
       std::numeric_limits<float>::quiet_NaN(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jobfile::TJob job = GridJob(1, 1, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal);
    PointContext context;
    context.distanceMin = c.distanceMin;
    context.distanceMax = c.distanceMax;
    context.trustRejected = c.microscope;
    EncoderTrack track;
    StorePoint(job, 0, c.record, context, track, true, true);
    if (c.measured) {
      EXPECT_FLOAT_EQ(job.Z[0], c.distanceMax - c.record.Distance);
      EXPECT_GT(job.Z[0], 0.0F);
      EXPECT_LT(job.Z[0], c.distanceMax - c.distanceMin);
    } else {
      EXPECT_TRUE(jobfile::IsBadZ(job.Z[0])) << "distance " << c.record.Distance << " gave " << job.Z[0];
    }
  }
}

TEST(PointStoreTest, SnrBecomesAPercentOfTheProbesScale) {
  EXPECT_EQ(SnrPercent(0), 0);
  EXPECT_EQ(SnrPercent(10), 0);    // 1000 / 1024
  EXPECT_EQ(SnrPercent(11), 1);    // 1100 / 1024
  EXPECT_EQ(SnrPercent(512), 50);
  EXPECT_EQ(SnrPercent(1023), 99);
  EXPECT_EQ(SnrPercent(65535), 99);  // beyond the probe's scale
}

// A line of 500 columns of which the probe delivered 480 records: those
// are measured points, the 20 that never came are bad; where they land
// depends on the direction of the line.
TEST(PointStoreTest, RecordsMissingFromALineAreBadPointsAtTheLinesEnd) {
  for (const int direction : {1, -1}) {
    SCOPED_TRACE(direction);
    jobfile::TJob job = GridJob(500, 2, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal);
    std::vector<FifoMeasurement> line(500, UndeliveredRecord(kDistanceMax));
    for (std::size_t k = 0; k < 480; ++k) line[k] = Record(2.0F + static_cast<float>(k) * 1e-3F);
    PointContext context;
    context.distanceMax = kDistanceMax;
    context.xDirection = direction;
    EncoderTrack track;
    StoreLine(job, 1, line, context, track);
    int good = 0;
    for (std::size_t column = 0; column < 500; ++column) {
      const float z = job.Z[500 + column];
      // The k-th record lands in column 499 - k towards +X, in column k towards -X.
      const std::size_t record = direction > 0 ? 499 - column : column;
      if (record < 480) {
        ++good;
        EXPECT_FLOAT_EQ(z, kDistanceMax - line[record].Distance) << column;
      } else {
        EXPECT_TRUE(jobfile::IsBadZ(z)) << column;
      }
    }
    EXPECT_EQ(good, 480);
    // Line 0 was not touched.
    EXPECT_FLOAT_EQ(job.Z[0], 0.0F);
  }
}

// A snake of two lines starting towards +X: line 0 is stored reversed,
// line 1 (towards -X) in acquisition order.
TEST(PointStoreTest, ASnakeStoresItsSecondLineInAcquisitionOrder) {
  jobfile::TJob job = GridJob(3, 2, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal);
  PointContext context;
  context.distanceMax = kDistanceMax;
  EncoderTrack track;
  const std::vector<FifoMeasurement> first{Record(2.1F), Record(2.2F), Record(2.3F)};
  const std::vector<FifoMeasurement> second{Record(2.4F), Record(2.5F), Record(2.6F)};
  context.xDirection = 1;
  StoreLine(job, 0, first, context, track);
  context.xDirection = -1;
  StoreLine(job, 1, second, context, track);
  const std::vector<float> heights{0.7F, 0.8F, 0.9F, 0.6F, 0.5F, 0.4F};
  for (std::size_t p = 0; p < heights.size(); ++p) EXPECT_NEAR(job.Z[p], heights[p], 1e-6F) << p;
}

struct WrapCase {
  const char* name;
  int direction;
  std::uint16_t edges;
  bool extended;
  std::vector<std::uint16_t> pulses;  // in the order the points are stored
  std::vector<float> x;               // mm
};

// 1000 pulses per mm. A jump of more than half the counter's range is a
// wrap, whichever way the counter runs; towards +X the first column
// latches the origin and positions count from it.
TEST(PointStoreTest, XPositionsAcrossTheEncodersWraps) {
  const WrapCase cases[] = {
      {"-X, rising, no wrap", -1, 0x8000, false, {100, 200, 300}, {0.1F, 0.2F, 0.3F}},
      {"-X, falling, no wrap", -1, 0x8000, false, {300, 200, 100}, {0.3F, 0.2F, 0.1F}},
      {"-X, rising through a wrap", -1, 0x8000, false, {65000, 65500, 100},
       {65.0F, 65.5F, 65.636F}},
      {"-X, falling through a wrap", -1, 0x8000, false, {100, 65500, 65000},
       {0.1F, -0.036F, -0.536F}},
      {"+X, origin at the first point", 1, 0x8000, false, {3000, 2000, 1000}, {0.0F, 1.0F, 2.0F}},
      {"+X, falling through a wrap", 1, 0x8000, false, {500, 100, 65036}, {0.0F, 0.4F, 1.0F}},
      {"+X, both edges count a quarter", 1, 0, false, {3000, 2000, 1000}, {0.0F, 4.0F, 8.0F}},
      {"+X, the extended firmware too", 1, 0x8000, true, {3000, 2000, 1000}, {0.0F, 4.0F, 8.0F}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t n = static_cast<std::int32_t>(c.pulses.size());
    jobfile::TJob job = GridJob(n, 1, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal |
                                          jobfile::kDataX);
    PointContext context;
    context.distanceMax = kDistanceMax;
    context.xDirection = c.direction;
    context.xPulsesPerMM = 1000;
    context.xEdges = c.edges;
    context.extendedExports = c.extended;
    EncoderTrack track;
    for (std::int32_t k = 0; k < n; ++k) {
      FifoMeasurement record = Record(2.5F);
      record.PulseX = c.pulses[static_cast<std::size_t>(k)];
      StorePoint(job, static_cast<std::size_t>(k), record, context, track, k == 0, false);
    }
    for (std::size_t k = 0; k < c.x.size(); ++k) EXPECT_NEAR(job.X[k], c.x[k], 1e-3F) << k;
  }
}

TEST(PointStoreTest, PositionsStayInPulsesWithoutAnEncoderResolution) {
  jobfile::TJob job = GridJob(2, 1, jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal |
                                        jobfile::kDataX | jobfile::kDataY);
  PointContext context;
  context.xDirection = -1;
  context.yDirection = -1;
  EncoderTrack track;
  FifoMeasurement record = Record(1);
  record.PulseX = 65530;
  record.PulseY = 9;
  StorePoint(job, 0, record, context, track, true, true);
  EXPECT_FLOAT_EQ(job.X[0], 65530.0F);
  EXPECT_FLOAT_EQ(job.Y[0], 9.0F);
  // The first point after a restart is no wrap, however far its counter
  // lies from the last point of the line before.
  track.RestartX();
  record.PulseX = 4;
  StorePoint(job, 1, record, context, track, false, false);
  EXPECT_FLOAT_EQ(job.X[1], 4.0F);
  EXPECT_EQ(track.XWraps, 0);
}

}  // namespace
}  // namespace scanner
