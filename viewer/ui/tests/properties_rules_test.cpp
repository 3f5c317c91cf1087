// The rules under "Object Properties" and "Point Properties": which mark is
// chosen, what Apply changes, and the names it refuses.
#include "viewer_ui/properties_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "mark_dialog_fixture.h"

namespace viewer_ui {
namespace {

using testing::MakeProfile;
using testing::MarkedProfile;
using viewer::ObjectKind;

// A parabola, so that a circle fits any five points of it.
std::vector<float> Parabola(int n) {
  // For n = 12 the heights fall from 0.05 × 36 = 1.8 at i = 0 to 0 at i = 6 and rise again to 0.05
  // × 25 = 1.25 at i = 11.
  std::vector<float> z;
  for (int i = 0; i < n; ++i) z.push_back(0.05f * static_cast<float>((i - 6) * (i - 6)));
  return z;
}

// Line "A" (0..3), circle "B" (3..9), roughness "C" (0..11), curve "D" (8..11).
struct FourKinds : ::testing::Test {
  // The objects are marked in this order, and the tests expect their names to run A to D in the
  // same order, so object i is the i-th call below.
  FourKinds() : marked(MakeProfile(Parabola(12))) {
    marked.Object(ObjectKind::Line, 0, 3);
    marked.Object(ObjectKind::Circle, 3, 9);
    marked.Object(ObjectKind::Roughness, 0, 11);
    marked.Object(ObjectKind::Curve, 8, 11);
  }
  MarkedProfile marked;
};

TEST_F(FourKinds, ObjectPropertiesChoosesTheGivenObjectAndShowsTheExtensionOfLinesOnly) {
  struct Case {
    int given;
    int chosen;
    const char* name;
    bool extension;
  };
  // Each case gives the place handed to the model, the object it must choose, that object's name
  // and whether its extension is shown.
  const Case cases[] = {
      {0, 0, "A", true},
      {1, 1, "B", false},
      {2, 2, "C", true},
      {3, 3, "D", false},
      // A place outside the list chooses the first object.
      {-1, 0, "A", true},
      {4, 0, "A", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // A fresh model for each case, built from the same unchanged work, so no case sees what
    // another chose.
    const TObjectPropertiesModel model(marked.Work(), c.given);
    EXPECT_EQ(model.ObjectNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(model.Chosen(), c.chosen);
    EXPECT_EQ(model.Name(), c.name);
    EXPECT_EQ(model.ExtensionShown(), c.extension);
    // The extension reads 100 for every object, even where it is not shown.
    EXPECT_EQ(model.Extension(), 100);
  }
}

TEST_F(FourKinds, ApplyRenamesSetsTheExtensionTellsTheListAndFillsAgain) {
  viewer::ObjectKinds told = 0;
  // The handler ORs every reported kind into `told`, so several notifications during one Apply add
  // up; one Apply must report all kinds.
  marked.marks.Objects().OnChange = [&](viewer::ObjectKinds kinds) { told |= kinds; };
  TObjectPropertiesModel model(marked.Work(), 2);
  model.SetName("Rough");
  model.SetExtension(250);
  const DialogOutcome outcome = model.Apply();
  EXPECT_EQ(outcome.What, DialogOutcome::Kind::Done);
  // Object 2 is the roughness object "C", whose extension the model shows, so it is read through
  // the line object's fields to check the extension.
  const auto& roughness = static_cast<const viewer::TProfileLineObject&>(marked.marks.Objects().At(2));
  EXPECT_EQ(roughness.Name, "Rough");
  EXPECT_EQ(roughness.Extension, 250);
  EXPECT_EQ(told, viewer::kAllKinds);
  // The list shows the new name and keeps the object chosen.
  EXPECT_EQ(model.ObjectNames(), (std::vector<std::string>{"A", "B", "Rough", "D"}));
  // After Apply, the list is filled again, but the choice stays on index 2 and does not fall back
  // to the first object.
  EXPECT_EQ(model.Chosen(), 2);
  EXPECT_EQ(model.Name(), "Rough");
  EXPECT_EQ(model.Extension(), 250);

  // Choosing another object shows its own values; a circle has no extension
  // to set.
  model.SetChosen(1);
  // SetChosen reloads the name and extension fields from the newly chosen object, so "Rough" and
  // 250 are no longer shown.
  EXPECT_EQ(model.Name(), "B");
  EXPECT_FALSE(model.ExtensionShown());
  model.SetName("Cap");
  EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Done);
  EXPECT_EQ(marked.marks.Objects().At(1).Name, "Cap");
}

TEST_F(FourKinds, ARefusedNameChangesNothing) {
  TObjectPropertiesModel model(marked.Work(), 0);
  // The extension is changed before the names are tried, to show that a refused Apply also drops
  // the extension change, not only the name.
  model.SetExtension(400);
  // The model keeps the extension of 400 across all three tries; each try must be refused with a
  // message, and object 0 must keep "A" and its extension of 100.
  for (const char* name : {"", "   ", "Seven77"}) {
    SCOPED_TRACE(name);
    model.SetName(name);
    const DialogOutcome outcome = model.Apply();
    EXPECT_EQ(outcome.What, DialogOutcome::Kind::Refused);
    EXPECT_FALSE(outcome.Message.empty());
    EXPECT_EQ(marked.marks.Objects().At(0).Name, "A");
    EXPECT_EQ(static_cast<const viewer::TProfileLineObject&>(marked.marks.Objects().At(0)).Extension, 100);
  }
}

TEST(ObjectProperties, ExtensionStaysOnItsStepsWithinItsRange) {
  MarkedProfile marked(MakeProfile(Parabola(6)));
  marked.Object(ObjectKind::Line, 0, 5);
  TObjectPropertiesModel model(marked.Work(), 0);
  // Each pair is the value set and the value read back: steps of 10 within 100 to 1000, so 105
  // rounds up to 110, 104 down to 100, 50 is raised to 100 and 1234 is cut to 1000.
  const int cases[][2] = {{100, 100}, {110, 110}, {105, 110}, {104, 100}, {50, 100}, {1000, 1000}, {1234, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    model.SetExtension(c[0]);
    EXPECT_EQ(model.Extension(), c[1]);
  }
}

// A profile with no marked objects, so the model has nothing to choose from.
TEST(ObjectProperties, WithoutObjectsNothingIsChosenAndApplyDoesNothing) {
  MarkedProfile marked(MakeProfile(Parabola(6)));
  TObjectPropertiesModel model(marked.Work(), 0);
  EXPECT_TRUE(model.ObjectNames().empty());
  EXPECT_EQ(model.Chosen(), -1);
  EXPECT_FALSE(model.ExtensionShown());
  model.SetName("X");
  // With nothing chosen, Apply reports Incomplete rather than Refused, even though a name was
  // typed.
  EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Incomplete);
}

TEST(PointProperties, ApplyRenamesTheChosenPointAndALongNameOutlivesARenaming) {
  MarkedProfile marked(MakeProfile(Parabola(8)));
  // Three points on samples 1, 3 and 5, named "a", "b", "c" in marking order.
  for (int index : {1, 3, 5}) marked.Point(index);
  TPointPropertiesModel model(marked.Work(), 2);
  EXPECT_EQ(model.PointNames(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(model.Chosen(), 2);
  EXPECT_EQ(model.Name(), "c");
  model.SetName("Top");
  EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Done);
  EXPECT_EQ(model.PointNames(), (std::vector<std::string>{"a", "b", "Top"}));
  EXPECT_EQ(model.Name(), "Top");

  // Deleting "a" gives the letters anew; the operator's name stays.
  marked.marks.DeletePoint(0);
  // The names are read straight from the marks, not from the model, which is not filled again
  // after the deletion.
  std::vector<std::string> names;
  for (const viewer::TPointEx& point : marked.marks.Points().Items()) names.push_back(point.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "Top"}));
}

TEST(PointProperties, RefusedNamesAndAnEmptyListChangeNothing) {
  MarkedProfile marked(MakeProfile(Parabola(8)));
  marked.Point(4);
  // One point only, so place 7 is out of range and the model falls back to place 0.
  TPointPropertiesModel model(marked.Work(), 7);  // outside: the first point
  EXPECT_EQ(model.Chosen(), 0);
  model.SetName("TooLong");
  EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Refused);
  // "TooLong" is refused and the point keeps its given letter.
  EXPECT_EQ(marked.marks.Points().Items()[0].Name, "a");

  MarkedProfile empty(MakeProfile(Parabola(8)));
  // A profile with no points: Chosen is -1, and Apply reports Incomplete.
  TPointPropertiesModel none(empty.Work(), 0);
  EXPECT_EQ(none.Chosen(), -1);
  none.SetName("x");
  EXPECT_EQ(none.Apply().What, DialogOutcome::Kind::Incomplete);
}

// A 6 mm profile, 5 µm apart: a 2 mm wave of 10 µm (waviness) under a
// 50 µm wave of 1 µm (roughness), one roughness object over all of it.
struct WavyProfile : ::testing::Test {
  static std::vector<float> Heights() {
    std::vector<float> z;
    // 1201 samples, 0 to 1200 inclusive, 0.005 mm apart, so x runs from 0 to 6 mm.
    for (int i = 0; i <= 1200; ++i) {
      const double x = 0.005 * i;
      z.push_back(static_cast<float>(0.01 * std::sin(2 * std::numbers::pi * x / 2.0) +
                                     0.001 * std::sin(2 * std::numbers::pi * x / 0.05)));
    }
    return z;
  }
  // The second argument of MakeProfile gives the 0.005 mm sample spacing; the roughness object
  // spans samples 0 to 1200, the whole profile.
  WavyProfile() : marked(MakeProfile(Heights(), 0.005f)) { marked.Object(ObjectKind::Roughness, 0, 1200); }
  const viewer::TProfileRoughnessObject& Roughness() const {
    return static_cast<const viewer::TProfileRoughnessObject&>(marked.marks.Objects().At(0));
  }
  MarkedProfile marked;
};

TEST_F(WavyProfile, TheCutOffChosenRefiltersTheStandardFigures) {
  // Choice indices follow this list: 0 is 0.08 mm, 4 is 8 mm and 5 is no filtering.
  EXPECT_EQ(CutoffChoices(), (std::vector<std::string>{"0.08 mm", "0.25 mm", "0.8 mm", "2.5 mm", "8 mm", "none"}));
  ASSERT_TRUE(Roughness().Iso.Values);
  // Before any Apply, the figures were filtered at 0.8 mm.
  EXPECT_EQ(Roughness().Iso.Values->CutoffMm, std::optional<double>(0.8));
  // Ra of a pure sine of amplitude A is 2A/π, here 2 × 0.001 / π ≈ 0.000637 mm.
  const double sineRaMm = 0.001 * 2 / std::numbers::pi;
  struct Case {
    const char* name;
    int choice;
    std::optional<double> cutoffMm;  // what the figures were filtered with
    bool note;
    double raMm;
    double toleranceMm;
  };
  // The unfiltered cases expect Ra ≈ 0.0065 mm because the 0.01 mm waviness alone gives 2 × 0.01 /
  // π ≈ 0.0064 mm; the tolerance of 0.002 mm leaves room for the roughness on top.
  const Case cases[] = {
      // The short wave passes whole; about 1 % of the long one leaks in.
      {"the roughness alone", 1, 0.25, false, sineRaMm, 0.05 * sineRaMm},
      // 6 mm less a cut-off at the ends leaves no 8 mm sampling length.
      {"too long for the range: unfiltered, said why", 4, std::nullopt, true, 0.0065, 0.002},
      {"unfiltered: the waviness counts", 5, std::nullopt, false, 0.0065, 0.002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a fresh model on the same work, so it starts from whatever cut-off the
    // previous case stored.
    TObjectPropertiesModel model(marked.Work(), 0);
    EXPECT_TRUE(model.CutoffShown());
    model.SetCutoff(c.choice);
    EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Done);
    EXPECT_EQ(model.Cutoff(), c.choice);
    const viewer::TRoughnessResult& iso = Roughness().Iso;
    // When the figures are missing, the refusal text is printed with the failure.
    ASSERT_TRUE(iso.Values) << iso.Refusal;
    EXPECT_EQ(iso.Values->CutoffMm, c.cutoffMm);
    // Only the too-long 8 mm case must carry a note explaining why the figures are unfiltered.
    EXPECT_EQ(iso.Values->Note.empty(), !c.note);
    EXPECT_NEAR(iso.Values->Ra, c.raMm, c.toleranceMm);
  }
}

TEST_F(WavyProfile, TheCutOffIsSetOnlyOnTheObjectsOwnProfile) {
  TProfileWork work = marked.Work();
  // Showing the Compare series means the object's own profile is not the one shown.
  work.Series = viewer::ProfileSeries::Compare;
  TObjectPropertiesModel model(work, 0);
  model.SetName("R");
  model.SetCutoff(0);
  const DialogOutcome outcome = model.Apply();
  EXPECT_EQ(outcome.What, DialogOutcome::Kind::Refused);
  // The whole Apply is refused, so the rename to "R" is dropped along with the cut-off.
  EXPECT_EQ(outcome.Message, "The cut-off of A can change only while its own profile is shown.");
  EXPECT_EQ(Roughness().Name, "A");
  EXPECT_EQ(Roughness().IsoCutoffMm, std::optional<double>(0.8));
  // Renaming alone does not need the profile.
  model.SetCutoff(CutoffChoice(0.8));
  EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Done);
  EXPECT_EQ(Roughness().Name, "R");
}

TEST(ObjectProperties, CutoffChoicesFindTheirPlace) {
  struct Case {
    std::optional<double> cutoffMm;
    int choice;
  };
  // 0.3 mm is not one of the offered values, so it maps to index 2, the 0.8 mm default; no cut-off
  // maps to 5, "none".
  const Case cases[] = {{0.08, 0}, {0.8, 2}, {8.0, 4}, {std::nullopt, 5}, {0.3, 2} /* not offered: the default */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    EXPECT_EQ(CutoffChoice(c.cutoffMm), c.choice);
  }
}

}  // namespace
}  // namespace viewer_ui
