// The rules under "Add Object": the lists and their first choices, joined
// curves, the line through two points, and the effective-radius circle
// from an area measured with "..." on a rounded ridge whose radius is known.
#include "viewer_ui/add_object_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "mark_dialog_fixture.h"

namespace viewer_ui {
namespace {

using testing::MakeProfile;
using testing::MarkedProfile;
using viewer::ObjectKind;

// The ridge with line "A" on its rising face and "B" on its falling face.
struct LinedRidge : ::testing::Test {
  // A ridge profile with 0.1 spacing; its two lines take the names "A" and "B".
  LinedRidge() : marked(MakeProfile(testing::RidgeHeights(), 0.1f)) {
    marked.Object(ObjectKind::Line, testing::kRiseFirst, testing::kRiseLast);
    marked.Object(ObjectKind::Line, testing::kFallFirst, testing::kFallLast);
  }
  const viewer::TProfileObjectList& Objects() const { return marked.marks.Objects(); }
  MarkedProfile marked;
};

// The corner between two perpendicular tangents and the arc is an r by r square less a quarter
// circle; for r = 2 that is 4 − π ≈ 0.858.
const double kCornerArea = testing::kRidgeRadius * testing::kRidgeRadius * (1 - std::numbers::pi / 4);

TEST(AddObjectRules, ListsStartOnTheirOwnPlace) {
  struct Case {
    const char* name;
    int lines, points;
    int lineA, lineB, pointA, pointB;
  };
  const Case cases[] = {
      {"nothing", 0, 0, -1, -1, -1, -1},
      {"one of each", 1, 1, 0, -1, 0, -1},
      {"two lines, three points", 2, 3, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkedProfile marked(MakeProfile(testing::RidgeHeights(), 0.1f));
    // Lines take places 10i to 10i + 5, the curve follows them, and points sit at 5i.
    for (int i = 0; i < c.lines; ++i) marked.Object(ObjectKind::Line, 10 * i, 10 * i + 5);
    marked.Object(ObjectKind::Curve, 40, 50);
    for (int i = 0; i < c.points; ++i) marked.Point(5 * i);
    const TAddObjectModel model(marked.Work(viewer::UnitsFor(2)));
    EXPECT_EQ(model.LineNames().size(), static_cast<std::size_t>(c.lines));
    // The curve's letter comes after the lines': with two lines it is "C".
    EXPECT_EQ(model.CurveNames(), std::vector<std::string>{std::string(1, static_cast<char>('A' + c.lines))});
    EXPECT_FALSE(model.CurveChecked(0));
    EXPECT_EQ(model.FinalObject(), 0);
    EXPECT_FALSE(model.DeleteCurves());
    // Each pick starts on its list's first or second entry, or on -1 when the list is too short.
    EXPECT_EQ(model.LineA(), c.lineA);
    EXPECT_EQ(model.LineB(), c.lineB);
    EXPECT_EQ(model.PointA(), c.pointA);
    EXPECT_EQ(model.PointB(), c.pointB);
    EXPECT_EQ(model.RadiusType(), 0);
    EXPECT_EQ(model.AreaText(), "");
    // Units code 2 shows µm, so the area unit is its square.
    EXPECT_EQ(model.AreaUnit(), "µm²");
  }
}

TEST_F(LinedRidge, AreaButtonMeasuresTheCornerAndOkGivesBackTheRadius) {
  struct Case {
    const char* name;
    std::uint8_t units;
  };
  // Units code 0 shows mm and code 2 shows µm; the measured corner must come out the same once
  // converted.
  for (const Case& c : {Case{"mm", 0}, Case{"µm", 2}}) {
    SCOPED_TRACE(c.name);
    MarkedProfile local(MakeProfile(testing::RidgeHeights(), 0.1f));
    local.Object(ObjectKind::Line, testing::kRiseFirst, testing::kRiseLast);
    local.Object(ObjectKind::Line, testing::kFallFirst, testing::kFallLast);
    const DisplayUnits units = viewer::UnitsFor(c.units);
    TAddObjectModel model(local.Work(units));
    ASSERT_EQ(model.CalculateArea().What, DialogOutcome::Kind::Done);
    // The text is in the display unit squared; the chords of the arc leave a
    // little more area than the arc itself.
    const std::optional<double> shown = ParseArea(model.AreaText());
    ASSERT_TRUE(shown.has_value()) << model.AreaText();
    // Dividing by the factor squared takes the shown area back to the profile's own units.
    EXPECT_NEAR(*shown / (units.Factor * units.Factor), kCornerArea, kCornerArea * 0.005);

    EXPECT_EQ(model.Accept(AddObjectPage::EffectiveRadius).What, DialogOutcome::Kind::Done);
    ASSERT_EQ(local.marks.Objects().Count(), 3u);
    const auto& circle = static_cast<const viewer::TProfileCircleObject&>(local.marks.Objects().At(2));
    EXPECT_EQ(circle.Kind(), ObjectKind::Circle);
    EXPECT_EQ(circle.Name, "eR");
    EXPECT_NEAR(circle.Radius, testing::kRidgeRadius, 0.01);
    // The faces cross at x = 5, so the circle touching both is centred there.
    EXPECT_NEAR(circle.CentreX, 5.0, 0.01);
    EXPECT_NEAR(circle.CentreZ, testing::RidgeCentreZ(), 0.01);
    EXPECT_EQ(circle.Side, -1);  // convex: the upper half
  }
}

TEST_F(LinedRidge, EffectiveRadiusRefusesBadAreasAndNeedsTwoLines) {
  TAddObjectModel model(marked.Work());
  // Empty, zero, negative and non-numeric text, and a value that overflows a double, all give the
  // same refusal.
  for (const char* text : {"", "0", "-1", "abc", "1e999"}) {
    SCOPED_TRACE(text);
    model.SetAreaText(text);
    const DialogOutcome outcome = model.Accept(AddObjectPage::EffectiveRadius);
    EXPECT_EQ(outcome.What, DialogOutcome::Kind::Refused);
    EXPECT_EQ(outcome.Message, "The area must be a number greater than 0.");
  }
  model.SetAreaText("0.5");
  model.SetLineB(0);  // the same line twice
  EXPECT_EQ(model.Accept(AddObjectPage::EffectiveRadius).What, DialogOutcome::Kind::Incomplete);
  // CalculateArea also needs two different lines.
  EXPECT_EQ(model.CalculateArea().What, DialogOutcome::Kind::Incomplete);
  // Only the two lines remain: nothing was added.
  EXPECT_EQ(Objects().Count(), 2u);

  // "Cocave" puts the circle above the crossing, on its lower half.
  model.SetLineB(1);
  model.SetRadiusType(1);
  model.SetAreaText(std::to_string(kCornerArea));
  ASSERT_EQ(model.Accept(AddObjectPage::EffectiveRadius).What, DialogOutcome::Kind::Done);
  const auto& circle = static_cast<const viewer::TProfileCircleObject&>(Objects().At(2));
  // A circle touching both perpendicular faces has its centre on their bisector, r√2 from the
  // crossing at (5, 5).
  EXPECT_NEAR(circle.CentreZ, 5.0 + testing::kRidgeRadius * std::sqrt(2.0), 1e-6);
  EXPECT_EQ(circle.Side, 1);
}

TEST(AddObjectRules, AreaErrorsAreToldInTheOperatorsWords) {
  // A bad height under the arc lies between the places where the lines meet
  // the profile.
  std::vector<float> z = testing::RidgeHeights();
  // Index 50 is the top of the arc.
  z[50] = jobfile::kBadZ;
  MarkedProfile marked(MakeProfile(z, 0.1f));
  marked.Object(ObjectKind::Line, testing::kRiseFirst, testing::kRiseLast);
  marked.Object(ObjectKind::Line, testing::kFallFirst, testing::kFallLast);
  TAddObjectModel model(marked.Work());
  const DialogOutcome outcome = model.CalculateArea();
  EXPECT_EQ(outcome.What, DialogOutcome::Kind::Refused);
  EXPECT_EQ(outcome.Message, "Area calculation error occurred. (Profile contains bad points)");
  // A refusal leaves the area text empty.
  EXPECT_EQ(model.AreaText(), "");
}

TEST_F(LinedRidge, JoinMakesTheChosenKindOutOfTheCheckedCurves) {
  struct Case {
    int finalObject;
    ObjectKind kind;
    bool deleteCurves;
  };
  // Final object 0 makes a line, 1 a circle and 2 a roughness object; only the circle case deletes
  // its curves.
  const Case cases[] = {{0, ObjectKind::Line, false}, {1, ObjectKind::Circle, true}, {2, ObjectKind::Roughness, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finalObject);
    MarkedProfile local(MakeProfile(testing::RidgeHeights(), 0.1f));
    local.Object(ObjectKind::Line, testing::kRiseFirst, testing::kRiseLast);  // "A", not a curve
    local.Object(ObjectKind::Curve, 40, 46);                                  // "B"
    local.Object(ObjectKind::Curve, 52, 60);                                  // "C"
    local.Object(ObjectKind::Curve, 70, 80);                                  // "D", left out
    TAddObjectModel model(local.Work());
    // Line "A" is not a curve, so the list holds only the three curves.
    ASSERT_EQ(model.CurveNames(), (std::vector<std::string>{"B", "C", "D"}));
    model.SetCurveChecked(0, true);
    model.SetCurveChecked(1, true);
    model.SetFinalObject(c.finalObject);
    model.SetDeleteCurves(c.deleteCurves);
    ASSERT_EQ(model.Accept(AddObjectPage::Join).What, DialogOutcome::Kind::Done);

    const viewer::TProfileObjectList& objects = local.marks.Objects();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < objects.Count(); ++i) names.push_back(objects.At(i).Name);
    const viewer::TProfileObject& joined = objects.At(objects.Count() - 1);
    EXPECT_EQ(joined.Kind(), c.kind);
    if (c.deleteCurves) {
      // The two curves went; the letters follow the places again.
      EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    } else {
      // The curves stay, and the joined object takes the next letter, "E".
      EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    }
    if (c.kind == ObjectKind::Circle) {
      // Both pieces lie on the ridge's arc.
      const auto& circle = static_cast<const viewer::TProfileCircleObject&>(joined);
      EXPECT_NEAR(circle.Radius, testing::kRidgeRadius, 1e-3);
      EXPECT_NEAR(circle.CentreX, 5.0, 1e-3);
    }
  }
}

TEST_F(LinedRidge, WithoutAProfileNothingIsBuilt) {
  marked.Point(10);
  marked.Point(20);
  TProfileWork work = marked.Work();
  // The work is given no holder.
  work.Holder = nullptr;
  TAddObjectModel model(work);
  model.SetAreaText("1");
  EXPECT_EQ(model.CalculateArea().What, DialogOutcome::Kind::Incomplete);
  for (int page = 0; page < kAddObjectPageCount; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(model.Accept(static_cast<AddObjectPage>(page)).What, DialogOutcome::Kind::Incomplete);
  }
  // The fixture's two lines are all that remain; points are counted in their own list.
  EXPECT_EQ(Objects().Count(), 2u);
}

TEST_F(LinedRidge, JoinWithoutACheckedCurveMakesNothing) {
  marked.Object(ObjectKind::Curve, 40, 46);
  TAddObjectModel model(marked.Work());
  // A new curve starts unchecked, so there is nothing to join.
  EXPECT_EQ(model.Accept(AddObjectPage::Join).What, DialogOutcome::Kind::Incomplete);
  EXPECT_EQ(Objects().Count(), 3u);
}

TEST_F(LinedRidge, LineThroughTwoPointsTakesTheirSlope) {
  marked.Point(10);  // (1, 1)
  marked.Point(90);  // (9, 1)
  marked.Point(20);  // (2, 2)
  TAddObjectModel model(marked.Work());
  // Points 0 and 2 are (1, 1) and (2, 2): slope (2 − 1) / (2 − 1) = 1, offset 1 − 1 × 1 = 0.
  model.SetPointB(2);
  ASSERT_EQ(model.Accept(AddObjectPage::LineThroughPoints).What, DialogOutcome::Kind::Done);
  const auto& line = static_cast<const viewer::TProfileLineObject&>(Objects().At(2));
  EXPECT_EQ(line.Kind(), ObjectKind::Line);
  // The third object takes the letter "C".
  EXPECT_EQ(line.Name, "C");
  EXPECT_NEAR(line.Slope, 1.0, 1e-5);
  EXPECT_NEAR(line.Offset, 0.0, 1e-5);

  // The same point twice, or a missing one, makes nothing.
  model.SetPointB(0);
  EXPECT_EQ(model.Accept(AddObjectPage::LineThroughPoints).What, DialogOutcome::Kind::Incomplete);
  // There is no point 7, so the pick falls back to -1.
  model.SetPointB(7);
  EXPECT_EQ(model.PointB(), -1);
  EXPECT_EQ(model.Accept(AddObjectPage::LineThroughPoints).What, DialogOutcome::Kind::Incomplete);
  EXPECT_EQ(Objects().Count(), 3u);
}

}  // namespace
}  // namespace viewer_ui
