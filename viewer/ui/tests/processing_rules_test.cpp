// The rules under the Processing dialogs: copies into the processing list,
// the Output lines of area, linearity and circularity on the rounded ridge,
// and what the sphere centre tells or asks.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "mark_dialog_fixture.h"
#include "scripted_dialogs.h"
#include "viewer/profile_processing.h"
#include "viewer_ui/processing_rules.h"

namespace viewer_ui {
namespace {

using testing::MakeProfile;
using testing::MarkedProfile;
using viewer::ObjectKind;

const std::vector<float> kRidge = testing::RidgeHeights();

// Lines "A" and "B" on the faces, circle "C" on the arc (its centre is
// point "a"), curve "D" from the rising face over the top, roughness "E".
struct ProcessedRidge : ::testing::Test {
  // Marks the five objects in the order that names them "A" to "E"; the curve and roughness ranges
  // are sample indexes on the 0.1 mm step profile.
  ProcessedRidge() : marked(MakeProfile(kRidge, 0.1f)) {
    marked.Object(ObjectKind::Line, testing::kRiseFirst, testing::kRiseLast);
    marked.Object(ObjectKind::Line, testing::kFallFirst, testing::kFallLast);
    marked.Object(ObjectKind::Circle, testing::kArcFirst, testing::kArcLast);
    marked.Object(ObjectKind::Curve, 20, 55);
    marked.Object(ObjectKind::Roughness, 0, 20);
  }
  // Hooks the fixture's own processing list into the work, so each model adds to and reads from
  // the list the tests check.
  TProfileWork Work(const DisplayUnits& units = {}) {
    TProfileWork work = marked.Work(units);
    work.Processing = &processing;
    return work;
  }
  MarkedProfile marked;
  viewer::TProcessing processing;
};

// Choosing index 2 picks circle "C". After the original is deleted from the marks, the processing
// entry is still there with the ridge radius, so it does not refer back to the marked object.
TEST_F(ProcessedRidge, ProcessingAddCopiesTheChosenObjectAndTheCopyOutlivesIt) {
  TProcessingAddModel model(Work());
  EXPECT_EQ(model.ObjectNames(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(model.Chosen(), 0);
  model.SetChosen(2);
  EXPECT_EQ(model.Accept().What, DialogOutcome::Kind::Done);
  ASSERT_EQ(processing.Objects().Count(), 1u);
  EXPECT_EQ(processing.Objects().At(0).Kind(), ObjectKind::Circle);
  EXPECT_TRUE(processing.Objects().At(0).IsCopy());

  marked.marks.Objects().DeleteObject(2, marked.marks.Points());
  ASSERT_EQ(processing.Objects().Count(), 1u);
  EXPECT_NEAR(static_cast<const viewer::TProfileCircleObject&>(processing.Objects().At(0)).Radius,
              testing::kRidgeRadius, 1e-3);
}

// Accepting again and again with the default first choice fills the list; one more Accept is
// refused with a message rather than dropped in silence.
TEST_F(ProcessedRidge, ProcessingAddTellsAFullListAndMakesNothingWithoutObjects) {
  TProcessingAddModel model(Work());
  while (!processing.Objects().Full()) ASSERT_EQ(model.Accept().What, DialogOutcome::Kind::Done);
  const DialogOutcome full = model.Accept();
  EXPECT_EQ(full.What, DialogOutcome::Kind::Refused);
  EXPECT_FALSE(full.Message.empty());

  // A second profile with no marked objects gives the add model nothing to offer, so there is no
  // choice (-1) and Accept reports Incomplete.
  MarkedProfile empty(MakeProfile(kRidge, 0.1f));
  TProfileWork work = empty.Work();
  work.Processing = &processing;
  TProcessingAddModel none(work);
  EXPECT_EQ(none.Chosen(), -1);
  EXPECT_EQ(none.Accept().What, DialogOutcome::Kind::Incomplete);
}

// Each list holds only the objects of its kind, in marking order. The area page starts with the
// first two lines as A and B, and every other choice starts at index 0.
TEST_F(ProcessedRidge, CalculateListsAndFirstChoices) {
  const TProcessingCalculateModel model(Work());
  EXPECT_EQ(model.LineNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(model.CurveNames(), std::vector<std::string>{"D"});
  EXPECT_EQ(model.CircleNames(), std::vector<std::string>{"C"});
  EXPECT_EQ(model.AreaLineA(), 0);
  EXPECT_EQ(model.AreaLineB(), 1);
  EXPECT_FALSE(model.TrianglePoints());
  EXPECT_EQ(model.LinearityCurve(), 0);
  EXPECT_EQ(model.LinearityLine(), 0);
  EXPECT_EQ(model.CircularityCurve(), 0);
  EXPECT_EQ(model.CircularityCircle(), 0);
}

TEST_F(ProcessedRidge, AreaOutputAndTrianglePoints) {
  // With these units the area is written in µm², as the unit suffix checked below shows.
  TProcessingCalculateModel model(Work(viewer::UnitsFor(2)));
  const std::optional<std::string> plain = model.Calculate(CalculatePage::Area);
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(model.PointsAdded());
  // 2² (1 - π/4) mm² ≈ 0.858 mm² = 858407 µm², a little more for the
  // chords of the arc.
  const std::string prefix = "The area bounded by Line A, Line B and a Profile is: ";
  const std::string unit = " µm²";
  ASSERT_EQ(plain->substr(0, prefix.size()), prefix);
  ASSERT_EQ(plain->substr(plain->size() - unit.size()), unit);
  // The number between prefix and unit is parsed and compared within 0.5%: 4 × (1 − π/4) × 1e6 ≈
  // 858407 µm², so about ±4292 µm² is allowed.
  const double shownUm2 = std::stod(plain->substr(prefix.size(), plain->size() - prefix.size() - unit.size()));
  const double cornerUm2 = 4 * (1 - std::numbers::pi / 4) * 1e6;
  EXPECT_NEAR(shownUm2, cornerUm2, cornerUm2 * 0.005);

  // Triangle points leave the text the same but append P0 to P2 after the circle's centre "a",
  // which is already among the marked points.
  model.SetTrianglePoints(true);
  EXPECT_EQ(model.Calculate(CalculatePage::Area), plain);
  EXPECT_TRUE(model.PointsAdded());
  std::vector<std::string> names;
  for (const viewer::TPointEx& point : marked.marks.Points().Items()) names.push_back(point.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "P0", "P1", "P2"}));
  // P0 is the crossing of the faces.
  EXPECT_NEAR(marked.marks.Points().Items()[1].Abscissa, 5.0, 1e-4);
  EXPECT_NEAR(marked.marks.Points().Items()[1].Z, 5.0, 1e-4);

  // Choosing the same line for A and B gives no output, and PointsAdded goes back to false.
  model.SetAreaLineB(0);
  EXPECT_EQ(model.Calculate(CalculatePage::Area), std::nullopt);
  EXPECT_FALSE(model.PointsAdded());
}

// A bad height at sample 50 makes the area calculation fail. The error text itself is the output,
// and no points are added even with triangle points on.
TEST(ProcessingRules, AreaErrorIsTheOutput) {
  std::vector<float> z = kRidge;
  z[50] = jobfile::kBadZ;
  MarkedProfile marked(MakeProfile(z, 0.1f));
  marked.Object(ObjectKind::Line, testing::kRiseFirst, testing::kRiseLast);
  marked.Object(ObjectKind::Line, testing::kFallFirst, testing::kFallLast);
  TProcessingCalculateModel model(marked.Work());
  model.SetTrianglePoints(true);
  EXPECT_EQ(model.Calculate(CalculatePage::Area), "Area calculation error occurred. (Profile contains bad points)");
  EXPECT_FALSE(model.PointsAdded());
  EXPECT_EQ(marked.marks.Points().Count(), 0u);
}

TEST_F(ProcessedRidge, LinearityAndCircularityAgainstTheRidgesShape) {
  // The curve D (indexes 20..55) runs on the face z = x and then under it
  // over the arc: nothing lies above the line, the top lies deepest under it.
  double down = 0;
  for (int i = 20; i <= 55; ++i) {
    // The distance below the line z = x is (x − z)/√2. Points on the face give 0 and points over
    // the arc give positive values, so starting at 0 keeps the deepest one.
    down = std::max(down, (0.1 * i - double{kRidge[static_cast<std::size_t>(i)]}) / std::sqrt(2.0));
  }
  // Against the arc's circle, the face points beyond the tangent lie
  // outside it; the arc's own points on it.
  double out = 0;
  for (int i = 20; i <= 55; ++i) {
    // The circle's centre is taken at abscissa 5.0 and height RidgeCentreZ; the distance beyond
    // the radius is positive only for face points outside the circle.
    const double d = std::hypot(0.1 * i - 5.0, double{kRidge[static_cast<std::size_t>(i)]} - testing::RidgeCentreZ());
    out = std::max(out, d - testing::kRidgeRadius);
  }
  const DisplayUnits mm = viewer::UnitsFor(0);
  TProcessingCalculateModel model(Work(mm));
  const std::optional<std::string> linearity = model.Calculate(CalculatePage::Linearity);
  ASSERT_TRUE(linearity.has_value());
  // The model's text is compared with the shared formatter's text for the traced values, so any
  // rounding happens the same way on both sides.
  EXPECT_EQ(*linearity, LinearityOutputText(down, 0, down, mm));

  const std::optional<std::string> circularity = model.Calculate(CalculatePage::Circularity);
  ASSERT_TRUE(circularity.has_value());
  // The fitted circle matches the arc to far below the 6 characters shown.
  EXPECT_EQ(*circularity, CircularityOutputText(out, 0, out, mm));
  // Neither linearity nor circularity adds points, unlike area with triangle points.
  EXPECT_FALSE(model.PointsAdded());
}

// With only one line marked, the area page has no second line, and linearity and circularity have
// no curve, circle or second line. Every page returns no output.
TEST(ProcessingRules, CalculateWithoutTheObjectsGivesNoOutput) {
  MarkedProfile marked(MakeProfile(kRidge, 0.1f));
  marked.Object(ObjectKind::Line, testing::kRiseFirst, testing::kRiseLast);
  TProcessingCalculateModel model(marked.Work());
  for (CalculatePage page : {CalculatePage::Area, CalculatePage::Linearity, CalculatePage::Circularity}) {
    SCOPED_TRACE(static_cast<int>(page));
    EXPECT_EQ(model.Calculate(page), std::nullopt);
  }
}

// A 10 x 10 map, 0.1 mm steps, heights column + 10 line.
std::unique_ptr<viewer::TZHolder> MakeMap() {
  // Heights are column + 10 × line, so the height at a cell shows which cell was read.
  auto holder = std::make_unique<viewer::TZHolder>();
  viewer::THolderArrays& own = holder->Own();
  for (int i = 0; i < 10; ++i) {
    own.X.push_back(0.1f * static_cast<float>(i));
    own.Y.push_back(0.1f * static_cast<float>(i));
  }
  for (int line = 0; line < 10; ++line) {
    for (int column = 0; column < 10; ++column) own.Z.push_back(static_cast<float>(column + 10 * line));
  }
  // Each of the 100 cells gets the same Snr and Total values.
  own.Snr.assign(100, 50);
  own.Total.assign(100, 1000);
  holder->PointsX = 10;
  holder->PointsY = 10;
  holder->StepX = 0.1f;
  holder->StepY = 0.1f;
  return holder;
}

TEST(ProcessingRules, SphereCentreTellsAsksOrPlaces) {
  using Code = viewer::CentresCode;
  struct Case {
    const char* name;
    viewer::TCircleCentres centres;
    bool answer;
    bool placed;
    std::size_t asked, told;
  };
  // Enough places the point without asking. Few asks once and places it only on Yes. None tells
  // once and places nothing. A centre at X = 5.0 lies past the last column (0.9) and is told, not
  // placed.
  const Case cases[] = {
      {"enough circles", {0.42, 0.31, Code::Enough}, true, true, 0, 0},
      {"few circles, Yes", {0.42, 0.31, Code::Few}, true, true, 1, 0},
      {"few circles, No", {0.42, 0.31, Code::Few}, false, false, 1, 0},
      {"no circles along one direction", {0.42, 0.31, Code::None}, true, false, 0, 1},
      {"beyond the map", {5.0, 0.31, Code::Enough}, true, false, 0, 1},
  };
  const std::unique_ptr<viewer::TZHolder> map = MakeMap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TPointExList areaPoints;
    testing::ScriptedDialogs dialogs;
    dialogs.warningAnswer = c.answer;
    // The callback is handed to GetSphereCentre, which decides from the centres' code whether to
    // ask or tell through the scripted dialogs.
    const bool placed = GetSphereCentre(
        [&](bool confirmed) { return viewer::AddSphereCentre(areaPoints, *map, c.centres, confirmed); }, dialogs);
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(areaPoints.Count(), c.placed ? 1u : 0u);
    EXPECT_EQ(static_cast<std::size_t>(dialogs.warnings.size()), c.asked);
    EXPECT_EQ(static_cast<std::size_t>(dialogs.informations.size()), c.told);
    if (c.asked > 0) {
      EXPECT_EQ(dialogs.warnings[0].toStdString(),
                "There is not enough statistic data for accurate calculation of sphere center.\n"
                "Please add additional circle objects to Processing.\nDo you want to continue?");
    }
    if (c.placed) {
      // The cell nearest the centre gives the height; the point keeps the
      // centre's own X and Y.
      const viewer::TPointEx& point = areaPoints.Items()[0];
      EXPECT_EQ(point.Index, 4);
      EXPECT_EQ(point.Line, 3);
      EXPECT_FLOAT_EQ(point.X, 0.42f);
      EXPECT_FLOAT_EQ(point.Y, 0.31f);
      EXPECT_FLOAT_EQ(point.Z, 34.0f);
    }
  }
  // A separate run with the None code checks the exact information text, which the table above
  // only counts.
  viewer::TPointExList areaPoints;
  testing::ScriptedDialogs dialogs;
  GetSphereCentre([&](bool confirmed) { return viewer::AddSphereCentre(areaPoints, *map, {0, 0, Code::None}, confirmed); },
                  dialogs);
  ASSERT_EQ(dialogs.informations.size(), 1);
  EXPECT_EQ(dialogs.informations[0].toStdString(), "There is not enough statistic data to complete this operation.");
}

}  // namespace
}  // namespace viewer_ui
