// The plane sums a built holder gathers in its statistics pass: the fit from
// them equals the fit's own pass, and they are dropped whenever the heights
// or coordinates may have changed since.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "map_builder.h"
#include "viewer/filters.h"
#include "viewer/plane_level.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::kBad;

// A tilted, wavy map on columns from x0 and lines from y0 in steps of step,
// with about badShare of its points bad (and a few heights no number).
void FillTilted(TZHolder& holder, std::int32_t width, std::int32_t height, double x0, double y0, double step,
                double a, double bx, double by, double badShare, unsigned seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution bad(badShare);
  std::uniform_real_distribution<double> noise(-1e-4, 1e-4);
  THolderArrays& own = holder.Own();
  own.X.clear();
  own.Y.clear();
  own.Z.clear();
  for (std::int32_t c = 0; c < width; ++c) own.X.push_back(static_cast<float>(x0 + step * c));
  for (std::int32_t r = 0; r < height; ++r) own.Y.push_back(static_cast<float>(y0 + step * r));
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      const double x = own.X[static_cast<std::size_t>(c)];
      const double y = own.Y[static_cast<std::size_t>(r)];
      const double z = a + bx * x + by * y + 2e-3 * std::sin(0.7 * c) * std::cos(0.3 * r) + noise(random);
      own.Z.push_back(bad(random) ? kBad : static_cast<float>(z));
    }
  }
  holder.PointsX = width;
  holder.PointsY = height;
  holder.LengthX = static_cast<float>(step * (width - 1));
  holder.WidthY = static_cast<float>(step * (height - 1));
  holder.ScanTableKind = jobfile::kKindTwoAxes;
  holder.Build(kAlongX);
}

// The fit a holder makes when it has to read the heights itself.
TPlaneFit FitByPass(TZHolder& holder) {
  (void)holder.Z();  // write access drops the gathered sums
  EXPECT_EQ(holder.PlaneMoments(), nullptr);
  return FitPlane(holder);
}

// Both ways add the products dx dz in float over short runs of points, cut
// differently: on these steep maps each lies within about 1e-8 of the exact
// plane (relative), and so within 5e-8 of the other, where a point left out
// or counted twice moves the plane by 1e-5.
constexpr double kSameFit = 5e-8;

void ExpectSameFit(const TPlaneFit& got, const TPlaneFit& expected, double tolerance = kSameFit) {
  EXPECT_EQ(got.Shape, expected.Shape);
  EXPECT_EQ(got.GoodPoints, expected.GoodPoints);
  EXPECT_NEAR(got.Plane.Bx, expected.Plane.Bx, tolerance * (1 + std::fabs(expected.Plane.Bx)));
  EXPECT_NEAR(got.Plane.By, expected.Plane.By, tolerance * (1 + std::fabs(expected.Plane.By)));
  EXPECT_NEAR(got.Plane.A, expected.Plane.A, tolerance * (1 + std::fabs(expected.Plane.A)));
}

TEST(PlaneMoments, GatheredFitEqualsTheFitsOwnPass) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    double x0, y0, step, a, bx, by, badShare;
  };
  // Widths off the vector width run groups of eight over a line's end; maps
  // beyond a block of 2048 points or a chunk of 65536 split lines between
  // them.
  const Case cases[] = {
      {"small, a third bad", 37, 23, 0, 0, 0.1, 0.5, 0.02, -0.01, 0.3},
      {"lines longer than a block", 3001, 5, 0, 0, 0.01, 0, 1e-3, 2e-3, 0.05},
      {"several chunks, a line split between them", 333, 401, -2, 3, 0.02, 1, -2e-3, 1e-3, 0.01},
      {"steep", 64, 64, 0, 0, 0.05, 0, 3.0, -2.5, 0.1},
      {"a thousand mm from the origin", 200, 120, 1000, -1000, 0.04, 1000, 1e-3, -2e-3, 0.02},
      {"no bad point", 96, 40, 0, 0, 0.1, -0.3, 0.01, 0.02, 0},
      {"one line", 50, 1, 0, 0, 0.1, 0.2, 0.03, 0, 0.1},
      {"one column", 1, 70, 0, 0, 0.1, 0.2, 0, -0.04, 0.1},
      {"nearly all bad", 30, 30, 0, 0, 0.1, 0.2, 0.03, 0.01, 0.995},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    FillTilted(holder, c.width, c.height, c.x0, c.y0, c.step, c.a, c.bx, c.by, c.badShare, 11);
    ASSERT_NE(holder.PlaneMoments(), nullptr);
    const TPlaneFit gathered = FitPlane(holder);
    ExpectSameFit(gathered, FitByPass(holder));
  }
}

TEST(PlaneMoments, HeightsThatAreNoNumberAreLeftOutAsByThePass) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, float>> heights;
    bool gathered;  // +inf counts in the statistics: the fit reads the map itself
  };
  const Case cases[] = {
      {"no number, first point and inside a group", {{0, kNaN}, {3, kNaN}, {41 * 5 + 8, kNaN}}, true},
      {"minus infinity", {{41 * 7 + 16, -kInf}}, true},
      {"plus infinity", {{0, kInf}, {40, kInf}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    FillTilted(holder, 41, 13, 0, 0, 0.1, 0.5, 0.02, -0.01, 0.1, 5);
    for (const auto& [index, height] : c.heights) holder.Own().Z[index] = height;
    holder.Build(kAlongX);
    EXPECT_EQ(holder.PlaneMoments() != nullptr, c.gathered);
    const TPlaneFit fit = FitPlane(holder);
    for (const double v : {fit.Plane.A, fit.Plane.Bx, fit.Plane.By}) EXPECT_TRUE(std::isfinite(v));
    ExpectSameFit(fit, FitByPass(holder));
  }
}

TEST(PlaneMoments, MapWithoutAGoodHeightGathersNothing) {
  TZHolder holder;
  test::Fill(holder, 3, 2, {kBad, kBad, kBad, kBad, kBad, kBad});
  EXPECT_EQ(holder.PlaneMoments(), nullptr);
  EXPECT_EQ(FitPlane(holder).Shape, TPlaneShape::None);
}

// Every way the heights, X or Y change after a build drops the sums, and
// the fit that follows is the one of the changed map.
TEST(PlaneMoments, DroppedByEveryChangeOfTheMap) {
  struct Case {
    const char* name;
    std::function<void(TZHolder&)> change;
  };
  const Case cases[] = {
      {"horizontal flip", [](TZHolder& h) { h.Flip(FlipKind::Horizontal); }},
      {"vertical flip", [](TZHolder& h) { h.Flip(FlipKind::Vertical); }},
      {"quarter turn", [](TZHolder& h) { h.Rotate(RotateKind::Quarter); }},
      {"half turn", [](TZHolder& h) { h.Rotate(RotateKind::Half); }},
      {"undo of a levelling",
       [](TZHolder& h) {
         LevelByFit(h);
         ASSERT_NE(h.PlaneMoments(), nullptr);  // rebuilt after the subtraction
         ASSERT_TRUE(h.Undo());
       }},
      {"subtraction without a rebuild", [](TZHolder& h) { SubtractPlaneHeights(h, {0.1, 0.5, -0.25}); }},
      {"average filter",
       [](TZHolder& h) {
         TAverageFilter filter(h);
         filter.Radius = 2;
         filter.Execute();
       }},
      {"total gate",
       [](TZHolder& h) {
         TTotalFilter gate(h);
         gate.MinTotal = 1;
         gate.Execute();
       }},
      {"heights written", [](TZHolder& h) { h.Z()[5] += 1.0f; }},
      {"coordinates written", [](TZHolder& h) { h.X()[0] -= 0.5f; }},
      {"arrays replaced", [](TZHolder& h) { h.Own().Z = std::vector<float>(h.Own().Z.rbegin(), h.Own().Z.rend()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    FillTilted(holder, 45, 31, 0, 0, 0.1, 0.5, 0.3, -0.2, 0.05, 3);
    holder.Own().Total.assign(holder.Own().Z.size(), 100);
    holder.Own().Total[7] = 0;
    holder.Build(kAlongX);
    ASSERT_NE(holder.PlaneMoments(), nullptr);
    c.change(holder);
    EXPECT_EQ(holder.PlaneMoments(), nullptr);

    // The same arrays in a holder of their own, built afresh.
    TZHolder fresh;
    THolderArrays& own = fresh.Own();
    own.X = std::as_const(holder).X();
    own.Y = std::as_const(holder).Y();
    own.Z = std::as_const(holder).Z();
    fresh.PointsX = holder.PointsX;
    fresh.PointsY = holder.PointsY;
    fresh.Build(kAlongX);
    ASSERT_NE(fresh.PlaneMoments(), nullptr);
    ExpectSameFit(FitPlane(holder), FitPlane(fresh));

    // A build gathers them again.
    holder.Build(kAlongX);
    EXPECT_NE(holder.PlaneMoments(), nullptr);
  }
}

TEST(PlaneMoments, ReadingThroughAConstHolderKeepsThem) {
  TZHolder holder;
  FillTilted(holder, 20, 10, 0, 0, 0.1, 0.5, 0.3, -0.2, 0.05, 3);
  const TZHolder& view = holder;
  EXPECT_EQ(view.Z().size(), 200u);
  EXPECT_EQ(view.X().size(), 20u);
  EXPECT_NE(holder.PlaneMoments(), nullptr);
}

TEST(PlaneMoments, ChangedGridSizeWithoutABuildIsNotTrusted) {
  TZHolder holder;
  FillTilted(holder, 20, 10, 0, 0, 0.1, 0.5, 0.3, -0.2, 0.05, 3);
  holder.PointsX = 10;
  holder.PointsY = 20;
  EXPECT_EQ(holder.PlaneMoments(), nullptr);
}

}  // namespace
}  // namespace viewer
