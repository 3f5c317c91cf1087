// The rules under the "Profile" dialog: what each page offers on showing,
// the angle field, and which cut OK asks of the map or why it asks none.
#include <gtest/gtest.h>

#include <vector>

#include "jobfile/job.h"
#include "viewer/area_points.h"
#include "viewer/z_holder.h"
#include "viewer_ui/profile_dialog_rules.h"

namespace viewer_ui {
namespace {

// 6 x 4 points, 0.5 mm along X and 0.25 mm along Y; z = column + 10 line,
// so every cut tells by its heights where it ran.
void FillMap(viewer::TZHolder& map) {
  // Z is stored line by line, so cell (column, line) sits at index line × 6 + column. LengthX and
  // WidthY match the last X and Y.
  viewer::THolderArrays& own = map.Own();
  for (int column = 0; column < 6; ++column) own.X.push_back(0.5f * static_cast<float>(column));
  for (int line = 0; line < 4; ++line) own.Y.push_back(0.25f * static_cast<float>(line));
  for (int line = 0; line < 4; ++line) {
    for (int column = 0; column < 6; ++column) own.Z.push_back(static_cast<float>(column + 10 * line));
  }
  map.PointsX = 6;
  map.PointsY = 4;
  map.LengthX = 2.5f;
  map.WidthY = 0.75f;
  map.ScanTableKind = jobfile::kKindTwoAxes;
  // Build comes after the arrays are filled; a test that edits Z must call it again.
  map.Build(viewer::kAlongX);
}

std::vector<viewer::TPointEx> PointsAt(const viewer::TZHolder& map, const std::vector<GridCell>& cells) {
  viewer::TPointExList list;
  for (const GridCell& cell : cells) viewer::AddPointAtCell(list, map, cell.Line, cell.Column);
  return list.Items();
}

// Copies only the first Points heights of the cut's holder, the samples the profile really has.
std::vector<float> Heights(const viewer::TProfileCut& cut) {
  const viewer::TZHolder& holder = cut.Profile.Holder();
  return std::vector<float>(holder.Z().begin(), holder.Z().begin() + holder.Points);
}

class ProfileDialogRules : public ::testing::Test {
 protected:
  // The map is rebuilt for each test, so the bad cell set in one test cannot reach another.
  void SetUp() override { FillMap(map_); }
  viewer::TZHolder map_;
};

TEST_F(ProfileDialogRules, ShowingTakesTheCursorAndThePoints) {
  struct Case {
    const char* name;
    std::uint8_t units;
    GridCell cursor;
    int line;
    int column;
    const char* yText;
    const char* xText;
  };
  const Case cases[] = {
      {"origin, mm", jobfile::kUnitsMillimetres, {0, 0}, 1, 1, "0 mm", "0 mm"},
      {"far corner, mm", jobfile::kUnitsMillimetres, {5, 3}, 4, 6, "0.75 mm", "2.5 mm"},
      {"µm", jobfile::kUnitsMicrometres, {3, 2}, 3, 4, "500 µm", "1500 µm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TProfileDialogModel model(map_, UnitsFor(c.units), c.cursor, {});
    EXPECT_EQ(model.LineMax(), 4);
    EXPECT_EQ(model.ColumnMax(), 6);
    EXPECT_EQ(model.Line(), c.line);
    EXPECT_EQ(model.Column(), c.column);
    EXPECT_EQ(model.LineYText(), c.yText);
    EXPECT_EQ(model.ColumnXText(), c.xText);
  }
}

TEST_F(ProfileDialogRules, RangesHoldTheFieldsOnTheMap) {
  TProfileDialogModel model(map_, UnitsFor(0), {0, 0}, {});
  struct Case {
    int asked;
    int line;
    int column;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{-3, 1, 1}, Case{4, 4, 4}, Case{5, 4, 5}, Case{99, 4, 6}}) {
    SCOPED_TRACE(c.asked);
    model.SetLine(c.asked);
    model.SetColumn(c.asked);
    EXPECT_EQ(model.Line(), c.line);
    EXPECT_EQ(model.Column(), c.column);
  }
}

TEST_F(ProfileDialogRules, XAndYPagesCutAtTheFieldLessOne) {
  TProfileDialogModel model(map_, UnitsFor(0), {0, 0}, {});
  model.SetLine(3);
  model.SetColumn(5);
  ProfileOkOutcome along = model.Accept(ProfilePage::AlongX);
  ASSERT_EQ(along.What, ProfileOkOutcome::Kind::Cut);
  ASSERT_TRUE(along.Result.Cut.has_value());
  EXPECT_EQ(Heights(*along.Result.Cut), (std::vector<float>{20, 21, 22, 23, 24, 25}));
  ProfileOkOutcome down = model.Accept(ProfilePage::AlongY);
  ASSERT_TRUE(down.Result.Cut.has_value());
  EXPECT_EQ(Heights(*down.Result.Cut), (std::vector<float>{4, 14, 24, 34}));
}

// Choosing an orientation overwrites any typed angle: vertical 90, diagonal 45, horizontal 0.
// Typing 17 first shows the overwrite, and only diagonal enables the field.
TEST_F(ProfileDialogRules, OrientationSetsTheAngleAndItsField) {
  TProfileDialogModel model(map_, UnitsFor(0), {0, 0}, {});
  EXPECT_EQ(model.Orientation(), ProfileOrientation::Horizontal);
  EXPECT_FALSE(model.AngleEnabled());
  struct Case {
    ProfileOrientation orientation;
    int angle;
    bool enabled;
  };
  for (const Case& c : {Case{ProfileOrientation::Vertical, 90, false}, Case{ProfileOrientation::Diagonal, 45, true},
                        Case{ProfileOrientation::Horizontal, 0, false}}) {
    SCOPED_TRACE(c.angle);
    model.TypeAngle("17");
    model.SetOrientation(c.orientation);
    EXPECT_EQ(model.Angle(), c.angle);
    EXPECT_EQ(model.AngleText(), std::to_string(c.angle));
    EXPECT_EQ(model.AngleEnabled(), c.enabled);
  }
}

TEST_F(ProfileDialogRules, ANonWholeAngleIsResetAndTheDialogStays) {
  struct Case {
    const char* typed;
    bool accepted;
    int angle;  // the up-down's value after typing
  };
  // Only whole numbers from 0 to 360 are taken, with surrounding spaces allowed. Fractions, text,
  // empty, out of range, negative, exponent and trailing letters all leave the angle at the
  // diagonal's 45.
  const Case cases[] = {
      {"30", true, 30},     {" 120 ", true, 120}, {"0", true, 0},     {"360", true, 360},
      {"22.5", false, 45},  {"abc", false, 45},   {"", false, 45},    {"361", false, 45},
      {"-10", false, 45},   {"1e2", false, 45},   {"30x", false, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TProfileDialogModel model(map_, UnitsFor(0), {0, 0}, PointsAt(map_, {{2, 1}}));
    model.SetOrientation(ProfileOrientation::Diagonal);
    model.TypeAngle(c.typed);
    EXPECT_EQ(model.Angle(), c.angle);
    const ProfileOkOutcome outcome = model.Accept(ProfilePage::ThroughPoint);
    if (c.accepted) {
      EXPECT_EQ(outcome.What, ProfileOkOutcome::Kind::Cut);
      // An accepted angle keeps the text exactly as typed, spaces included.
      EXPECT_EQ(model.AngleText(), c.typed);
    } else {
      EXPECT_EQ(outcome.What, ProfileOkOutcome::Kind::AngleReset);
      EXPECT_EQ(model.AngleText(), "45");
      // The next OK takes the reset value.
      EXPECT_EQ(model.Accept(ProfilePage::ThroughPoint).What, ProfileOkOutcome::Kind::Cut);
    }
  }
}

TEST_F(ProfileDialogRules, ThroughPointCutsByOrientation) {
  TProfileDialogModel model(map_, UnitsFor(0), {0, 0}, PointsAt(map_, {{4, 1}, {2, 2}}));
  EXPECT_EQ(model.PointNames(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(model.ThroughPoint(), 0);
  model.SetThroughPoint(1);
  model.SetOrientation(ProfileOrientation::Horizontal);
  ProfileOkOutcome outcome = model.Accept(ProfilePage::ThroughPoint);
  ASSERT_TRUE(outcome.Result.Cut.has_value());
  EXPECT_EQ(Heights(*outcome.Result.Cut), (std::vector<float>{20, 21, 22, 23, 24, 25}));
  model.SetOrientation(ProfileOrientation::Vertical);
  outcome = model.Accept(ProfilePage::ThroughPoint);
  ASSERT_TRUE(outcome.Result.Cut.has_value());
  EXPECT_EQ(Heights(*outcome.Result.Cut), (std::vector<float>{2, 12, 22, 32}));
  // Diagonal at 0 degrees through b runs along b's line, edge to edge.
  model.SetOrientation(ProfileOrientation::Diagonal);
  model.TypeAngle("0");
  outcome = model.Accept(ProfilePage::ThroughPoint);
  ASSERT_TRUE(outcome.Result.Cut.has_value()) << outcome.Result.Refusal->Message;
  EXPECT_EQ(outcome.Result.Cut->From, (viewer::TGridSpot{0, 2}));
  EXPECT_EQ(outcome.Result.Cut->To, (viewer::TGridSpot{5, 2}));
}

// A value of −2 keeps the defaults; any other value for a sets both the through point and A.
// Missing points, A equal to B, or an empty B (−1) all close without a cut.
TEST_F(ProfileDialogRules, MissingOrRepeatedChoicesCloseWithoutAProfile) {
  struct Case {
    const char* name;
    std::vector<GridCell> points;
    ProfilePage page;
    int a;  // chosen A (or the through point); -2 keeps the default
    int b;
  };
  const Case cases[] = {
      {"through point, no points", {}, ProfilePage::ThroughPoint, -2, -2},
      {"diagonal, no points", {}, ProfilePage::Diagonal, -2, -2},
      {"diagonal, one point", {{1, 1}}, ProfilePage::Diagonal, -2, -2},
      {"diagonal, A and B the same point", {{1, 1}, {4, 2}}, ProfilePage::Diagonal, 1, 1},
      {"diagonal, B left empty", {{1, 1}, {4, 2}}, ProfilePage::Diagonal, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProfileDialogModel model(map_, UnitsFor(0), {0, 0}, PointsAt(map_, c.points));
    if (c.a != -2) {
      model.SetThroughPoint(c.a);
      model.SetPointA(c.a);
    }
    if (c.b != -2) model.SetPointB(c.b);
    const ProfileOkOutcome outcome = model.Accept(c.page);
    EXPECT_EQ(outcome.What, ProfileOkOutcome::Kind::CloseWithoutProfile);
    EXPECT_FALSE(outcome.Result.Cut.has_value());
  }
}

TEST_F(ProfileDialogRules, DiagonalCutsFromAToBWithTheChosenRules) {
  // Two distinct points on one grid point are a choice; the cut refuses it.
  TProfileDialogModel same(map_, UnitsFor(0), {0, 0}, PointsAt(map_, {{3, 1}, {3, 1}}));
  ProfileOkOutcome refused = same.Accept(ProfilePage::Diagonal);
  ASSERT_EQ(refused.What, ProfileOkOutcome::Kind::Cut);
  ASSERT_TRUE(refused.Result.Refusal.has_value());
  EXPECT_FALSE(refused.Result.Refusal->Message.empty());

  // The defaults are A 0, B 1, Auto interpolation and bad-if-any-neighbour on. Auto resolves to Y
  // here, giving 6 samples, one per column 0 to 5.
  TProfileDialogModel model(map_, UnitsFor(0), {0, 0}, PointsAt(map_, {{0, 0}, {5, 1}}));
  EXPECT_EQ(model.PointA(), 0);
  EXPECT_EQ(model.PointB(), 1);
  EXPECT_EQ(model.Interpolation(), viewer::ProfileInterpolation::Auto);
  EXPECT_TRUE(model.BadIfAnyNeighbourBad());
  ProfileOkOutcome outcome = model.Accept(ProfilePage::Diagonal);
  ASSERT_TRUE(outcome.Result.Cut.has_value());
  EXPECT_EQ(outcome.Result.Cut->From, (viewer::TGridSpot{0, 0}));
  EXPECT_EQ(outcome.Result.Cut->To, (viewer::TGridSpot{5, 1}));
  EXPECT_EQ(outcome.Result.Cut->Used, viewer::ProfileInterpolation::Y);
  EXPECT_EQ(outcome.Result.Cut->Profile.Points(), 6);
  // Swapped, the profile starts at the other end.
  model.SetPointA(1);
  model.SetPointB(0);
  model.SetInterpolation(viewer::ProfileInterpolation::X);
  outcome = model.Accept(ProfilePage::Diagonal);
  ASSERT_TRUE(outcome.Result.Cut.has_value());
  EXPECT_EQ(outcome.Result.Cut->From, (viewer::TGridSpot{5, 1}));
  EXPECT_EQ(outcome.Result.Cut->Used, viewer::ProfileInterpolation::X);
  EXPECT_EQ(outcome.Result.Cut->Profile.Points(), 2);
}

TEST_F(ProfileDialogRules, TheBadPointBoxChoosesHowABadNeighbourCounts) {
  map_.Own().Z[1 * 6 + 2] = jobfile::kBadZ;  // column 2, line 1
  map_.Build(viewer::kAlongX);
  // From (0, 0) to (4, 1) one sample per column: the one at column 2 lies
  // half way between line 0 (good, 2) and line 1 (bad).
  struct Case {
    bool anyBad;
    bool middleBad;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.anyBad);
    TProfileDialogModel model(map_, UnitsFor(0), {0, 0}, PointsAt(map_, {{0, 0}, {4, 1}}));
    model.SetBadIfAnyNeighbourBad(c.anyBad);
    const ProfileOkOutcome outcome = model.Accept(ProfilePage::Diagonal);
    ASSERT_TRUE(outcome.Result.Cut.has_value());
    const std::vector<float> z = Heights(*outcome.Result.Cut);
    ASSERT_EQ(z.size(), 5u);
    EXPECT_EQ(jobfile::IsBadZ(z[2]), c.middleBad);
    if (!c.middleBad) {
      EXPECT_FLOAT_EQ(z[2], 2.0f);
    }
    EXPECT_FLOAT_EQ(z[0], 0.0f);
    EXPECT_FLOAT_EQ(z[4], 14.0f);
  }
}

}  // namespace
}  // namespace viewer_ui
