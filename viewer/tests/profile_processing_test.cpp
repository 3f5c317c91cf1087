// Processing on profile objects: the area between two lines and the profile
// against polygon areas worked out independently, the form deviations of a
// curve against hand values.
#include "viewer/profile_processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "jobfile/job.h"
#include "map_builder.h"
#include "profile_fixture.h"
#include "viewer/profile_point_ops.h"
#include "viewer/z_holder.h"

namespace {

using viewer::AreaBetweenLines;
using viewer::AreaCode;
using viewer::TLineShape;
using viewer::TPointEx;

TLineShape LineOf(double slope, double offset) {
  double angle = std::atan(slope) * 180 / std::numbers::pi;
  if (angle < 0) angle += 180;
  return {slope, offset, angle};
}

struct TSampled {
  std::vector<float> X, Z;
};

template <typename F>
TSampled Sample(double first, double step, int count, F height) {
  TSampled s;
  for (int k = 0; k < count; ++k) {
    const double x = first + step * k;
    s.X.push_back(static_cast<float>(x));
    s.Z.push_back(static_cast<float>(height(x)));
  }
  return s;
}

TEST(AreaBetweenLines, VGrooveUnderARoofMatchesThePolygon) {
  // The V profile |x| under the roof of lines 0.2x + 0.8 (A) and
  // -0.3x + 0.9 (B). The lines meet the profile inside segments, not at
  // samples: only the parts of the end segments inside the lines count.
  // Reference script: P1 in segment 2 at (-2/3, 2/3), P2 in segment 7 at
  // (0.9/1.3, 0.9/1.3), polygon area 0.568205128.
  const TSampled v = Sample(-1.5, 0.3, 11, [](double x) { return std::fabs(x); });
  const auto area = AreaBetweenLines(LineOf(0.2, 0.8), LineOf(-0.3, 0.9), v.X, v.Z, viewer::kAlongX);
  ASSERT_EQ(area.Code, AreaCode::Done);
  EXPECT_NEAR(area.AreaMm2, 0.568205128, 1e-6);
  EXPECT_NEAR(area.P0.Abscissa, 0.2, 1e-12);
  EXPECT_NEAR(area.P0.Z, 0.84, 1e-12);
  EXPECT_EQ(area.P1.Index, 2);
  EXPECT_NEAR(area.P1.Abscissa, -2.0 / 3, 1e-6);
  EXPECT_NEAR(area.P1.Z, 2.0 / 3, 1e-6);
  EXPECT_EQ(area.P2.Index, 7);
  EXPECT_NEAR(area.P2.Abscissa, 0.9 / 1.3, 1e-6);
}

TEST(AreaBetweenLines, RoundedRidgeBetweenItsFlankLines) {
  // A ridge with a flat top at 1.5 between flanks z = x and z = 4 - x: the
  // flank lines meet at (2, 2) and cut off the triangle above the top,
  // base 1, height 0.5 (worked by hand: 0.25). The lines lie on the flanks,
  // so they meet the profile at the samples where the top begins and ends.
  const TSampled ridge = Sample(0, 0.5, 9, [](double x) { return std::min({x, 4 - x, 1.5}); });
  const auto area = AreaBetweenLines(LineOf(1, 0), LineOf(-1, 4), ridge.X, ridge.Z, viewer::kAlongX);
  ASSERT_EQ(area.Code, AreaCode::Done);
  EXPECT_NEAR(area.AreaMm2, 0.25, 1e-6);
  EXPECT_NEAR(area.P1.Abscissa, 1.5, 1e-6);
  EXPECT_NEAR(area.P2.Abscissa, 2.5, 1e-6);

  // A sharp ridge lying on both lines: every triangle is flat, the area 0
  // (three side lengths would put a rounding error under a square root).
  const TSampled sharp = Sample(0, 0.5, 9, [](double x) { return std::min(x, 4 - x); });
  const auto none = AreaBetweenLines(LineOf(1, 0), LineOf(-1, 4), sharp.X, sharp.Z, viewer::kAlongX);
  ASSERT_EQ(none.Code, AreaCode::Done);
  EXPECT_EQ(none.AreaMm2, 0.0);
}

TEST(AreaBetweenLines, FailuresGiveTheirCodesAndTexts) {
  const TSampled ridge = Sample(0, 0.5, 9, [](double x) { return std::min({x, 4 - x, 1.5}); });
  TSampled withBad = ridge;
  withBad.Z[4] = jobfile::kBadZ;
  TSampled badBeyond = ridge;
  badBeyond.Z[7] = jobfile::kBadZ;
  struct Case {
    const char* name;
    TLineShape a, b;
    const TSampled* profile;
    AreaCode code;
    const char* message;
  };
  const Case cases[] = {
      {"a line that stays above the profile on one side", LineOf(0.1, 3), LineOf(-1, 4), &ridge,
       AreaCode::TriangleBuild, "Area calculation error occurred. (Triangle build)"},
      {"lines crossing beyond the profile's end", LineOf(1, -10), LineOf(-1, 10), &ridge, AreaCode::TriangleBuild,
       "Area calculation error occurred. (Triangle build)"},
      {"a bad height between the meetings", LineOf(1, 0), LineOf(-1, 4), &withBad, AreaCode::BadPoints,
       "Area calculation error occurred. (Profile contains bad points)"},
      {"parallel lines", LineOf(1, 0), LineOf(1, 4), &ridge, AreaCode::Parallel,
       "The lines are parallel: they do not cross."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto area = AreaBetweenLines(c.a, c.b, c.profile->X, c.profile->Z, viewer::kAlongX);
    EXPECT_EQ(area.Code, c.code);
    EXPECT_EQ(area.AreaMm2, 0.0);
    EXPECT_EQ(viewer::AreaErrorMessage(area.Code), c.message);
  }
  // A bad height outside the area leaves it alone.
  const auto beyond = AreaBetweenLines(LineOf(1, 0), LineOf(-1, 4), badBeyond.X, badBeyond.Z, viewer::kAlongX);
  EXPECT_EQ(beyond.Code, AreaCode::Done);
  EXPECT_NEAR(beyond.AreaMm2, 0.25, 1e-6);
}

TPointEx CurvePoint(double abscissa, double z) {
  TPointEx p;
  p.Abscissa = static_cast<float>(abscissa);
  p.Z = static_cast<float>(z);
  return p;
}

TEST(FormDeviation, LinearityAcrossATiltedLine) {
  // Across the line z = x the signed distance of (x, z) is (z - x) / sqrt 2.
  const std::vector<TPointEx> curve = {CurvePoint(0, 0), CurvePoint(1, 1.2), CurvePoint(2, 1.9)};
  const auto lin = viewer::LinearityOf(curve, LineOf(1, 0));
  ASSERT_TRUE(lin.Refusal.empty());
  EXPECT_NEAR(lin.Up, 0.2 / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(lin.Down, 0.1 / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(lin.Total, 0.3 / std::sqrt(2.0), 1e-6);
  // All points on one side: nothing below.
  const std::vector<TPointEx> above = {CurvePoint(0, 1), CurvePoint(1, 1.5)};
  const auto one = viewer::LinearityOf(above, LineOf(0, 0.5));
  EXPECT_NEAR(one.Up, 1.0, 1e-6);
  EXPECT_EQ(one.Down, 0.0);
  EXPECT_EQ(viewer::LinearityOf({}, LineOf(0, 0)).Refusal, "The curve has no points.");
}

TEST(FormDeviation, CircularityAboutACircle) {
  const viewer::TCircleShape circle{1, 2, 1, -1};
  const std::vector<TPointEx> curve = {CurvePoint(2, 2), CurvePoint(1, 3.1),
                                       CurvePoint(1 - 0.6 * 0.95, 2 + 0.8 * 0.95)};
  const auto c = viewer::CircularityOf(curve, circle);
  ASSERT_TRUE(c.Refusal.empty());
  EXPECT_NEAR(c.Out, 0.1, 1e-6);
  EXPECT_NEAR(c.In, 0.05, 1e-6);
  EXPECT_NEAR(c.Total, 0.15, 1e-6);
  EXPECT_EQ(viewer::CircularityOf({}, circle).Refusal, "The curve has no points.");
  EXPECT_EQ(viewer::CircularityOf(curve, {0, 0, 0, 1}).Refusal, "The circle has no radius.");
}

}  // namespace

namespace {

TEST(CircleCentres, MeansByDirectionAndHowManyThereAre) {
  using viewer::CentresCode;
  using viewer::TCircleCentre;
  struct Case {
    const char* name;
    std::vector<TCircleCentre> circles;
    CentresCode code;
    double x, y;
  };
  const Case cases[] = {
      {"two along X, two along Y", {{0, 1.0}, {1, 4.0}, {0, 2.0}, {1, 5.0}}, CentresCode::Enough, 1.5, 4.5},
      {"one along X, two along Y: too few to be sure", {{0, 1.0}, {1, 4.0}, {1, 6.0}}, CentresCode::Few, 1.0, 5.0},
      {"none along Y", {{0, 1.0}, {0, 2.0}, {0, 3.0}}, CentresCode::None, 0, 0},
      {"none along X", {{1, 1.0}, {1, 2.0}}, CentresCode::None, 0, 0},
      {"circles on free profiles do not count",
       {{0, 1.0}, {0, 3.0}, {2, 9.0}, {1, 4.0}, {1, 4.0}},
       CentresCode::Enough,
       2.0,
       4.0},
      {"no circles", {}, CentresCode::None, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto centres = viewer::CircleCentresOf(c.circles);
    EXPECT_EQ(centres.Code, c.code);
    EXPECT_DOUBLE_EQ(centres.X, c.x);
    EXPECT_DOUBLE_EQ(centres.Y, c.y);
  }
}

}  // namespace

namespace viewer {
namespace {

TEST(AreaBetweenLineObjects, ShowsTheThreeCornersAsPoints) {
  // The V groove of the first area test moved 1.5 mm to the right, on a
  // profile along X whose Y is kAcrossY.
  const auto holder = test::SampledProfile(11, 0.3f, [](double x) { return std::fabs(x - 1.5); });
  TProfileMarks marks;
  const TProfileLineObject& a = test::AddLine(marks, 0.2, 0.5, {0, 1});
  const TProfileLineObject& b = test::AddLine(marks, -0.3, 1.35, {2, 3});
  TPointExList shown;
  const TAreaBetween area = AreaBetweenLines(a, b, *holder, kAlongX, &shown);
  ASSERT_EQ(area.Code, AreaCode::Done);
  EXPECT_NEAR(area.AreaMm2, 0.568205128, 1e-6);
  ASSERT_EQ(shown.Count(), 3u);
  const double x[] = {1.7, 1.5 - 2.0 / 3, 1.5 + 0.9 / 1.3};
  const double z[] = {0.84, 2.0 / 3, 0.9 / 1.3};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const TPointEx& p = shown.Items()[k];
    EXPECT_EQ(p.Name, "P" + std::to_string(k));
    EXPECT_NEAR(p.Abscissa, x[k], 1e-5);
    EXPECT_NEAR(p.X, x[k], 1e-5);
    EXPECT_NEAR(p.Z, z[k], 1e-5);
    EXPECT_FLOAT_EQ(p.Y, test::kAcrossY);
  }
  // A failed area shows nothing.
  const TProfileLineObject& high = test::AddLine(marks, 0, 10, {0, 1});
  TPointExList none;
  EXPECT_EQ(AreaBetweenLines(a, high, *holder, kAlongX, &none).Code, AreaCode::TriangleBuild);
  EXPECT_EQ(none.Count(), 0u);
}

TProfileCircleObject CircleAlong(int direction, double centreX) {
  TProfileCircleObject circle;
  circle.ProfileDirection = static_cast<std::uint8_t>(direction);
  circle.CentreX = centreX;
  circle.CentreZ = 0;
  circle.Radius = 1;
  return circle;
}

TEST(Processing, CopiesOutliveTheirObjects) {
  TProfileMarks marks;
  const TProfileLineObject& line = test::AddLine(marks, 0.5, 1, {0, 1});
  TProcessing processing;
  const TObjectResult copy = processing.Add(line);
  ASSERT_TRUE(copy.Object) << copy.Refusal;
  EXPECT_TRUE(copy.Object->IsCopy());
  ASSERT_TRUE(marks.Objects().DeleteObject(0, marks.Points()));
  ASSERT_EQ(processing.Objects().Count(), 1u);
  const auto& kept = static_cast<const TProfileLineObject&>(processing.Objects().At(0));
  EXPECT_EQ(kept.Slope, 0.5);
  EXPECT_EQ(kept.FitPoints.size(), 2u);
  processing.ClearObjects();
  EXPECT_EQ(processing.Objects().Count(), 0u);
}

TEST(Processing, SphereCentreFromTheCirclesInTheList) {
  // A 4 x 3 map with X = 0.5 x column and Y = 0.25 x line.
  TZHolder map;
  test::Fill(map, 4, 3, std::vector<float>(12, 1.0f));
  TProcessing processing;
  TPointExList areaPoints;
  processing.Add(CircleAlong(kAlongX, 1.0));
  processing.Add(CircleAlong(kAlongX, 0.8));
  const TSphereCentre none = AddSphereCentre(areaPoints, map, processing.CircleCentres(), true);
  EXPECT_EQ(none.Outcome, SphereCentreOutcome::NotEnoughCircles);

  processing.ClearObjects();
  processing.Add(CircleAlong(kAlongX, 1.0));
  processing.Add(CircleAlong(kAlongY, 0.4));
  processing.Add(CircleAlong(kAlongY, 0.6));
  EXPECT_EQ(AddSphereCentre(areaPoints, map, processing.CircleCentres(), false).Outcome,
            SphereCentreOutcome::AskToContinue);
  const TSphereCentre added = AddSphereCentre(areaPoints, map, processing.CircleCentres(), true);
  ASSERT_EQ(added.Outcome, SphereCentreOutcome::Added);
  ASSERT_EQ(areaPoints.Count(), 1u);
  EXPECT_FLOAT_EQ(areaPoints.Items()[0].X, 1.0f);
  EXPECT_FLOAT_EQ(areaPoints.Items()[0].Y, 0.5f);
  EXPECT_EQ(areaPoints.Items()[0].Index, 2);
  EXPECT_EQ(areaPoints.Items()[0].Line, 2);
}

}  // namespace
}  // namespace viewer
