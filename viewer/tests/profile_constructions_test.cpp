// Constructions on profile objects: the effective-radius circle against a
// circle found by plain geometry (reference/profile_geometry.py: bisection
// on r with the cut-off area measured as a polygon), refusals of degenerate
// input.
#include "viewer/profile_constructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "profile_fixture.h"
#include "viewer/profile_point_ops.h"
#include "viewer/profile_processing.h"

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
    SCOPED_TRACE(testing::Message() << "slopes " << c.slopeA << ", " << c.slopeB
                                    << (c.convex ? " convex" : " concave"));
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
      {"lines meeting in a straight angle",
       {1e-13, 0, 0},
       {-1e-13, 0, 180},
       1.0,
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

namespace viewer {
namespace {

using test::AddLine;
using test::kAcrossY;

// A profile of 13 points, step 0.5, on the line z = 2x + 1.
class PanelObjects : public ::testing::Test {
 protected:
  PanelObjects() : holder_(test::SampledProfile(13, 0.5f, [](double x) { return 2 * x + 1; })) {}
  TPanelProfile Profile() { return {marks_, *holder_, kAlongX, ProfileSeries::Source}; }
  TProfileObjectList& Objects() { return marks_.Objects(); }

  std::unique_ptr<TZHolder> holder_;
  TProfileMarks marks_;
};

TEST_F(PanelObjects, LineThroughTwoPointsIsResampledBetweenThem) {
  TPointEx a, b;
  a.Abscissa = a.X = 0.5f;
  a.Z = 1;
  a.Y = kAcrossY;
  a.Index = 1;
  b.Abscissa = b.X = 2.5f;
  b.Z = 2;
  b.Y = kAcrossY;
  b.Index = 5;
  const TObjectResult made = LineThroughPoints(Profile(), b, a);
  ASSERT_TRUE(made.Object) << made.Refusal;
  const auto& line = static_cast<const TProfileLineObject&>(*made.Object);
  EXPECT_EQ(line.Name, "A");
  EXPECT_NEAR(line.Slope, 0.5, 1e-9);
  EXPECT_NEAR(line.Offset, 0.75, 1e-9);
  EXPECT_NEAR(line.SMm, 0, 1e-12);
  // One point per step from a to b, each on the line, across the profile
  // where a and b are.
  ASSERT_EQ(line.FitPoints.size(), 5u);
  for (std::size_t k = 0; k < line.FitPoints.size(); ++k) {
    const TPointEx& p = line.FitPoints[k];
    EXPECT_FLOAT_EQ(p.Abscissa, 0.5f + 0.5f * static_cast<float>(k));
    EXPECT_NEAR(p.Z, 0.5 * static_cast<double>(p.Abscissa) + 0.75, 1e-6);
    EXPECT_FLOAT_EQ(p.Y, kAcrossY);
  }
  EXPECT_FALSE(line.OnSamples);

  const TObjectResult same = LineThroughPoints(Profile(), a, a);
  EXPECT_FALSE(same.Object);
  EXPECT_EQ(same.Refusal, "The two points lie at one place along the profile: a line needs two.");
  EXPECT_EQ(Objects().Count(), 1u);
}

TEST_F(PanelObjects, JoinedCurvesMergeByIndexAndTakeTheLetters) {
  // Curves over indexes 0..3 and 2..6 share 2 and 3; a line "C" follows.
  ASSERT_TRUE(Objects()
                  .CreateObjectOverRange(ObjectKind::Curve, 0, 3, *holder_, kAlongX, ProfileSeries::Source, false,
                                         marks_.Points())
                  .Object);
  ASSERT_TRUE(Objects()
                  .CreateObjectOverRange(ObjectKind::Curve, 2, 6, *holder_, kAlongX, ProfileSeries::Source, false,
                                         marks_.Points())
                  .Object);
  AddLine(marks_, 0, 0, {0, 1});
  const TProfileObject* first = &Objects().At(0);
  const TProfileObject* second = &Objects().At(1);
  ASSERT_TRUE(AddPointOnObject(Profile(), *first, 1).Made());

  const TObjectResult kept = JoinCurves(Profile(), false, ObjectKind::Curve, {first, second});
  ASSERT_TRUE(kept.Object) << kept.Refusal;
  EXPECT_EQ(kept.Object->Name, "D");
  EXPECT_EQ(Objects().Count(), 4u);

  const TObjectResult joined = JoinCurves(Profile(), true, ObjectKind::Line, {first, second});
  ASSERT_TRUE(joined.Object) << joined.Refusal;
  ASSERT_EQ(Objects().Count(), 3u);
  // The line through the seven distinct samples is the profile's own line,
  // resampled over their span (0 .. 3).
  const auto& line = static_cast<const TProfileLineObject&>(*joined.Object);
  EXPECT_NEAR(line.Slope, 2, 1e-6);
  EXPECT_NEAR(line.Offset, 1, 1e-6);
  EXPECT_EQ(line.FitPoints.size(), 7u);
  EXPECT_FLOAT_EQ(line.FitPoints.back().Abscissa, 3.0f);
  // The curves went with the point made on one of them; the letters follow
  // the places again.
  EXPECT_EQ(marks_.Points().Count(), 0u);
  EXPECT_EQ(Objects().At(0).Name, "A");  // the former "C"
  EXPECT_EQ(Objects().At(1).Name, "B");  // the former "D"
  EXPECT_EQ(Objects().At(2).Name, "C");
  EXPECT_EQ(&Objects().At(2), joined.Object);
}

TEST_F(PanelObjects, JoiningCopiesDeletesNoneOfThePanels) {
  // The copy in the processing list has Id 0 there, like the panel's curve.
  ASSERT_TRUE(Objects()
                  .CreateObjectOverRange(ObjectKind::Curve, 0, 5, *holder_, kAlongX, ProfileSeries::Source, false,
                                         marks_.Points())
                  .Object);
  TProcessing processing;
  const TProfileObject* copy = processing.Add(Objects().At(0)).Object;
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->Id, Objects().At(0).Id);
  const TObjectResult joined = JoinCurves(Profile(), true, ObjectKind::Line, {copy});
  ASSERT_TRUE(joined.Object) << joined.Refusal;
  EXPECT_EQ(Objects().Count(), 2u);
  EXPECT_EQ(processing.Objects().Count(), 1u);
}

TEST_F(PanelObjects, JoinRefusalsLeaveTheObjectsAlone) {
  ASSERT_TRUE(Objects()
                  .CreateObjectOverRange(ObjectKind::Curve, 4, 4, *holder_, kAlongX, ProfileSeries::Source, false,
                                         marks_.Points())
                  .Object);
  const TProfileObject* single = &Objects().At(0);
  struct Case {
    const char* name;
    ObjectKind kind;
    std::vector<const TProfileObject*> objects;
  };
  const Case cases[] = {
      {"nothing to join", ObjectKind::Line, {}},
      {"a shapeless object", ObjectKind::Base, {single}},
      {"one point cannot carry a line", ObjectKind::Line, {single}},
      {"nor a circle", ObjectKind::Circle, {single}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TObjectResult refused = JoinCurves(Profile(), true, c.kind, c.objects);
    EXPECT_FALSE(refused.Object);
    EXPECT_FALSE(refused.Refusal.empty());
    ASSERT_EQ(Objects().Count(), 1u);
    EXPECT_EQ(&Objects().At(0), single);
  }
}

TEST_F(PanelObjects, EffectiveRadiusCircleInARightAngleCorner) {
  // A ridge: flanks of slopes 1 and -1 crossing at (3, 3); the cut-off of
  // area A in a square corner gives r = sqrt(A / (1 - pi/4)).
  const TProfileLineObject& a = AddLine(marks_, 1, 0, {0, 1});
  const TProfileLineObject& b = AddLine(marks_, -1, 6, {5, 6});
  const double area = 0.1;
  const TObjectResult made = EffectiveRadiusCircle(Profile(), EffectiveRadiusType::Convex, area, b, a);
  ASSERT_TRUE(made.Object) << made.Refusal;
  const auto& circle = static_cast<const TProfileCircleObject&>(*made.Object);
  const double r = std::sqrt(area / (1 - std::numbers::pi / 4));
  EXPECT_EQ(circle.Name, "eR");
  EXPECT_NEAR(circle.Radius, r, 1e-12);
  EXPECT_NEAR(circle.CentreX, 3, 1e-12);
  EXPECT_NEAR(circle.CentreZ, 3 - r * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(circle.Side, -1);
  EXPECT_EQ(circle.SMm, 0);
  // The samples strictly inside the circle's span, on its upper arc.
  ASSERT_FALSE(circle.FitPoints.empty());
  for (const TPointEx& p : circle.FitPoints) {
    const double dx = static_cast<double>(p.Abscissa) - 3.0;
    EXPECT_LT(std::fabs(dx), r);
    EXPECT_NEAR(p.Z, circle.CentreZ + std::sqrt(r * r - dx * dx), 1e-5);
    EXPECT_FLOAT_EQ(p.Y, kAcrossY);
  }
  const std::size_t inside = static_cast<std::size_t>(std::floor(r / 0.5)) * 2 + 1;
  EXPECT_EQ(circle.FitPoints.size(), inside);
  // Its centre is a point made on it.
  ASSERT_EQ(marks_.Points().Count(), 1u);
  EXPECT_EQ(marks_.Points().Items()[0].OnObjectId, circle.Id);
  EXPECT_NEAR(marks_.Points().Items()[0].Z, circle.CentreZ, 1e-6);

  // A deletion before it leaves its name alone.
  ASSERT_TRUE(Objects().DeleteObject(0, marks_.Points()));
  EXPECT_EQ(Objects().At(1).Name, "eR");
}

TEST_F(PanelObjects, EffectiveRadiusRefusalsMakeNothing) {
  const TProfileLineObject& a = AddLine(marks_, 0.5, 0, {0, 1});
  const TProfileLineObject& b = AddLine(marks_, 0.5, 2, {3, 4});
  const TObjectResult parallel = EffectiveRadiusCircle(Profile(), EffectiveRadiusType::Concave, 1, b, a);
  EXPECT_FALSE(parallel.Object);
  EXPECT_EQ(parallel.Refusal, "The lines are parallel: they do not cross.");
  const TProfileLineObject& c = AddLine(marks_, -0.5, 2, {3, 4});
  EXPECT_EQ(EffectiveRadiusCircle(Profile(), EffectiveRadiusType::Concave, 0, c, a).Refusal,
            "The area must be greater than 0.");
  EXPECT_EQ(Objects().Count(), 3u);
  EXPECT_EQ(marks_.Points().Count(), 0u);
}

}  // namespace
}  // namespace viewer
