/*
 * Tests the plane levelling of a built holder. It covers the least-squares fit and subtraction on
 * tilted noisy maps, undo of a levelling, and maps too sparse or too collinear to fix a plane. It
 * also checks planes through three picked map points with their refusal texts, and that the AVX2
 * line passes agree with the portable ones. Each test fills a holder's arrays on a known grid,
 * builds it along X, and compares heights, fit fields or sums with values traced from that grid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "map_builder.h"
#include "plane_passes.h"
#include "viewer/plane_level.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::Fill;
using test::kBad;

// A map on its own coordinates: columns from x0 in steps of step, lines
// from y0 in steps of step.
void FillGrid(TZHolder& holder, std::int32_t width, std::int32_t height, double x0, double y0, double step,
              const std::vector<float>& z) {
  // Unlike Fill, the caller chooses the origin and the step, so maps far from the origin or across
  // zero can be tested. SNR and total are not set here.
  THolderArrays& own = holder.Own();
  own.Z = z;
  own.X.clear();
  own.Y.clear();
  // The coordinates are rounded to float once here; the test rounds x and y the same way before
  // computing its plane, so only the noise separates them.
  for (std::int32_t c = 0; c < width; ++c) own.X.push_back(static_cast<float>(x0 + step * c));
  for (std::int32_t r = 0; r < height; ++r) own.Y.push_back(static_cast<float>(y0 + step * r));
  holder.PointsX = width;
  holder.PointsY = height;
  // The length spans the first to the last column; for example, step 0.1 and width 64 give 6.3 mm.
  holder.LengthX = static_cast<float>(step * (width - 1));
  holder.WidthY = static_cast<float>(step * (height - 1));
  holder.ScanTableKind = jobfile::kKindTwoAxes;
  holder.Build(kAlongX);
}

std::size_t At(std::int32_t width, std::int32_t column, std::int32_t line) {
  return static_cast<std::size_t>(line) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column);
}

TEST(PlaneFit, TiltedNoisyMapLevelsToItsNoise) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    double x0, y0, step;
    double a, bx, by;
    double badShare;
  };
  // The cases vary tilt, bad share and distance from the origin. Near 1000 mm a float height
  // resolves only about 6.1e-5 mm, which is close to the noise, so the expected noise is taken
  // from the stored float.
  const Case cases[] = {
      {"gentle tilt", 64, 48, 0, 0, 0.1, 0.2, 0.01, -0.02, 0},
      {"steep, a tenth of the points bad", 200, 150, 0, 0, 0.05, -1.5, 0.3, 0.1, 0.1},
      {"a thousand mm from the origin", 256, 256, 1000, 1000, 0.04, 1000, 1e-3, -2e-3, 0.02},
      {"across zero", 101, 31, -5, -1.5, 0.1, 0, -0.05, 0.04, 0.3},
      {"a scan that starts off the origin", 300, 40, 18.05, 3.1, 0.2, 0.05, 0.02, -0.01, 0.05},
      {"offsets that miss digits from every column", 300, 40, 0.001, 0, 0.1, 0.3, 0.04, 0.02, 0},
  };
  // Uniform noise of ±kNoise has an RMS of kNoise/√3, about 5.77e-5 mm, which the residual RMS
  // must match within 0.1 kNoise.
  constexpr double kNoise = 1e-4;  // uniform within ±kNoise mm
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses the same seed so a failure repeats. The noise, then the bad draw, come from
    // one stream in a fixed order per point.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-kNoise, kNoise);
    std::bernoulli_distribution bad(c.badShare);
    std::vector<float> z, expected;
    for (std::int32_t r = 0; r < c.height; ++r) {
      for (std::int32_t col = 0; col < c.width; ++col) {
        const double n = noise(random);
        // These go through float exactly as FillGrid stores them, so the plane is evaluated at the
        // coordinates the fit reads.
        const double x = static_cast<double>(static_cast<float>(c.x0 + c.step * col));
        const double y = static_cast<double>(static_cast<float>(c.y0 + c.step * r));
        const bool isBad = bad(random);
        const double plane = c.a + c.bx * x + c.by * y;
        const auto height = static_cast<float>(plane + n);
        z.push_back(isBad ? kBad : height);
        // The noise the stored height carries: far from zero a float
        // rounds the height by more than the noise's last digits.
        expected.push_back(isBad ? kBad : static_cast<float>(static_cast<double>(height) - plane));
      }
    }
    TZHolder holder;
    FillGrid(holder, c.width, c.height, c.x0, c.y0, c.step, z);
    // Build counts the good points; the fit must use exactly these, and levelling must leave the
    // count unchanged.
    const std::int64_t good = holder.GoodPoints;

    const TLevelResult levelled = LevelByFit(holder);
    const TPlaneFit& fit = levelled.Fit;
    EXPECT_EQ(fit.Shape, TPlaneShape::Plane);
    EXPECT_EQ(fit.GoodPoints, good);
    EXPECT_NEAR(fit.Plane.Bx, c.bx, 1e-4);
    EXPECT_NEAR(fit.Plane.By, c.by, 1e-4);
    EXPECT_NEAR(levelled.ResidualRmsMm, kNoise / std::sqrt(3.0), 0.1 * kNoise);

    // What is left is the noise, and no slope at all.
    double worst = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
      // A bad point must keep the marker through the subtraction and is left out of the worst
      // deviation.
      if (expected[i] == kBad) {
        ASSERT_EQ(holder.Z()[i], kBad) << "point " << i;
        continue;
      }
      worst = std::max(worst, std::fabs(static_cast<double>(holder.Z()[i]) - static_cast<double>(expected[i])));
    }
    // A slope left over after levelling grows with distance across the map, so it would break this
    // bound of 2e-5 mm well before the slope checks fail.
    EXPECT_LT(worst, 0.2 * kNoise);
    EXPECT_EQ(holder.GoodPoints, good);
    // Fitting the levelled map again must find slopes below 1e-9, so the subtraction removed the
    // whole fitted tilt.
    const TPlaneFit after = FitPlane(holder);
    EXPECT_LT(std::fabs(after.Plane.Bx), 1e-9);
    EXPECT_LT(std::fabs(after.Plane.By), 1e-9);
  }
}

TEST(PlaneFit, UndoRestoresTheHeightsExactly) {
  std::vector<float> z;
  // The heights rise along each line and with the running index; indices 3, 20, 37 and so on (i %
  // 17 == 3) are bad.
  for (int i = 0; i < 12 * 9; ++i) z.push_back(i % 17 == 3 ? kBad : 0.37f * static_cast<float>(i % 12) + 0.011f * static_cast<float>(i));
  TZHolder holder;
  Fill(holder, 12, 9, z);
  const float maxBefore = holder.MaxZ;
  LevelByFit(holder);
  ASSERT_TRUE(holder.HasUndo());
  EXPECT_LT(holder.MaxZ, maxBefore);  // rebuilt after the subtraction
  ASSERT_TRUE(holder.Undo());
  // The holder is rebuilt before MaxZ is compared, so the restored heights are checked to give the
  // same statistics.
  holder.Build(kAlongX);
  // Exact equality: undo must give back the stored heights bit for bit, not heights with the plane
  // re-added.
  EXPECT_EQ(holder.Z(), z);
  EXPECT_EQ(holder.MaxZ, maxBefore);
  // There is only one step to undo, so a second Undo reports nothing restored.
  EXPECT_FALSE(holder.Undo());
}

TEST(PlaneFit, MapsThatDetermineNoPlane) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::int32_t width, height;
    std::vector<float> z;  // Fill's grid: x = 0.5 column, y = 0.25 line
    TPlaneShape shape;
    std::vector<float> levelled;
  };
  // In each case the good heights lie exactly on the shape that is found, so levelling gives 0. In
  // the last case the points (0,0)=0, (0.5,0)=0.5, (0,0.25)=0.25 and (1,0.25)=1.25 lie on z = x +
  // y.
  const Case cases[] = {
      {"one line: the line along it", 5, 1, {1, 1.25f, 1.5f, 1.75f, 2}, TPlaneShape::Line, {0, 0, 0, 0, 0}},
      {"one column", 1, 4, {2, 1.75f, 1.5f, 1.25f}, TPlaneShape::Line, {0, 0, 0, 0}},
      {"only a diagonal good", 3, 3, {1, kBad, kBad, kBad, 1.75f, kBad, kBad, kBad, 2.5f}, TPlaneShape::Line,
       {0, kBad, kBad, kBad, 0, kBad, kBad, kBad, 0}},
      {"two good points", 3, 2, {kBad, 3, kBad, kBad, kBad, 5}, TPlaneShape::Line, {kBad, 0, kBad, kBad, kBad, 0}},
      {"one good point: level through it", 2, 2, {kBad, kBad, 4.5f, kBad}, TPlaneShape::Point,
       {kBad, kBad, 0, kBad}},
      {"no good point: left alone", 2, 2, {kBad, kBad, kBad, kBad}, TPlaneShape::None, {kBad, kBad, kBad, kBad}},
      {"heights that are no number are left out and kept", 3, 2, {0, 0.5f, kNaN, 0.25f, kInf, 1.25f},
       TPlaneShape::Plane, {0, 0, kNaN, 0, kInf, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    Fill(holder, c.width, c.height, c.z);
    const TPlaneFit fit = LevelByFit(holder).Fit;
    EXPECT_EQ(fit.Shape, c.shape);
    // A levelling that subtracts something leaves an undo step; with no good point nothing changes
    // and none is kept.
    EXPECT_EQ(holder.HasUndo(), c.shape != TPlaneShape::None);
    for (std::size_t i = 0; i < c.z.size(); ++i) {
      const float got = holder.Z()[i];
      // NaN never equals itself, so it is checked with isnan. Bad markers and infinities must pass
      // through unchanged and are compared exactly.
      if (std::isnan(c.levelled[i])) {
        EXPECT_TRUE(std::isnan(got)) << "point " << i;
      } else if (c.levelled[i] == kBad || std::isinf(c.levelled[i])) {
        EXPECT_EQ(got, c.levelled[i]) << "point " << i;
      } else {
        EXPECT_NEAR(got, c.levelled[i], 1e-6) << "point " << i;
      }
    }
    // Even the degenerate shapes must report finite coefficients.
    for (const double v : {fit.Plane.A, fit.Plane.Bx, fit.Plane.By}) EXPECT_TRUE(std::isfinite(v));
  }
}

// z = 0.5 + 0.25 x - 0.75 y: every height and every step exact in float.
float DyadicPlane(std::int32_t column, std::int32_t line) {
  return 0.5f + 0.25f * 0.5f * static_cast<float>(column) - 0.75f * 0.25f * static_cast<float>(line);
}

TEST(ThreePointPlane, ThroughThreePointsOfAPlaneLevelsItToZero) {
  struct Case {
    const char* name;
    bool dyadic;  // heights exact in float: the result is exactly 0
    std::array<TMapPoint, 3> points;
  };
  // Fill's grid, 20 x 16: X 0 .. 9.5, Y 0 .. 3.75.
  const Case cases[] = {
      {"three corners", true, {{{0, 0}, {9.5, 0}, {0, 3.75}}}},
      {"points between grid points go to the nearest", true, {{{1.1, 0.3}, {8.9, 0.6}, {4.2, 3.6}}}},
      {"half a step beyond the edge is the edge point", true, {{{-0.24, -0.12}, {9.74, 0}, {0, 3.87}}}},
      {"heights with rounding", false, {{{0, 0}, {9.5, 0}, {0, 3.75}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> z;
    for (std::int32_t line = 0; line < 16; ++line) {
      for (std::int32_t column = 0; column < 20; ++column) {
        z.push_back(c.dyadic ? DyadicPlane(column, line)
                             : static_cast<float>(0.3 + 0.0021 * 0.5 * column - 0.0013 * 0.25 * line));
      }
    }
    z[At(20, 5, 5)] = kBad;
    TZHolder holder;
    Fill(holder, 20, 16, z);
    const TThreePointPlane through = FitPlaneThroughPoints(holder, c.points);
    // When no plane comes back, the refusal's description goes into the failure message.
    ASSERT_TRUE(through.Plane.has_value()) << DescribeRefusal(*through.Refusal);
    SubtractPlane(holder, *through.Plane);
    for (std::size_t i = 0; i < z.size(); ++i) {
      if (z[i] == kBad) {
        EXPECT_EQ(holder.Z()[i], kBad);
      } else if (c.dyadic) {
        EXPECT_EQ(holder.Z()[i], 0.0f) << "point " << i;
      } else {
        EXPECT_NEAR(holder.Z()[i], 0.0f, 1e-7) << "point " << i;  // the heights' own rounding
      }
    }
  }
}

TEST(ThreePointPlane, RefusalsNameThePointAndTheRange) {
  struct Case {
    const char* name;
    std::array<TMapPoint, 3> points;
    TPointRefusal::Reason why;
    const char* text;
  };
  // Fill's grid, 4 x 3: X 0 .. 1.5 (step 0.5), Y 0 .. 0.5 (step 0.25); the
  // point at column 1, line 2 is bad.
  const Case cases[] = {
      {"X beyond the edge cell", {{{0, 0}, {1.8, 0}, {0, 0.5}}}, TPointRefusal::Reason::OutsideX,
       "Point 2: X 1.8 mm lies outside the map (X from 0 to 1.5 mm)."},
      {"Y below the map", {{{0, -0.2}, {1.5, 0}, {0, 0.5}}}, TPointRefusal::Reason::OutsideY,
       "Point 1: Y -0.2 mm lies outside the map (Y from 0 to 0.5 mm)."},
      {"on a bad point", {{{0, 0}, {1.5, 0}, {0.6, 0.45}}}, TPointRefusal::Reason::BadHeight,
       "Point 3 falls on a bad point (column 1, line 2)."},
      {"three on one line", {{{0, 0}, {0.5, 0.25}, {1, 0.5}}}, TPointRefusal::Reason::OneLine,
       "The three points lie on one line, or two of them on the same grid point: they define no plane."},
      {"two on the same grid point", {{{0, 0}, {0.1, 0.05}, {1.5, 0.5}}}, TPointRefusal::Reason::OneLine,
       "The three points lie on one line, or two of them on the same grid point: they define no plane."},
  };
  const std::vector<float> z = {1, 2, 3, 4, 5, 6, 7, 8, 9, kBad, 11, 12};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    Fill(holder, 4, 3, z);
    const TThreePointPlane through = FitPlaneThroughPoints(holder, c.points);
    EXPECT_FALSE(through.Plane.has_value());
    ASSERT_TRUE(through.Refusal.has_value());
    EXPECT_EQ(through.Refusal->Why, c.why);
    EXPECT_EQ(DescribeRefusal(*through.Refusal), c.text);
  }
}

TEST(ThreePointPlane, RefusalInTheDisplayUnit) {
  TZHolder holder;
  // All heights are good here, so the only refusal possible is the point outside the map.
  Fill(holder, 4, 3, std::vector<float>(12, 1.0f));
  const TThreePointPlane through = FitPlaneThroughPoints(holder, {{{0, 0}, {2, 0}, {0, 0.5}}});
  ASSERT_TRUE(through.Refusal.has_value());
  // Millimetre values are scaled by the given factor with the given unit: 2 mm becomes 2000 µm and
  // the 1.5 mm edge becomes 1500 µm.
  EXPECT_EQ(DescribeRefusal(*through.Refusal, 1000, "µm"),
            "Point 2: X 2000 µm lies outside the map (X from 0 to 1500 µm).");
}

// The vector passes give what the portable ones give, bad and unnumbered
// heights and a tail shorter than a vector included.
TEST(PlanePasses, EveryWidthAgrees) {
  using detail::PlaneIsa;
  // Without AVX2 on the running machine there is nothing to compare, so the test is skipped.
  if (!detail::PlaneIsaAvailable(PlaneIsa::Avx2)) GTEST_SKIP() << "no vector width here";
  std::mt19937 random(3);
  std::uniform_real_distribution<float> height(998.0f, 1002.0f);
  std::bernoulli_distribution bad(0.1);
  // Counts 1, 8, 37 and 1029 give a lone tail, exactly one group of eight floats, groups plus a
  // tail, and many groups (128 · 8 + 5).
  for (const std::size_t count : {std::size_t{1}, std::size_t{8}, std::size_t{37}, std::size_t{1029}}) {
    SCOPED_TRACE(count);
    std::vector<float> z, x;
    for (std::size_t i = 0; i < count; ++i) {
      // About a tenth of the points are unusable. At indices divisible by 3 the height is NaN
      // instead of the marker, so both kinds appear.
      z.push_back(bad(random) ? (i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : kBad) : height(random));
      x.push_back(1000.0f + 0.01f * static_cast<float>(i));
    }
    // The vector width sums in float over short blocks: the same sums to
    // float precision; the bad points' sums exactly.
    detail::LineSums portable, vector;
    detail::AddLineSums(z.data(), x.data(), count, 1005.0f, 1000.0f, portable, PlaneIsa::Portable);
    detail::AddLineSums(z.data(), x.data(), count, 1005.0f, 1000.0f, vector, PlaneIsa::Avx2);
    // The float rounding grows with the number of points summed: 1029 points allow about 1.03e-2.
    const double tolerance = 1e-5 * static_cast<double>(count);
    EXPECT_EQ(portable.Bad, vector.Bad);
    EXPECT_EQ(portable.BadDx, vector.BadDx);
    EXPECT_EQ(portable.BadDxDx, vector.BadDxDx);
    EXPECT_NEAR(portable.Dz, vector.Dz, tolerance);
    EXPECT_NEAR(portable.DxDz, vector.DxDz, tolerance);

    // Offsets from a column of the line are exact; from 0.3 they miss
    // digits in float, and the rest table is read too.
    for (const float x0 : {x[0], 0.3f}) {
      SCOPED_TRACE(x0);
      std::vector<float> byPortable = z, byVector = z;
      std::vector<float> dx(count), dxLow(count);
      const bool anyLow = detail::ColumnOffsets(x.data(), count, x0, dx.data(), dxLow.data());
      EXPECT_EQ(anyLow, x0 != x[0]);
      // The low-part table is passed only when ColumnOffsets reported low parts, and null
      // otherwise.
      const detail::Rise rise = detail::RiseOf(0.123456789, dx.data(), anyLow ? dxLow.data() : nullptr);
      detail::LevelSums portableLeft, vectorLeft;
      detail::SubtractLine(byPortable.data(), rise, count, 999.87654321, portableLeft, PlaneIsa::Portable);
      detail::SubtractLine(byVector.data(), rise, count, 999.87654321, vectorLeft, PlaneIsa::Avx2);
      EXPECT_EQ(portableLeft.Good, vectorLeft.Good);
      EXPECT_NEAR(portableLeft.SquareSum, vectorLeft.SquareSum, 1e-5 * portableLeft.SquareSum);
      for (std::size_t i = 0; i < count; ++i) {
        if (std::isnan(z[i])) {
          EXPECT_TRUE(std::isnan(byVector[i]));
        } else {
          // Unlike the sums, the subtracted heights must agree bit for bit between the two widths;
          // NaN heights are checked with isnan instead.
          EXPECT_EQ(byPortable[i], byVector[i]) << "point " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace viewer
