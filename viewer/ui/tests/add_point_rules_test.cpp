// The rules under "Add Point": the lists with their first choices and each
// page's point on the rounded ridge, against values worked out here from
// the ridge's shape.
#include "viewer_ui/add_point_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mark_dialog_fixture.h"

namespace viewer_ui {
namespace {

using testing::MakeProfile;
using testing::MarkedProfile;
using viewer::ObjectKind;

// Heights of the shared ridge, read once for the expected values below.
const std::vector<float> kRidge = testing::RidgeHeights();
// MakeProfile is given a 0.1 spacing, so index 30 is x = 3.
double RidgeX(int index) { return 0.1 * index; }
double RidgeZ(int index) { return kRidge[static_cast<std::size_t>(index)]; }

// Lines "A" (z = x) and "B" (z = 10 - x), circle "C" on the arc (its
// centre becomes point "a"), curve "D" over the falling face, and the
// points "b" at index 30 and "c" at index 50 (the top).
struct MarkedRidge : ::testing::Test {
  MarkedRidge() : marked(MakeProfile(kRidge, 0.1f)) {
    marked.Object(ObjectKind::Line, testing::kRiseFirst, testing::kRiseLast);
    marked.Object(ObjectKind::Line, testing::kFallFirst, testing::kFallLast);
    marked.Object(ObjectKind::Circle, testing::kArcFirst, testing::kArcLast);
    marked.Object(ObjectKind::Curve, 60, 80);
    marked.Point(30);
    marked.Point(50);
  }
  viewer::TProfileLineObject& Line(std::size_t i) {
    return static_cast<viewer::TProfileLineObject&>(marked.marks.Objects().At(i));
  }
  // The point added last, which each case below checks.
  const viewer::TPointEx& Last() const { return marked.marks.Points().Items().back(); }
  std::size_t PointCount() const { return marked.marks.Points().Count(); }
  MarkedProfile marked;
};

TEST_F(MarkedRidge, ListsAndFirstChoices) {
  const TAddPointModel model(marked.Work());
  // "a" is the centre of circle "C", added with it.
  EXPECT_EQ(model.PointNames(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(model.LineNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(model.CircleNames(), std::vector<std::string>{"C"});
  // "Absolute" follows the curves and stands for the whole profile.
  EXPECT_EQ(model.CurveNames(), (std::vector<std::string>{"D", "Absolute"}));
  EXPECT_EQ(model.FootPoint(), 0);
  EXPECT_EQ(model.FootLine(), 0);
  EXPECT_EQ(model.RelativeLine(), 0);
  EXPECT_EQ(model.LinePlace(), 1);  // "Middle"
  EXPECT_EQ(model.CrossLineA(), 0);
  EXPECT_EQ(model.CrossLineB(), 1);
  EXPECT_TRUE(model.ExtendA());
  EXPECT_TRUE(model.ExtendB());
  EXPECT_EQ(model.RadialPoint(), 0);
  EXPECT_EQ(model.RadialCircle(), 0);
  EXPECT_EQ(model.Curve(), 0);
  EXPECT_EQ(model.Extreme(), 0);  // "Lowest"
}

TEST(AddPointRules, WithoutCurvesTheWholeProfileIsChosenAndEmptyListsMakeNothing) {
  MarkedProfile marked(MakeProfile(kRidge, 0.1f));
  TAddPointModel model(marked.Work());
  // With no curves, "Absolute" is the only entry and is chosen.
  EXPECT_EQ(model.CurveNames(), std::vector<std::string>{"Absolute"});
  EXPECT_EQ(model.Curve(), 0);
  for (AddPointPage page :
       {AddPointPage::Linear, AddPointPage::LinearRelative, AddPointPage::LinesIntersection, AddPointPage::Radial}) {
    SCOPED_TRACE(static_cast<int>(page));
    // Each of these pages needs lines, a circle or points that this bare profile does not have.
    EXPECT_EQ(model.Accept(page).What, DialogOutcome::Kind::Incomplete);
  }
  EXPECT_EQ(marked.marks.Points().Count(), 0u);
  // "Absolute", "Highest": the top of the arc.
  model.SetExtreme(1);
  EXPECT_EQ(model.Accept(AddPointPage::Custom).What, DialogOutcome::Kind::Done);
  ASSERT_EQ(marked.marks.Points().Count(), 1u);
  // Index 50 is the top of the arc.
  EXPECT_EQ(marked.marks.Points().Items()[0].Index, 50);
}

TEST_F(MarkedRidge, EachPageAddsItsPoint) {
  struct Case {
    const char* name;
    AddPointPage page;
    std::function<void(TAddPointModel&)> choose;
    double abscissa, z;
    std::int32_t onObject;  // the object's place, -1 for none
  };
  // "c" (5, top) dropped square onto z = x lands half-way between its x and
  // its z.
  const double top = RidgeZ(50);
  // The ray from the arc's centre through "b" (3, 3) meets the arc where
  // its direction says.
  const double dx = 3.0 - 5.0, dz = 3.0 - testing::RidgeCentreZ();
  // The point at distance r from the centre (5, RidgeCentreZ) along the unit direction towards
  // "b".
  const double radialX = 5.0 + testing::kRidgeRadius * dx / std::hypot(dx, dz);
  const Case cases[] = {
      {"Linear: foot of c on A", AddPointPage::Linear, [](TAddPointModel& m) { m.SetFootPoint(2); }, (5.0 + top) / 2,
       (5.0 + top) / 2, 0},
      {"Linear (relative): middle of A", AddPointPage::LinearRelative, [](TAddPointModel&) {}, 1.5, 1.5, 0},
      {"Linear (relative): end of B", AddPointPage::LinearRelative,
       [](TAddPointModel& m) {
         // Place 2 is the end of "B", where it reaches (10, 0).
         m.SetRelativeLine(1);
         m.SetLinePlace(2);
       },
       10.0, 0.0, 1},
      {"Lines (intersection)", AddPointPage::LinesIntersection, [](TAddPointModel&) {}, 5.0, 5.0, 0},
      {"Radial: b on C", AddPointPage::Radial, [](TAddPointModel& m) { m.SetRadialPoint(1); }, radialX,
       testing::RidgeCentreZ() + std::sqrt(4.0 - (radialX - 5) * (radialX - 5)), 2},
      {"Custom: lowest of D", AddPointPage::Custom, [](TAddPointModel&) {}, RidgeX(80), RidgeZ(80), -1},
      {"Custom: highest of D", AddPointPage::Custom, [](TAddPointModel& m) { m.SetExtreme(1); }, RidgeX(60), RidgeZ(60),
       -1},
      {"Custom: lowest of all", AddPointPage::Custom, [](TAddPointModel& m) { m.SetCurve(1); }, 0.0, 0.0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = PointCount();
    TAddPointModel model(marked.Work());
    c.choose(model);
    ASSERT_EQ(model.Accept(c.page).What, DialogOutcome::Kind::Done);
    ASSERT_EQ(PointCount(), before + 1);
    // The new point's letter follows from how many points there were before it.
    EXPECT_EQ(Last().Name, viewer::PointLetter(before));
    EXPECT_NEAR(Last().Abscissa, c.abscissa, 1e-4);
    EXPECT_NEAR(Last().Z, c.z, 1e-4);
    const std::int32_t onObject =
        c.onObject < 0 ? -1 : marked.marks.Objects().At(static_cast<std::size_t>(c.onObject)).Id;
    EXPECT_EQ(Last().OnObjectId, onObject);
    // Deleting the point gives every case the same three points to start from.
    marked.marks.DeletePoint(PointCount() - 1);
  }
}

TEST_F(MarkedRidge, TheCrossingExtendsTheCheckedLinesOnly) {
  struct Case {
    bool extendA, extendB;
    int extensionA, extensionB;
  };
  // Each face spans 3 mm and ends 2 mm short of the crossing:
  // ceil(2 / 3 × 250 + 100) = 267 %.
  const Case cases[] = {{true, true, 267, 267}, {true, false, 267, 100}, {false, false, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.extendA) + std::to_string(c.extendB));
    // Accept changes the extensions, so each case starts again from 100 %.
    Line(0).Extension = 100;
    Line(1).Extension = 100;
    TAddPointModel model(marked.Work());
    model.SetExtendA(c.extendA);
    model.SetExtendB(c.extendB);
    ASSERT_EQ(model.Accept(AddPointPage::LinesIntersection).What, DialogOutcome::Kind::Done);
    EXPECT_EQ(Line(0).Extension, c.extensionA);
    EXPECT_EQ(Line(1).Extension, c.extensionB);
  }
}

TEST_F(MarkedRidge, ParallelLinesAreRefusedAndOneLineTwiceMakesNothing) {
  // "E", moved up and given exactly the slope of "A".
  auto& parallelLine = static_cast<viewer::TProfileLineObject&>(marked.Object(ObjectKind::Line, 10, 20));
  parallelLine.Slope = Line(0).Slope;
  parallelLine.Offset = Line(0).Offset + 1;
  TAddPointModel model(marked.Work());
  model.SetCrossLineB(2);
  const DialogOutcome parallel = model.Accept(AddPointPage::LinesIntersection);
  EXPECT_EQ(parallel.What, DialogOutcome::Kind::Refused);
  EXPECT_EQ(parallel.Message, "The lines are parallel: they do not cross.");
  model.SetCrossLineB(0);
  // Crossing line "A" with itself makes nothing.
  EXPECT_EQ(model.Accept(AddPointPage::LinesIntersection).What, DialogOutcome::Kind::Incomplete);
  EXPECT_EQ(PointCount(), 3u);
  // The refused crossing leaves the extension as it was.
  EXPECT_EQ(Line(0).Extension, 100);
}

TEST_F(MarkedRidge, WithoutAProfileNothingIsBuilt) {
  TProfileWork work = marked.Work();
  work.Holder = nullptr;
  TAddPointModel model(work);
  for (int page = 0; page < kAddPointPageCount; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(model.Accept(static_cast<AddPointPage>(page)).What, DialogOutcome::Kind::Incomplete);
  }
  EXPECT_EQ(PointCount(), 3u);
}

TEST_F(MarkedRidge, AFullListDropsThePointWithoutAWord) {
  while (!marked.marks.Points().Full()) marked.Point(10);
  TAddPointModel model(marked.Work());
  const DialogOutcome outcome = model.Accept(AddPointPage::LinearRelative);
  // The point is dropped, yet the outcome is Done with no message.
  EXPECT_EQ(outcome.What, DialogOutcome::Kind::Done);
  EXPECT_EQ(outcome.Message, "");
  EXPECT_EQ(PointCount(), 16u);
}

}  // namespace
}  // namespace viewer_ui
