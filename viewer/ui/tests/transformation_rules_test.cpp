// The rules under the "Transformation" dialog: the lists and their first
// choices, moves and rotations by the chosen entries, and one undo copy per
// showing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "jobfile/job.h"
#include "viewer/z_holder.h"
#include "viewer_ui/transformation_rules.h"

namespace viewer_ui {
namespace {

// Five points along X, 1 mm apart, heights 0, 0.1, ... 0.4.
viewer::TProfile MakeRamp() {
  // A five-point X profile with Y all 0 and length 4, built along X; Rebuild runs only after the
  // holder has moved into the profile.
  auto holder = std::make_unique<viewer::TZHolder>();
  viewer::THolderArrays& own = holder->Own();
  own.X = {0, 1, 2, 3, 4};
  own.Y.assign(5, 0.0f);
  own.Z = {0, 0.1f, 0.2f, 0.3f, 0.4f};
  holder->PointsX = 5;
  holder->PointsY = 1;
  holder->LengthX = 4;
  viewer::TProfile profile(std::move(holder), viewer::kAlongX);
  profile.Rebuild();
  return profile;
}

std::vector<float> Abscissae(const viewer::TProfile& profile) { return profile.Abscissae(); }
// Only the first Points() heights count as the profile.
std::vector<float> Heights(const viewer::TProfile& profile) {
  const auto& z = profile.Holder().Z();
  return std::vector<float>(z.begin(), z.begin() + profile.Points());
}

// Move lists hold the points plus a trailing Home, rotate lists only the points, and line lists
// end in Base. A starts on entry 0 and B on entry 1, or on entry 0 when the list holds only Home
// or Base. The rotate point is -1 when there are no points, and the method starts at 0.
TEST(TransformationRules, ListsEndInHomeAndBaseAndStartOnTheirOwnPlace) {
  struct Case {
    const char* name;
    std::size_t points;
    std::size_t lines;
    int moveA, moveB, rotatePoint, lineA, lineB;
  };
  const Case cases[] = {
      {"nothing placed yet", 0, 0, 0, 0, -1, 0, 0},
      {"one point, one line", 1, 1, 0, 1, 0, 0, 1},
      {"three points, two lines", 3, 2, 0, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TProfile profile = MakeRamp();
    TransformChoices choices;
    // Only the names matter here; the coordinates are all zero.
    for (std::size_t i = 0; i < c.points; ++i) choices.Points.push_back({std::string(1, static_cast<char>('a' + i)), 0, 0, 0});
    for (std::size_t i = 0; i < c.lines; ++i) choices.Lines.push_back({"L" + std::to_string(i + 1), 0});
    const TTransformationModel model(profile, choices);
    EXPECT_EQ(model.MovePointNames().size(), c.points + 1);
    EXPECT_EQ(model.MovePointNames().back(), "Home");
    EXPECT_EQ(model.RotatePointNames().size(), c.points);
    EXPECT_EQ(model.LineNames().back(), "Base");
    EXPECT_EQ(model.MovePointA(), c.moveA);
    EXPECT_EQ(model.MovePointB(), c.moveB);
    EXPECT_EQ(model.RotatePoint(), c.rotatePoint);
    EXPECT_EQ(model.LineA(), c.lineA);
    EXPECT_EQ(model.LineB(), c.lineB);
    EXPECT_EQ(model.Method(), 0);
  }
}

TEST(TransformationRules, MoveLandsBOnAByMethod) {
  // "Home" (index 1) as A and the point at 2.5, 0.1 as B.
  struct Case {
    const char* name;
    int method;
    float shiftX;
    float shiftZ;
  };
  const Case cases[] = {
      {"X and Z", 0, -2.5f, -0.1f},
      {"X only", 1, -2.5f, 0},
      {"Z only", 2, 0, -0.1f},
  };
  // Home sits at the origin here, so B at (2.5, 0.1) lands on it by shifting -2.5 in X and -0.1 in
  // Z; method 1 keeps Z and method 2 keeps X. Under method 0, point 3 goes from (3, 0.3) to (0.5,
  // 0.2).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TProfile profile = MakeRamp();
    TTransformationModel model(profile, {{{"p", 2, 2.5, 0.1}}, {}});
    model.SetMovePointA(1);
    model.SetMovePointB(0);
    model.SetMethod(c.method);
    ASSERT_EQ(model.Accept(TransformPage::Move), TTransformationModel::OkResult::Changed);
    const std::vector<float> x = Abscissae(profile);
    const std::vector<float> z = Heights(profile);
    for (std::size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(x[i], static_cast<float>(i) + c.shiftX, 1e-6);
      EXPECT_NEAR(z[i], 0.1f * static_cast<float>(i) + c.shiftZ, 1e-6);
    }
  }
}

TEST(TransformationRules, RotateTurnsLineAOntoBase) {
  // A line of slope 1 against "Base" turns the profile by -45 degrees about
  // the point at (1, 1): the point (2, 2) on that line comes to (1 + √2, 1).
  auto holder = std::make_unique<viewer::TZHolder>();
  viewer::THolderArrays& own = holder->Own();
  own.X = {0, 1, 2};
  own.Y.assign(3, 0.0f);
  own.Z = {0, 1, 2};
  holder->PointsX = 3;
  holder->PointsY = 1;
  holder->LengthX = 2;
  viewer::TProfile profile(std::move(holder), viewer::kAlongX);
  profile.Rebuild();
  // With one line listed, LineA defaults to it and LineB to Base, so OK rotates without any
  // setter.
  TTransformationModel model(profile, {{{"p", 1, 1, 1}}, {{"line", 1.0}}});
  EXPECT_EQ(model.LineA(), 0);
  EXPECT_EQ(model.LineB(), 1);  // "Base"
  ASSERT_EQ(model.Accept(TransformPage::Rotate), TTransformationModel::OkResult::Changed);
  EXPECT_NEAR(profile.Abscissae()[2], 1 + std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(profile.Holder().Z()[2], 1, 1e-5);
  // The point (0, 0) on the far side of the pivot comes to (1 - √2, 1); both ends land at height
  // 1, on Base.
  EXPECT_NEAR(profile.Abscissae()[0], 1 - std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(profile.Holder().Z()[0], 1, 1e-5);
}

TEST(TransformationRules, MissingOrEmptyChoicesChangeNothing) {
  struct Case {
    const char* name;
    TransformChoices choices;
    TransformPage page;
    TTransformationModel::OkResult result;
  };
  // Home onto Home and Base onto Base leave the profile as it is, and rotating with no point is
  // refused. None of them takes an undo copy or moves the abscissae.
  const Case cases[] = {
      {"move, Home onto Home", {}, TransformPage::Move, TTransformationModel::OkResult::Unchanged},
      {"rotate without a point", {{}, {{"line", 1.0}}}, TransformPage::Rotate,
       TTransformationModel::OkResult::Refused},
      {"rotate, Base onto Base", {{{"p", 1, 1, 0.1}}, {}}, TransformPage::Rotate,
       TTransformationModel::OkResult::Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TProfile profile = MakeRamp();
    TTransformationModel model(profile, c.choices);
    EXPECT_EQ(model.Accept(c.page), c.result);
    EXPECT_FALSE(model.UndoOffered());
    EXPECT_FALSE(profile.Holder().HasUndo());
    EXPECT_EQ(Abscissae(profile), (std::vector<float>{0, 1, 2, 3, 4}));
  }
}

// Each block is one showing: the model lives only inside it.
TEST(TransformationRules, OneUndoTakesBackAWholeShowing) {
  viewer::TProfile profile = MakeRamp();
  const TransformChoices choices{{{"p", 2, 2, 0.2}}, {}};
  {
    TTransformationModel showing(profile, choices);
    showing.SetMovePointA(1);  // Home
    showing.SetMovePointB(0);
    ASSERT_EQ(showing.Accept(TransformPage::Move), TTransformationModel::OkResult::Changed);
    EXPECT_TRUE(showing.UndoOffered());
    // A second OK in the same showing moves again but keeps the first copy.
    ASSERT_EQ(showing.Accept(TransformPage::Move), TTransformationModel::OkResult::Changed);
  }
  // Two moves by -2 each take X[0] from 0 to -4, and the single undo returns all the way to 0..4.
  EXPECT_FLOAT_EQ(Abscissae(profile)[0], -4);
  ASSERT_TRUE(profile.UndoProfile());
  EXPECT_EQ(Abscissae(profile), (std::vector<float>{0, 1, 2, 3, 4}));

  // A new showing stores a copy of its own: its undo returns to its start.
  {
    TTransformationModel first(profile, choices);
    first.SetMovePointA(1);
    first.SetMovePointB(0);
    first.Accept(TransformPage::Move);
  }
  {
    TTransformationModel second(profile, choices);
    second.SetMovePointA(1);
    second.SetMovePointB(0);
    second.Accept(TransformPage::Move);
  }
  // The first showing takes X[0] from 0 to -2 and the second from -2 to -4; undo restores -2,
  // where the second showing began.
  ASSERT_TRUE(profile.UndoProfile());
  EXPECT_FLOAT_EQ(Abscissae(profile)[0], -2);
}

}  // namespace
}  // namespace viewer_ui
