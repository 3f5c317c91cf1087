// The Line(s) Delta cells: differences of two lines' angles and slopes and
// their texts, plain and in degrees, minutes and seconds.
#include "viewer/line_delta.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using viewer::LineDelta;
using viewer::LineDeltaKind;
using viewer::LineDeltaText;
using viewer::SexagesimalText;

// Angle deltas read the lines as undirected: 179.999° is taken as -0.001°, so 3° against it gives
// 3.001, and a difference past 90 folds by 180, so 0 against 90.5 gives -90.5 + 180 = 89.5, while
// exactly 90 reads positive either way.
TEST(LineDelta, AngleIsTheOneBetweenTheLines) {
  struct Case {
    const char* name;
    double toAngleDeg;
    double fromAngleDeg;
    double delta;
    const char* sexagesimal;
  };
  const Case cases[] = {
      {"plain difference", 30.0, 10.0, 20.0, "20°0'0\""},
      {"plain negative difference", 10.0, 30.0, -20.0, "-20°0'0\""},
      {"3° line against a level line just below zero", 3.0, 179.999, 3.001, "3°0'3\""},
      {"level line just below zero against a 3° line", 179.999, 3.0, -3.001, "-3°0'3\""},
      {"steep lines either side of the vertical", 91.0, 89.0, 2.0, "2°0'0\""},
      {"lines either side of the horizontal", 1.0, 179.0, 2.0, "2°0'0\""},
      {"a right angle reads positive", 135.0, 45.0, 90.0, "90°0'0\""},
      {"a right angle the other way reads positive too", 45.0, 135.0, 90.0, "90°0'0\""},
      {"just past a right angle turns to the other side", 0.0, 90.5, 89.5, "89°30'0\""},
      {"the same line", 179.999, 179.999, 0.0, "0°0'0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slopes are passed as zero; these cases check only the angles.
    const double delta = LineDelta(c.toAngleDeg, 0.0, c.fromAngleDeg, 0.0, LineDeltaKind::Angle);
    EXPECT_NEAR(delta, c.delta, 1e-9);
    // The text is built from the computed delta, so 3.001° must print 3°0'3", since 0.001° is 3.6"
    // and seconds are cut, not rounded.
    EXPECT_EQ(LineDeltaText(delta, LineDeltaKind::Angle, true), c.sexagesimal);
  }
  // Slopes are not directions: their difference stays as it is.
  EXPECT_DOUBLE_EQ(LineDelta(179.0, -0.5, 1.0, 0.5, LineDeltaKind::Slope), -1.0);
}

// Seconds are truncated, so 59.9" prints as 59, and 179.999° is 59.94' = 59'56.4", printed 59'56".
// A sign stays even below one degree, but -0.0 prints unsigned. A value 1e-12 under 30.25° must
// still read 15'0", not 14'59".
TEST(LineDelta, SexagesimalTexts) {
  struct Case {
    const char* name;
    double degrees;
    const char* text;
  };
  // Worked by hand: 0.5125° = 30.75' = 30'45".
  const Case cases[] = {
      {"whole degrees", 45.0, "45°0'0\""},
      {"minutes and seconds", 10.5125, "10°30'45\""},
      {"seconds truncated, not rounded", 1.0 + 59.9 / 3600, "1°0'59\""},
      {"a single-precision angle just below a whole second", static_cast<double>(30.25f) - 1e-12, "30°15'0\""},
      {"negative", -10.5125, "-10°30'45\""},
      {"negative below one degree keeps its sign", -0.5, "-0°30'0\""},
      {"zero has no sign", -0.0, "0°0'0\""},
      {"largest difference of two angles", 179.999, "179°59'56\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SexagesimalText(c.degrees), c.text);
  }
}

// Plain angles keep three decimals: six characters below 100, seven above, and exactly 100 prints
// bare. Slopes drop digits beyond the field rather than round, so 0.123456 gives 0.1234.
TEST(LineDelta, CellTexts) {
  struct Case {
    const char* name;
    double delta;
    LineDeltaKind kind;
    bool sexagesimal;
    const char* text;
  };
  const Case cases[] = {
      {"angle in 6 characters", 12.345678, LineDeltaKind::Angle, false, "12.346"},
      {"angle above 100 takes 7", 123.456789, LineDeltaKind::Angle, false, "123.457"},
      {"negative angle above 100", -123.456789, LineDeltaKind::Angle, false, "-123.457"},
      {"angle of exactly 100 stays at 6", 100.0, LineDeltaKind::Angle, false, "100"},
      {"slope: fraction digits beyond the field dropped", 0.123456, LineDeltaKind::Slope, false, "0.1234"},
      {"slope ignores the sexagesimal choice", 0.5, LineDeltaKind::Slope, true, "0.5"},
      {"sexagesimal angle", 90.5, LineDeltaKind::Angle, true, "90°30'0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineDeltaText(c.delta, c.kind, c.sexagesimal), c.text);
  }
  // The corner mark is a degree sign for angles and empty for slopes.
  EXPECT_EQ(viewer::LineDeltaCorner(LineDeltaKind::Angle), "°");
  EXPECT_EQ(viewer::LineDeltaCorner(LineDeltaKind::Slope), "");
}

}  // namespace
