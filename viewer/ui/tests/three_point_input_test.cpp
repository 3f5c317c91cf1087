// The check under the "Three Points" dialog: the corner fields it starts
// with, reading the operator's numbers, and the refusals it shows.
#include <gtest/gtest.h>

#include <vector>

#include "jobfile/job.h"
#include "viewer/z_holder.h"
#include "viewer_ui/three_point_input.h"

namespace viewer_ui {
namespace {

// 4 x 3 points, X 0 .. 1.5 mm, Y 0 .. 0.5 mm, on z = 1 + 0.25 x - 0.5 y;
// the point at column 1, line 2 is bad.
void FillTilted(viewer::TZHolder& holder) {
  // Writes the holder's own arrays first, then the counts, extent and kind, and calls Build along
  // X last.
  viewer::THolderArrays& own = holder.Own();
  own.X = {0, 0.5f, 1, 1.5f};
  own.Y = {0, 0.25f, 0.5f};
  for (std::size_t line = 0; line < 3; ++line) {
    for (std::size_t column = 0; column < 4; ++column) {
      own.Z.push_back(line == 2 && column == 1 ? jobfile::kBadZ : 1 + 0.25f * own.X[column] - 0.5f * own.Y[line]);
    }
  }
  holder.PointsX = 4;
  holder.PointsY = 3;
  holder.LengthX = 1.5f;
  holder.WidthY = 0.5f;
  holder.ScanTableKind = jobfile::kKindTwoAxes;
  holder.Build(viewer::kAlongX);
}

TEST(ThreePointInput, CornersInEveryUnitReadBackAsThePlane) {
  struct Case {
    const char* name;
    std::uint8_t units;
    ThreePointTexts corners;
  };
  // The same corners, origin, (1.5, 0) and (0, 0.5) mm, in three units: 1.5 mm / 0.0254 = 59.05512
  // mils and 0.5 mm = 19.68504 mils.
  const Case cases[] = {
      {"mm", jobfile::kUnitsMillimetres, {"0", "0", "1.5", "0", "0", "0.5"}},
      {"µm", jobfile::kUnitsMicrometres, {"0", "0", "1500", "0", "0", "500"}},
      {"mils", jobfile::kUnitsMils, {"0", "0", "59.05512", "0", "0", "19.68504"}},
  };
  viewer::TZHolder holder;
  FillTilted(holder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayUnits units = UnitsFor(c.units);
    // The default corner texts must be accepted as they stand and give the exact plane in every
    // unit, so the round trip through text keeps the plane.
    EXPECT_EQ(CornerTexts(holder, units), c.corners);
    const ThreePointCheck check = CheckThreePoints(c.corners, holder, units);
    // On failure the refusal text is printed beside the assertion.
    ASSERT_TRUE(check.Plane.has_value()) << check.Refusal;
    EXPECT_DOUBLE_EQ(check.Plane->A, 1.0);
    EXPECT_DOUBLE_EQ(check.Plane->Bx, 0.25);
    EXPECT_DOUBLE_EQ(check.Plane->By, -0.5);
  }
}

TEST(ThreePointInput, FieldsAreReadOrRefusedByName) {
  struct Case {
    const char* name;
    std::uint8_t units;
    ThreePointTexts texts;
    bool levels;
    int field;
    const char* refusal;
  };
  // Field indexes the six texts as X then Y of points 1 to 3, so field 3 is point 2 Y; -1 means no
  // single field is blamed. A decimal comma and surrounding blanks are read, and "nan" is refused
  // like letters. Point 3 at (0.5, 0.5) falls on the bad point, and three points all at Y 0 are
  // collinear.
  const Case cases[] = {
      {"decimal comma and blanks", jobfile::kUnitsMillimetres, {" 0 ", "0", "1,5", "0", "0", "0,5 "}, true, -1, ""},
      {"letters", jobfile::kUnitsMillimetres, {"0", "0", "1.5", "abc", "0", "0.5"}, false, 3,
       "Point 2 Y: \"abc\" is not a number."},
      {"empty", jobfile::kUnitsMillimetres, {"0", "0", "1.5", "0", "", "0.5"}, false, 4,
       "Point 3 X: \"\" is not a number."},
      {"not a finite number", jobfile::kUnitsMillimetres, {"nan", "0", "1.5", "0", "0", "0.5"}, false, 0,
       "Point 1 X: \"nan\" is not a number."},
      {"beyond the map in µm", jobfile::kUnitsMicrometres, {"0", "0", "2000", "0", "0", "500"}, false, 2,
       "Point 2: X 2000 µm lies outside the map (X from 0 to 1500 µm)."},
      {"below the map in Y", jobfile::kUnitsMillimetres, {"0", "0", "1.5", "0", "0", "-0.3"}, false, 5,
       "Point 3: Y -0.3 mm lies outside the map (Y from 0 to 0.5 mm)."},
      {"on the bad point", jobfile::kUnitsMillimetres, {"0", "0", "1.5", "0", "0.5", "0.5"}, false, 4,
       "Point 3 falls on a bad point (column 1, line 2)."},
      {"on one line", jobfile::kUnitsMillimetres, {"0", "0", "0.5", "0", "1.5", "0"}, false, -1,
       "The three points lie on one line, or two of them on the same grid point: they define no plane."},
  };
  viewer::TZHolder holder;
  FillTilted(holder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ThreePointCheck check = CheckThreePoints(c.texts, holder, UnitsFor(c.units));
    EXPECT_EQ(check.Plane.has_value(), c.levels);
    EXPECT_EQ(check.Field, c.field);
    EXPECT_EQ(check.Refusal, c.refusal);
  }
}

}  // namespace
}  // namespace viewer_ui
