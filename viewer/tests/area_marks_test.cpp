// Area points and levels: the click tools' limits, the names, the values a
// point takes from its cell, the differences of the delta grid and the
// points a level collects, on a small map whose numbers are known.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "map_builder.h"
#include "viewer/area_levels.h"
#include "viewer/area_points.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::kBad;

// 4 columns x 3 lines, X = 0.5 mm x column, Y = 0.25 mm x line; height
// 0.1 x column + line, except a bad point at column 1, line 2.
class SmallMap : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<float> z;
    std::vector<std::uint8_t> snr;
    std::vector<std::uint16_t> total;
    for (int line = 0; line < kLines; ++line) {
      for (int column = 0; column < kColumns; ++column) {
        // The bad cell sits at flat index 2 × 4 + 1 = 9.
        z.push_back(column == 1 && line == 2 ? kBad : 0.1f * static_cast<float>(column) + static_cast<float>(line));
        snr.push_back(static_cast<std::uint8_t>(10 * line + column));
        total.push_back(static_cast<std::uint16_t>(1000 + 10 * line + column));
      }
    }
    // Fill takes the column count before the line count.
    test::Fill(holder_, kColumns, kLines, z, snr, total);
  }

  static constexpr int kColumns = 4;
  static constexpr int kLines = 3;
  TZHolder holder_;
};

// AddPointAtCell takes the line before the column; Index is the column within the line, X is 3 ×
// 0.5 mm and Y is 1 × 0.25 mm.
TEST_F(SmallMap, PointTakesItsCellsValues) {
  TPointExList points;
  ASSERT_TRUE(AddPointAtCell(points, holder_, 1, 3));
  ASSERT_TRUE(AddPointAtCell(points, holder_, 2, 1));  // the bad cell is a point too
  const TPointEx& a = points.Items()[0];
  EXPECT_EQ(a.Name, "a");
  EXPECT_EQ(a.Id, 0);
  EXPECT_EQ(a.Index, 3);
  EXPECT_EQ(a.Line, 1);
  EXPECT_FLOAT_EQ(a.X, 1.5f);
  EXPECT_FLOAT_EQ(a.Y, 0.25f);
  EXPECT_FLOAT_EQ(a.Z, 1.3f);
  EXPECT_EQ(a.Snr, 13);
  EXPECT_EQ(a.Total, 1013);
  EXPECT_EQ(a.Abscissa, 0.0f);
  EXPECT_EQ(a.PointKind, 0);
  EXPECT_EQ(points.Items()[1].Name, "b");
  EXPECT_EQ(PointRowTexts(points.Items()[1], UnitsFor(jobfile::kUnitsMillimetres)),
            (std::vector<std::string>{"b", "0.5", "0.5", "(Bad)", "21", "1021"}));
  // Micrometres scale lengths and heights by 1000 but leave SNR and total as they are.
  EXPECT_EQ(PointRowTexts(a, UnitsFor(jobfile::kUnitsMicrometres)),
            (std::vector<std::string>{"a", "1500", "250", "1300", "13", "1013"}));
}

// Each of the four edges just outside the 4 × 3 grid is rejected, and the list stays empty.
TEST_F(SmallMap, CellsOutsideTheGridMakeNoPoint) {
  struct Case {
    const char* name;
    int line;
    int column;
  };
  const Case cases[] = {{"line below", -1, 0}, {"column left", 0, -1}, {"line PointsY", kLines, 0},
                        {"column PointsX", 0, kColumns}};
  TPointExList points;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(AddPointAtCell(points, holder_, c.line, c.column));
  }
  EXPECT_EQ(points.Count(), 0u);
}

// Cells repeat here, so duplicates are accepted; the sixteenth point is letter "p" with Id 15, and
// the seventeenth leaves the list unchanged.
TEST_F(SmallMap, SixteenPointsAtMostAndTheSeventeenthIsDiscarded) {
  TPointExList points;
  for (int i = 0; i < kMaxAreaPoints; ++i) ASSERT_TRUE(AddPointAtCell(points, holder_, i % kLines, i % kColumns));
  EXPECT_EQ(points.Items().back().Name, "p");
  EXPECT_EQ(points.Items().back().Id, 15);
  const std::vector<TPointEx> before = points.Items();
  EXPECT_FALSE(AddPointAtCell(points, holder_, 0, 0));
  EXPECT_EQ(points.Items(), before);
}

// Letter names are given again by place after a deletion, while other names stay: deleting "a"
// from a, peak, c, d leaves peak, b, c. An index past the end returns false.
TEST(PointList, DeletingRenamesLettersByPlaceAndKeepsGivenNames) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::size_t deleted;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"middle of three", {"a", "b", "c"}, 1, {"a", "b"}},
      {"first", {"a", "b", "c"}, 0, {"a", "b"}},
      {"last", {"a", "b", "c"}, 2, {"a", "b"}},
      {"a given name keeps it", {"a", "peak", "c", "d"}, 0, {"peak", "b", "c"}},
      {"outside the list changes nothing", {"a", "b"}, 2, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPointExList points;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      TPointEx point;
      point.Name = c.names[i];
      point.Z = static_cast<float>(i);
      ASSERT_TRUE(points.Add(point));
    }
    EXPECT_EQ(points.Delete(c.deleted), c.deleted < c.names.size());
    std::vector<std::string> left;
    for (const TPointEx& point : points.Items()) left.push_back(point.Name);
    EXPECT_EQ(left, c.left);
  }
}

// Ids move with their points and are not renumbered, so FindById(1) fails after deleting the
// second point; Clear restarts the id count.
TEST(PointList, DeletedPointsTakeTheirValuesAndIdsAlong) {
  TPointExList points;
  for (int i = 0; i < 3; ++i) {
    TPointEx point;
    point.Name = PointLetter(static_cast<std::size_t>(i));
    point.Z = static_cast<float>(i);
    ASSERT_TRUE(points.Add(point));
  }
  ASSERT_TRUE(points.Delete(1));
  EXPECT_EQ(points.Items()[1].Z, 2.0f);  // the former "c" is now "b"
  EXPECT_EQ(points.Items()[1].Id, 2);
  EXPECT_EQ(points.FindById(1), nullptr);
  ASSERT_NE(points.FindById(2), nullptr);
  EXPECT_EQ(points.FindById(2)->Name, "b");
  points.Clear();
  TPointEx again;
  again.Name = "a";
  ASSERT_TRUE(points.Add(again));
  EXPECT_EQ(points.Items()[0].Id, 0);  // a cleared list counts from 0 again
}

// PointDelta(to, from) is to minus from: X 3, Y 4, Z -0.75, SNR -30, and the distance is 5 from
// the 3-4-5 triangle.
TEST(PointDelta, DifferencesOfTwoPoints) {
  TPointEx from;
  from.X = 1.0f;
  from.Y = 2.0f;
  from.Z = 0.5f;
  from.Snr = 40;
  TPointEx to;
  to.X = 4.0f;
  to.Y = 6.0f;
  to.Z = -0.25f;
  to.Snr = 10;
  struct Case {
    DeltaKind kind;
    double value;
    const char* text;
    const char* micrometres;
  };
  const Case cases[] = {
      {DeltaKind::X, 3.0, "3", "3000"},          {DeltaKind::Y, 4.0, "4", "4000"},
      {DeltaKind::Z, -0.75, "-0.75", "-750"},    {DeltaKind::Distance, 5.0, "5", "5000"},
      {DeltaKind::Snr, -30.0, "-30", "-30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_DOUBLE_EQ(PointDelta(to, from, c.kind), c.value);
    // Cell (j, r) is the negative of cell (r, j); the distance has no sign.
    EXPECT_DOUBLE_EQ(PointDelta(from, to, c.kind), c.kind == DeltaKind::Distance ? c.value : -c.value);
    EXPECT_EQ(DeltaText(to, from, c.kind, UnitsFor(jobfile::kUnitsMillimetres)), c.text);
    EXPECT_EQ(DeltaText(to, from, c.kind, UnitsFor(jobfile::kUnitsMicrometres)), c.micrometres);
  }
  EXPECT_EQ(DeltaUnit(DeltaKind::Z, UnitsFor(jobfile::kUnitsMicrometres)), "µm");
  // The SNR difference is shown in percent whatever the length unit.
  EXPECT_EQ(DeltaUnit(DeltaKind::Snr, UnitsFor(jobfile::kUnitsMicrometres)), "%");
}

// A bad height on either side spoils only the Z difference; both X values default to 0 here, so
// the X text is "0".
TEST(PointDelta, HeightDifferenceWithABadPointIsBad) {
  TPointEx good;
  good.Z = 0.5f;
  TPointEx bad;
  bad.Z = kBad;
  const DisplayUnits mm = UnitsFor(jobfile::kUnitsMillimetres);
  EXPECT_EQ(DeltaText(good, bad, DeltaKind::Z, mm), "(Bad)");
  EXPECT_EQ(DeltaText(bad, good, DeltaKind::Z, mm), "(Bad)");
  EXPECT_EQ(DeltaText(bad, good, DeltaKind::X, mm), "0");  // its place is still known
}

// The low and high bytes are exchanged and green stays: 0x123456 becomes 0x563412, and SwapRedBlue
// undoes it.
TEST(LevelColours, PixelColourIsTheDisplayColourWithRedAndBlueExchanged) {
  struct Case {
    std::uint32_t color;
    std::uint32_t pixel;
  };
  const Case cases[] = {{0x0000FFu, 0xFF0000u}, {0xFF0000u, 0x0000FFu}, {0x00FF00u, 0x00FF00u}, {0x123456u, 0x563412u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(MakeLevel(1.0f, c.color).PixelColor, c.pixel);
    EXPECT_EQ(SwapRedBlue(c.pixel), c.color);
  }
}

TEST_F(SmallMap, LevelCollectsTheHeightsStrictlyInsideItsBand) {
  std::mt19937 random(5);
  // Line 1 holds 1.0, 1.1, 1.2, 1.3: a level at column 1 (1.1) takes only
  // that cell; heights 0.05 away would be outside (strict on both sides).
  ASSERT_TRUE(AddLevelAtCell(holder_, 1, 1, random));
  const TLevel& level = holder_.Levels.Items[0];
  EXPECT_FLOAT_EQ(level.CentreZ, 1.1f);
  EXPECT_FLOAT_EQ(level.HalfWidth, 0.05f);
  EXPECT_LE(level.Color, kLargestLevelColor);
  EXPECT_EQ(level.PixelColor, SwapRedBlue(level.Color));
  holder_.UpdateColors();
  std::vector<std::pair<int, int>> cells;
  for (const TLevelPoint& p : holder_.Levels.Items[0].Points) cells.emplace_back(p.Column, p.Line);
  // Independently: every good cell whose height lies strictly inside.
  std::vector<std::pair<int, int>> expected;
  for (int line = 0; line < kLines; ++line) {
    for (int column = 0; column < kColumns; ++column) {
      const float z = std::as_const(holder_).Z()[static_cast<std::size_t>(line * kColumns + column)];
      if (!jobfile::IsBadZ(z) && std::fabs(static_cast<double>(z) - 1.1) < 0.05) expected.emplace_back(column, line);
    }
  }
  EXPECT_EQ(cells, expected);
  ASSERT_EQ(cells.size(), 1u);
  const TLevelPoint& p = holder_.Levels.Items[0].Points[0];
  EXPECT_FLOAT_EQ(p.X, 0.5f);
  EXPECT_FLOAT_EQ(p.Y, 0.25f);
  EXPECT_EQ(p.Snr, 11);
  EXPECT_EQ(holder_.Bitmap().Pixels[static_cast<std::size_t>((kLines - 1 - 1) * kColumns + 1)] & 0xFFFFFFu,
            level.PixelColor);
}

TEST_F(SmallMap, LevelAtABadCellTakesNoPoint) {
  std::mt19937 random(5);
  ASSERT_TRUE(AddLevelAtCell(holder_, 2, 1, random));
  holder_.UpdateColors();
  EXPECT_TRUE(holder_.Levels.Items[0].Points.empty());
}

// Cells outside the grid add no level. At most kMaxLevels are kept, index 16 is past the end, and
// deleting level 0 moves the others up.
TEST_F(SmallMap, SixteenLevelsAtMostThenDeleteAndClear) {
  std::mt19937 random(9);
  EXPECT_FALSE(AddLevelAtCell(holder_, kLines, 0, random));
  EXPECT_FALSE(AddLevelAtCell(holder_, 0, -1, random));
  for (int i = 0; i < kMaxLevels; ++i) ASSERT_TRUE(AddLevelAtCell(holder_, i % kLines, i % kColumns, random));
  EXPECT_FALSE(AddLevelAtCell(holder_, 0, 0, random));
  EXPECT_EQ(holder_.Levels.Items.size(), 16u);
  const float second = holder_.Levels.Items[1].CentreZ;
  EXPECT_FALSE(DeleteLevel(holder_, 16));
  ASSERT_TRUE(DeleteLevel(holder_, 0));
  EXPECT_EQ(holder_.Levels.Items[0].CentreZ, second);
  ClearLevels(holder_);
  EXPECT_TRUE(holder_.Levels.Items.empty());
}

// Forty rounds of sixteen levels draw 640 colours; more than 600 distinct ones show the draws
// spread.
TEST(LevelColours, DrawnOverTheWholeRange) {
  // Colours come from the seeded generator, never white, and spread.
  TZHolder holder;
  test::Fill(holder, 2, 2, {0, 1, 2, 3});
  std::mt19937 random(1);
  std::set<std::uint32_t> colours;
  for (int round = 0; round < 40; ++round) {
    ClearLevels(holder);
    for (int i = 0; i < kMaxLevels; ++i) ASSERT_TRUE(AddLevelAtCell(holder, 0, 0, random));
    for (const TLevel& level : holder.Levels.Items) {
      EXPECT_LE(level.Color, kLargestLevelColor);
      colours.insert(level.Color);
    }
  }
  EXPECT_GT(colours.size(), 600u);
}

// MakeLevel gives a half width of 0.05 mm, shown as "±" in the level grid's unit.
TEST(LevelRows, TextsOfTheLevelGrid) {
  const TLevel level = MakeLevel(0.25f, 0);
  EXPECT_EQ(LevelRowTexts(level, UnitsFor(jobfile::kUnitsMillimetres)),
            (std::vector<std::string>{"0.25", "±0.05", "mm"}));
  EXPECT_EQ(LevelRowTexts(level, UnitsFor(jobfile::kUnitsMicrometres)),
            (std::vector<std::string>{"250", "±50", "µm"}));
}

}  // namespace
}  // namespace viewer
