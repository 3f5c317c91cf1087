// The rules under "Object Properties" and "Point Properties": which mark is
// chosen, what Apply changes, and the names it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mark_dialog_fixture.h"
#include "viewer_ui/properties_rules.h"

namespace viewer_ui {
namespace {

using testing::MakeProfile;
using testing::MarkedProfile;
using viewer::ObjectKind;

// A parabola, so that a circle fits any five points of it.
std::vector<float> Parabola(int n) {
  std::vector<float> z;
  for (int i = 0; i < n; ++i) z.push_back(0.05f * static_cast<float>((i - 6) * (i - 6)));
  return z;
}

// Line "A" (0..3), circle "B" (3..9), roughness "C" (0..11), curve "D" (8..11).
struct FourKinds : ::testing::Test {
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
  const Case cases[] = {
      {0, 0, "A", true}, {1, 1, "B", false}, {2, 2, "C", true}, {3, 3, "D", false},
      // A place outside the list chooses the first object.
      {-1, 0, "A", true}, {4, 0, "A", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const TObjectPropertiesModel model(marked.Work(), c.given);
    EXPECT_EQ(model.ObjectNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(model.Chosen(), c.chosen);
    EXPECT_EQ(model.Name(), c.name);
    EXPECT_EQ(model.ExtensionShown(), c.extension);
    EXPECT_EQ(model.Extension(), 100);
  }
}

TEST_F(FourKinds, ApplyRenamesSetsTheExtensionTellsTheListAndFillsAgain) {
  viewer::ObjectKinds told = 0;
  marked.marks.Objects().OnChange = [&](viewer::ObjectKinds kinds) { told |= kinds; };
  TObjectPropertiesModel model(marked.Work(), 2);
  model.SetName("Rough");
  model.SetExtension(250);
  const DialogOutcome outcome = model.Apply();
  EXPECT_EQ(outcome.What, DialogOutcome::Kind::Done);
  const auto& roughness = static_cast<const viewer::TProfileLineObject&>(marked.marks.Objects().At(2));
  EXPECT_EQ(roughness.Name, "Rough");
  EXPECT_EQ(roughness.Extension, 250);
  EXPECT_EQ(told, viewer::kAllKinds);
  // The list shows the new name and keeps the object chosen.
  EXPECT_EQ(model.ObjectNames(), (std::vector<std::string>{"A", "B", "Rough", "D"}));
  EXPECT_EQ(model.Chosen(), 2);
  EXPECT_EQ(model.Name(), "Rough");
  EXPECT_EQ(model.Extension(), 250);

  // Choosing another object shows its own values; a circle has no extension
  // to set.
  model.SetChosen(1);
  EXPECT_EQ(model.Name(), "B");
  EXPECT_FALSE(model.ExtensionShown());
  model.SetName("Cap");
  EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Done);
  EXPECT_EQ(marked.marks.Objects().At(1).Name, "Cap");
}

TEST_F(FourKinds, ARefusedNameChangesNothing) {
  TObjectPropertiesModel model(marked.Work(), 0);
  model.SetExtension(400);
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
  const int cases[][2] = {{100, 100}, {110, 110}, {105, 110}, {104, 100}, {50, 100}, {1000, 1000}, {1234, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    model.SetExtension(c[0]);
    EXPECT_EQ(model.Extension(), c[1]);
  }
}

TEST(ObjectProperties, WithoutObjectsNothingIsChosenAndApplyDoesNothing) {
  MarkedProfile marked(MakeProfile(Parabola(6)));
  TObjectPropertiesModel model(marked.Work(), 0);
  EXPECT_TRUE(model.ObjectNames().empty());
  EXPECT_EQ(model.Chosen(), -1);
  EXPECT_FALSE(model.ExtensionShown());
  model.SetName("X");
  EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Incomplete);
}

TEST(PointProperties, ApplyRenamesTheChosenPointAndALongNameOutlivesARenaming) {
  MarkedProfile marked(MakeProfile(Parabola(8)));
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
  std::vector<std::string> names;
  for (const viewer::TPointEx& point : marked.marks.Points().Items()) names.push_back(point.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "Top"}));
}

TEST(PointProperties, RefusedNamesAndAnEmptyListChangeNothing) {
  MarkedProfile marked(MakeProfile(Parabola(8)));
  marked.Point(4);
  TPointPropertiesModel model(marked.Work(), 7);  // outside: the first point
  EXPECT_EQ(model.Chosen(), 0);
  model.SetName("TooLong");
  EXPECT_EQ(model.Apply().What, DialogOutcome::Kind::Refused);
  EXPECT_EQ(marked.marks.Points().Items()[0].Name, "a");

  MarkedProfile empty(MakeProfile(Parabola(8)));
  TPointPropertiesModel none(empty.Work(), 0);
  EXPECT_EQ(none.Chosen(), -1);
  none.SetName("x");
  EXPECT_EQ(none.Apply().What, DialogOutcome::Kind::Incomplete);
}

}  // namespace
}  // namespace viewer_ui
