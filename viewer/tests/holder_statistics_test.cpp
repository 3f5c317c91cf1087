/*
 * Tests that TZHolder's statistics, filled through test::Fill, come out right: point counts,
 * extremes and the index of each, mean height and SNR, bin width, the height and SNR histograms,
 * the cumulative table, step geometry and the extremes over part of a profile. Small hand-written
 * maps pin exact values. Random maps are checked against a plain recomputation in this file, and
 * one random map is checked to give the same results bit for bit with any thread count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "map_builder.h"
#include "viewer/parallel_for.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::Fill;
using test::kBad;

TEST(HolderStatistics, SmallMapsFromTheirHeights) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    std::vector<float> z;
    std::vector<std::uint8_t> snr;
    std::int32_t good;
    float minZ, maxZ, rangeZ, averageZ;
    std::int32_t minIndex, maxIndex;
    std::uint8_t averageSnr;
  };
  // A zero range is reported as 1, so "all equal" and "no good point" both give RangeZ 1 and a bin
  // width of 1 / 8069 rather than zero.
  const Case cases[] = {
      {"3 x 2 with one bad", 3, 2, {1, 2, 3, 4, 5, kBad}, {10, 20, 30, 40, 51, 200},
       5, 1, 5, 4, 3, 0, 4, 30},  // (10+20+30+40+51)/5 = 30.2, whole-number division
      {"all equal", 2, 2, {7, 7, 7, 7}, {}, 4, 7, 7, 1, 7, 0, 0, 0},
      {"first extreme wins", 4, 1, {2, 9, 2, 9}, {}, 4, 2, 9, 7, 5.5f, 0, 1, 0},
      {"no good point", 2, 1, {kBad, kBad}, {1, 2}, 0, 0, 0, 1, 0, 0, 0, 0},
      {"negative heights", 2, 1, {-3, -1}, {}, 2, -3, -1, 2, -2, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    Fill(holder, c.width, c.height, c.z, c.snr);
    EXPECT_EQ(holder.GoodPoints, c.good);
    EXPECT_EQ(holder.BadPoints, c.width * c.height - c.good);
    EXPECT_EQ(holder.MinZ, c.minZ);
    EXPECT_EQ(holder.MaxZ, c.maxZ);
    EXPECT_EQ(holder.RangeZ, c.rangeZ);
    EXPECT_FLOAT_EQ(holder.AverageZ, c.averageZ);
    EXPECT_EQ(holder.MinIndex, c.minIndex);
    EXPECT_EQ(holder.MaxIndex, c.maxIndex);
    EXPECT_EQ(holder.AverageSnr, c.averageSnr);
    // 8069 widths over the range give 8070 bins, 0 to 8069, so MaxZ lands in the last bin.
    EXPECT_EQ(holder.BinWidth, c.rangeZ / 8069.0f);
    std::int32_t counted = 0;
    for (std::int32_t n : holder.ZHistogram) counted += n;
    EXPECT_EQ(counted, c.good);
    // With every height equal, each offset from MinZ is zero and all points fall in bin 0.
    if (c.good > 0 && c.minZ == c.maxZ) {
      EXPECT_EQ(holder.ZHistogram[0], c.good);
    }
    if (c.good == 0) {
      EXPECT_TRUE(std::all_of(holder.Cumulative.begin(), holder.Cumulative.end(),
                              [](float v) { return v == 0; }));
      EXPECT_TRUE(std::all_of(holder.SnrHistogram.begin(), holder.SnrHistogram.end(),
                              [](std::int32_t v) { return v == 0; }));
    }
  }
}

TEST(HolderStatistics, GeometryFromLengthsAndCounts) {
  TZHolder holder;
  Fill(holder, 5, 3, std::vector<float>(15, 1.0f));  // LengthX 2, WidthY 0.5
  EXPECT_EQ(holder.Points, 15);
  // The aspects are taken against LengthX: AspectY = 0.5 / 2 = 0.25.
  EXPECT_EQ(holder.AspectX, 1.0f);
  EXPECT_EQ(holder.AspectY, 0.25f);
  // Steps span the points: 2 / (5 - 1) = 0.5 along X and 0.5 / (3 - 1) = 0.25 along Y.
  EXPECT_EQ(holder.StepX, 0.5f);
  EXPECT_EQ(holder.StepY, 0.25f);
  EXPECT_EQ(holder.ProfileStep, 0.5f);
  // Building along Y switches the profile step to StepY.
  holder.Build(kAlongY);
  EXPECT_EQ(holder.ProfileStep, 0.25f);
  holder.Build(7);  // any other direction keeps the step
  EXPECT_EQ(holder.ProfileStep, 0.25f);
}

// Millions of heights near 1000: a float running sum stops growing exactly
// and its mean is off by far more than a rounding.
TEST(HolderStatistics, MeanOfAMillionsPointMapIsExact) {
  // 2^21 points alternating 1000.25 and 999.75 have a mean of exactly 1000, which float holds
  // exactly.
  const std::int32_t width = 1024, height = 2048;
  std::vector<float> z(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = i % 2 == 0 ? 1000.25f : 999.75f;
  TZHolder holder;
  Fill(holder, width, height, z);
  EXPECT_EQ(holder.AverageZ, 1000.0f);
}

// Statistics, histograms and cumulative table against a plain computation.
TEST(HolderStatistics, RandomMapsMatchAPlainComputation) {
  struct Case {
    std::int32_t width, height;
    double badShare;
  };
  const Case cases[] = {{1, 1, 0.0}, {17, 13, 0.3}, {300, 250, 0.1}, {257, 300, 0.9}, {40, 30, 1.0}};
  std::mt19937 random(1234);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " bad " << c.badShare);
    const test::RandomMap map = test::MakeRandomMap(random, c.width, c.height, c.badShare);
    TZHolder holder;
    Fill(holder, c.width, c.height, map.z, map.snr);

    double sum = 0;
    long long snrSum = 0, good = 0;
    // The strict comparisons keep the first index of a repeated extreme, as the holder must;
    // heights at or below -1e10 are treated as bad.
    float lowest = 0, highest = 0;
    int lowestAt = 0, highestAt = 0;
    for (std::size_t i = 0; i < map.z.size(); ++i) {
      const float h = map.z[i];
      if (h <= -1e10f) continue;
      if (good == 0 || h < lowest) lowest = h, lowestAt = static_cast<int>(i);
      if (good == 0 || h > highest) highest = h, highestAt = static_cast<int>(i);
      sum += static_cast<double>(h);
      snrSum += map.snr[i];
      ++good;
    }
    ASSERT_EQ(holder.GoodPoints, good);
    EXPECT_EQ(holder.MinZ, lowest);
    EXPECT_EQ(holder.MaxZ, highest);
    EXPECT_EQ(holder.MinIndex, good ? lowestAt : 0);
    EXPECT_EQ(holder.MaxIndex, good ? highestAt : 0);
    EXPECT_EQ(holder.AverageZ, good ? static_cast<float>(sum / static_cast<double>(good)) : 0.0f);
    EXPECT_EQ(holder.AverageSnr, good ? snrSum / good : 0);

    // Mirrors the holder's fallback of a unit range when every good height is equal.
    const float range = highest - lowest == 0 ? 1.0f : highest - lowest;
    const float binWidth = range / 8069.0f;
    std::vector<int> bins(8070, 0), snrBins(256, 0);
    for (std::size_t i = 0; i < map.z.size(); ++i) {
      if (map.z[i] <= -1e10f) continue;
      // Rounds to the nearest bin with ties to even, worked in double: an offset of 2.5 widths
      // goes to bin 2 and 3.5 to bin 4.
      const double exact = (static_cast<double>(map.z[i]) - static_cast<double>(lowest)) / static_cast<double>(binWidth);
      double whole = std::floor(exact);
      const double fraction = exact - whole;
      if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
      ++bins[static_cast<std::size_t>(whole)];
      ++snrBins[map.snr[i]];
    }
    long long below = 0;
    for (std::size_t b = 0; b < bins.size(); ++b) {
      ASSERT_EQ(holder.ZHistogram[b], bins[b]) << "bin " << b;
      // Cumulative[b] is the share of good points in the bins below b, so bin 0 is always 0, and a
      // map with no good point is all zeros.
      ASSERT_NEAR(holder.Cumulative[b], good ? double(below) / double(good) : 0.0, 1e-6) << "bin " << b;
      below += bins[b];
    }
    for (std::size_t b = 0; b < snrBins.size(); ++b) ASSERT_EQ(holder.SnrHistogram[b], snrBins[b]);
  }
}

TEST(HolderStatistics, RangeMinMaxOfAProfile) {
  struct Case {
    float from, to, max, min;
  };
  // Step 0.5 from 0: heights 4 bad 1 7 2 at abscissae 0 0.5 1 1.5 2.
  const Case cases[] = {
      {0, 2, 7, 1},          // all
      {0.6f, 1.4f, 7, 1},    // floor(1.2) = 1 .. ceil(2.8) = 3
      {0.2f, 0.4f, 4, 4},    // 0 .. 1, the bad one left out
      {-5, 0.1f, 4, 4},      // clamped at the first point
      {1.9f, 50, 7, 2},      // 3 .. clamped at the last
      {0.5f, 0.5f, 0, 0},    // only the bad point: 0 and 0
  };
  TZHolder holder;
  Fill(holder, 5, 1, {4, kBad, 1, 7, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " .. " << c.to);
    // Bad points in the range are skipped; a range holding no good point reports 0 and 0.
    const TZHolder::MinMax found = holder.RangeMinMax(c.from, c.to);
    EXPECT_EQ(found.Max, c.max);
    EXPECT_EQ(found.Min, c.min);
  }
}

TEST(HolderStatistics, SameResultsWithAnyNumberOfThreads) {
  std::mt19937 random(99);
  const test::RandomMap map = test::MakeRandomMap(random, 700, 500, 0.2);
  // Each run sets its own thread count and sets it back to 0 afterwards, so the runs do not depend
  // on one another's setting.
  auto run = [&](unsigned threads) {
    SetThreadCount(threads);
    auto holder = std::make_unique<TZHolder>();
    Fill(*holder, map.width, map.height, map.z, map.snr);
    SetThreadCount(0);
    return holder;
  };
  const auto one = run(1);
  for (unsigned threads : {2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    const auto many = run(threads);
    // memcmp compares the float bits, so the mean must match bit for bit however the sum is split
    // among threads, not just to within rounding.
    EXPECT_EQ(std::memcmp(&one->AverageZ, &many->AverageZ, sizeof(float)), 0);
    EXPECT_EQ(one->MinIndex, many->MinIndex);
    EXPECT_EQ(one->MaxIndex, many->MaxIndex);
    EXPECT_EQ(one->AverageSnr, many->AverageSnr);
    EXPECT_EQ(one->ZHistogram, many->ZHistogram);
    EXPECT_EQ(one->SnrHistogram, many->SnrHistogram);
    EXPECT_EQ(one->Cumulative, many->Cumulative);
    EXPECT_EQ(one->Colors, many->Colors);
    // The colours and image are also compared, so the colouring after the statistics must not
    // depend on the thread count either.
    EXPECT_EQ(one->Bitmap().Pixels, many->Bitmap().Pixels);
  }
}

}  // namespace
}  // namespace viewer
