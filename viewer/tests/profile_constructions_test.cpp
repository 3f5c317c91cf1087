// Constructions on profile objects: the effective-radius circle against a
// circle found by plain geometry (reference/profile_geometry.py: bisection
// on r with the cut-off area measured as a polygon), refusals of degenerate
// input.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "viewer/profile_constructions.h"

namespace {

using viewer::EffectiveRadiusGeometry;
using viewer::EffectiveRadiusType;
using viewer::TLineShape;

TLineShape LineOf(double slope, double offset) {
  double angle = std::atan(slope) * 180 / std::numbers::pi;
  if (angle < 0) angle += 180;
  return {slope, offset, angle};
}

// Distance of (x, z) from the line z = s x + o.
double DistanceFrom(const TLineShape& line, double x, double z) {
  return std::fabs(z - line.ValueAt(x)) / std::hypot(1.0, line.Slope);
}

TEST(EffectiveRadius, CircleTangentToBothLinesCutsOffTheArea) {
  struct Case {
    double slopeA, slopeB;
    bool convex;
    double area;
    double centreX, centreZ, radius;
  };
  // Line A through the origin, line B with offset 2; values from the
  // reference script.
  const Case cases[] = {
      {1.0, -1.0, true, 0.5, 1.000000000, -1.158655218, 1.526399743},
      {1.0, -1.0, false, 0.5, 1.000000000, 3.158655218, 1.526399743},
      {0.0, 1.7320508075688772, true, 0.2, -2.090702722, -0.540401113, 0.540401113},
      {0.25, -2.0, false, 1.5, 2.736387224, 4.239091229, 3.448851178},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slopes " << c.slopeA << ", " << c.slopeB << (c.convex ? " convex" : " concave"));
    const TLineShape a = LineOf(c.slopeA, 0);
    const TLineShape b = LineOf(c.slopeB, 2);
    const auto made =
        EffectiveRadiusGeometry(c.convex ? EffectiveRadiusType::Convex : EffectiveRadiusType::Concave, c.area, b, a);
    ASSERT_TRUE(made.Circle) << made.Refusal;
    EXPECT_NEAR(made.Circle->Radius, c.radius, 1e-6);
    EXPECT_NEAR(made.Circle->CentreX, c.centreX, 1e-6);
    EXPECT_NEAR(made.Circle->CentreZ, c.centreZ, 1e-6);
    EXPECT_NEAR(DistanceFrom(a, made.Circle->CentreX, made.Circle->CentreZ), made.Circle->Radius, 1e-9);
    EXPECT_NEAR(DistanceFrom(b, made.Circle->CentreX, made.Circle->CentreZ), made.Circle->Radius, 1e-9);
    // A rounded ridge shows the circle's upper half, a rounded groove its lower.
    EXPECT_EQ(made.Circle->Side, c.convex ? -1 : 1);
  }
}

TEST(EffectiveRadius, RightAngleCornerGivesTheClosedForm) {
  // The cut-off of a circle in a square corner is r^2 - pi r^2 / 4.
  const double area = 0.75;
  const auto made = EffectiveRadiusGeometry(EffectiveRadiusType::Convex, area, LineOf(-1, 2), LineOf(1, 0));
  ASSERT_TRUE(made.Circle);
  EXPECT_NEAR(made.Circle->Radius, std::sqrt(area / (1 - std::numbers::pi / 4)), 1e-12);
  EXPECT_LT(made.Circle->CentreZ, 1.0);
}

TEST(EffectiveRadius, DegenerateInputRefused) {
  struct Case {
    const char* name;
    TLineShape a, b;
    double area;
    const char* refusal;
  };
  const Case cases[] = {
      {"parallel lines", LineOf(0.5, 0), LineOf(0.5, 1), 1.0, "The lines are parallel: they do not cross."},
      {"the same line twice", LineOf(2, 1), LineOf(2, 1), 1.0, "The lines are parallel: they do not cross."},
      {"no area", LineOf(1, 0), LineOf(-1, 2), 0.0, "The area must be greater than 0."},
      {"negative area", LineOf(1, 0), LineOf(-1, 2), -1.0, "The area must be greater than 0."},
      {"area not a number", LineOf(1, 0), LineOf(-1, 2), std::nan(""), "The area must be greater than 0."},
      {"lines meeting in a straight angle", {1e-13, 0, 0}, {-1e-13, 0, 180}, 1.0,
       "The lines meet in a straight angle: no circle fits between them."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto made = EffectiveRadiusGeometry(EffectiveRadiusType::Convex, c.area, c.b, c.a);
    EXPECT_FALSE(made.Circle);
    EXPECT_EQ(made.Refusal, c.refusal);
  }
}

TEST(Crossing, TwoLinesAndParallelOnes) {
  const auto x = viewer::CrossingAbscissa(LineOf(1, 0), LineOf(-1, 2));
  ASSERT_TRUE(x);
  EXPECT_DOUBLE_EQ(*x, 1.0);
  EXPECT_FALSE(viewer::CrossingAbscissa(LineOf(0.3, 0), LineOf(0.3, 5)));
  // So nearly parallel that the crossing is beyond any number.
  EXPECT_FALSE(viewer::CrossingAbscissa({1e-300, 1e300, 0}, {0, -1e300, 0}));
}

}  // namespace
