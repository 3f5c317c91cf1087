// The rules under the docked tool forms: column widths, which popup items
// are offered and enabled, the abscissa's letter and the line delta grid.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>

#include "viewer/z_holder.h"
#include "viewer_ui/tool_form_rules.h"

namespace viewer_ui {
namespace {

// Every form's name column loses 17 px at eight rows, while zero and seven rows keep the wider
// width, so the step sits between seven and eight.
TEST(ToolFormRules, NameColumnNarrowsOnceTheRowsScroll) {
  struct Case {
    ListForm form;
    int fewPx;   // seven rows
    int manyPx;  // eight rows
  };
  const Case cases[] = {
      {ListForm::Points, 83, 66},      {ListForm::Lines, 61, 44},  {ListForm::Circles, 63, 46},
      {ListForm::Roughnesses, 63, 46}, {ListForm::Curves, 63, 46}, {ListForm::Levels, 149, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    EXPECT_EQ(NameColumnWidthPx(c.form, 0), c.fewPx);
    EXPECT_EQ(NameColumnWidthPx(c.form, 7), c.fewPx);
    EXPECT_EQ(NameColumnWidthPx(c.form, 8), c.manyPx);
  }
  // The delta header drops by 16 px between 5 and 6.
  EXPECT_EQ(DeltaHeaderWidthPx(5), 52);
  EXPECT_EQ(DeltaHeaderWidthPx(6), 36);
}

// The third argument stands for whether the list holds anything: Add is enabled regardless, while
// Delete, Clear and Properties are enabled only with entries. Objects always show Export but keep
// it disabled with kExportLaterTip; profile points drop Export, and area marks drop Add and
// Properties.
TEST(ToolFormRules, PopupItemsFollowTheFormAndTheGrid) {
  struct Case {
    const char* name;
    PopupSet set;
    PopupItem item;
    bool gridShown;
    bool shown;
    bool enabled;
  };
  const Case cases[] = {
      {"objects: add with no object", PopupSet::Objects, PopupItem::Add, false, true, true},
      {"objects: delete with no object", PopupSet::Objects, PopupItem::Delete, false, true, false},
      {"objects: delete with objects", PopupSet::Objects, PopupItem::Delete, true, true, true},
      {"objects: clear with no object", PopupSet::Objects, PopupItem::Clear, false, true, false},
      {"objects: clear with objects", PopupSet::Objects, PopupItem::Clear, true, true, true},
      {"objects: properties with no object", PopupSet::Objects, PopupItem::Properties, false, true, false},
      {"objects: properties with objects", PopupSet::Objects, PopupItem::Properties, true, true, true},
      {"objects: export waits for its dialog", PopupSet::Objects, PopupItem::Export, true, true, false},
      {"profile points: add with no point", PopupSet::ProfilePoints, PopupItem::Add, false, true, true},
      {"profile points: properties with points", PopupSet::ProfilePoints, PopupItem::Properties, true, true, true},
      {"profile points: no export", PopupSet::ProfilePoints, PopupItem::Export, true, false, false},
      {"area points: no add", PopupSet::AreaMarks, PopupItem::Add, true, false, false},
      {"area points: no properties", PopupSet::AreaMarks, PopupItem::Properties, true, false, false},
      {"area points: delete with points", PopupSet::AreaMarks, PopupItem::Delete, true, true, true},
      {"area points: clear without points", PopupSet::AreaMarks, PopupItem::Clear, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPopupItemState state = PopupState(c.set, c.item, c.gridShown);
    EXPECT_EQ(state.Shown, c.shown);
    EXPECT_EQ(state.Enabled, c.enabled);
  }
  EXPECT_EQ(PopupState(PopupSet::Objects, PopupItem::Export, true).Tooltip, kExportLaterTip);
}

// Only kFree gives L; along X, along Y and an unknown value such as -1 all give X.
TEST(ToolFormRules, AFreeProfileMeasuresAlongL) {
  EXPECT_EQ(AbscissaLetter(viewer::kAlongX), "X");
  EXPECT_EQ(AbscissaLetter(viewer::kAlongY), "X");
  EXPECT_EQ(AbscissaLetter(viewer::kFree), "L");
  EXPECT_EQ(AbscissaLetter(-1), "X");
}

// The unit goes only into the S heading, and roughness columns start with six fixed names and end
// in Rku. ObjectFormRedColumn is 4, the Radius column, for circles and -1 for lines.
TEST(ToolFormRules, ObjectFormsCarryTheirColumns) {
  EXPECT_EQ(ObjectFormColumns(ListForm::Lines, "µm"),
            (std::vector<std::string>{"Name", "S (µm)", "Offset", "Slope", "Angle", "Point(s)"}));
  EXPECT_EQ(ObjectFormColumns(ListForm::Circles, "mils"),
            (std::vector<std::string>{"Name", "S (mils)", "Offset", "Z", "Radius", "R corr.", "Point(s)"}));
  const std::vector<std::string> roughness = ObjectFormColumns(ListForm::Roughnesses, "µm");
  EXPECT_EQ(std::vector<std::string>(roughness.begin(), roughness.begin() + 6),
            (std::vector<std::string>{"Name", "Ra", "Rq", "Rz", "Units", "Point(s)"}));
  EXPECT_EQ(roughness.back(), "Rku");
  EXPECT_EQ(ObjectFormColumns(ListForm::Curves, "µm"), (std::vector<std::string>{"Name", "Point(s)"}));
  EXPECT_EQ(ObjectFormRedColumn(ListForm::Circles), 4);
  EXPECT_EQ(ObjectFormRedColumn(ListForm::Lines), -1);
}

// A line "A" steeper than 100°, a roughness line "B", a circle "C" whose
// job corrects radii by 1.5, and a line "D".
void FillMixedList(viewer::TProfileObjectList& list, double radiusFactor) {
  // List order is A 0, B 1, C 2, D 3; the later index checks rely on these positions.
  auto a = std::make_unique<viewer::TProfileLineObject>();
  a->Name = "A";
  a->Angle = 123.456789;
  a->Slope = -1.45;
  auto b = std::make_unique<viewer::TProfileRoughnessObject>();
  b->Name = "B";
  auto c = std::make_unique<viewer::TProfileCircleObject>();
  c->Name = "C";
  c->Radius = 2;
  c->RadiusFactor = radiusFactor;
  auto d = std::make_unique<viewer::TProfileLineObject>();
  d->Name = "D";
  d->Angle = 10;
  d->Slope = 0.176327;
  list.AddObject(std::move(a));
  list.AddObject(std::move(b));
  list.AddObject(std::move(c));
  list.AddObject(std::move(d));
}

TEST(ToolFormRules, ObjectRowsListTheirKindInListOrder) {
  viewer::TProfileObjectList list;
  FillMixedList(list, 1.5);
  const viewer::DisplayUnits units;
  // Only objects of the form's kind appear, in list order: the lines are A and D, skipping B
  // (roughness) and C (circle).
  const auto lines = ObjectRows(list, ListForm::Lines, units);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0], "A");
  EXPECT_EQ(lines[1][0], "D");
  EXPECT_EQ(lines[0][4], "123.457");  // one more digit beyond 100°
  // A whole angle such as 10 shows without decimals.
  EXPECT_EQ(lines[1][4], "10");
  // For circle C, Radius 2 sits in column 4 and the corrected radius 2 * 1.5 = 3 in column 5, with
  // as many cells as headings.
  const auto circles = ObjectRows(list, ListForm::Circles, units);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0][4], "2");
  EXPECT_EQ(circles[0][5], "3");  // corrected by the radius factor
  ASSERT_EQ(circles[0].size(), ObjectFormColumns(ListForm::Circles, "µm").size());

  struct Case {
    ListForm form;
    int row;
    std::optional<std::size_t> index;
  };
  // ObjectIndexOfRow maps a form's row back to the list index: Lines row 1 is D at 3, rows 2 and
  // -1 fall outside and give nullopt, and Curves has no rows at all.
  const Case cases[] = {{ListForm::Lines, 0, 0},          {ListForm::Lines, 1, 3},
                        {ListForm::Lines, 2, std::nullopt}, {ListForm::Lines, -1, std::nullopt},
                        {ListForm::Roughnesses, 0, 1},    {ListForm::Circles, 0, 2},
                        {ListForm::Curves, 0, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(ObjectIndexOfRow(list, c.form, c.row), c.index);
  }
  // DeltaLinesOf collects the line objects in list order for the delta grid.
  std::vector<std::string> deltaNames;
  for (const TDeltaLine& line : DeltaLinesOf(list)) deltaNames.push_back(line.Name);
  EXPECT_EQ(deltaNames, (std::vector<std::string>{"A", "D"}));  // the roughness line is no line here
}

// At factor 1 the corrected radius equals the radius, so column 5 hides; at 1.5 it shows, and
// column 4 never hides.
TEST(ToolFormRules, CorrectedRadiusHidesAtFactorOne) {
  const viewer::DisplayUnits units;
  for (const double factor : {1.0, 1.5}) {
    SCOPED_TRACE(factor);
    viewer::TProfileObjectList list;
    FillMixedList(list, factor);
    const std::vector<bool> hidden = HiddenObjectColumns(ListForm::Circles, ObjectRows(list, ListForm::Circles, units));
    EXPECT_EQ(hidden[5], factor == 1.0);
    EXPECT_FALSE(hidden[4]);
  }
}

// Under default DisplayUnits the lengths show scaled by 1000, so RaMm 0.002 reads "2" and Ra
// 0.0012 reads "1.2". Rsk and Rku keep their values, and the cut-off keeps mm.
TEST(ToolFormRules, RoughnessRowsCarryTheStandardFigures) {
  viewer::TRoughness filtered;
  filtered.Ra = 0.0012;
  filtered.Rq = 0.0015;
  filtered.Rz = 0.0061;
  filtered.Rp = 0.0032;
  filtered.Rv = 0.0029;
  filtered.Rt = 0.0075;
  filtered.Rsk = -0.25;
  filtered.Rku = 3.1;
  filtered.CutoffMm = 0.8;
  viewer::TRoughness fallback = filtered;
  fallback.CutoffMm.reset();
  fallback.Note = "The range is too short for the cut-off. Unfiltered instead.";
  struct Case {
    const char* name;
    viewer::TRoughnessResult iso;
    std::vector<std::string> figures;  // from the "λc" column on
    std::string note;
  };
  // A missing cut-off shows "none" and keeps the note. A refused result, with no figures, fills
  // all nine cells with "-" and carries its message as the row's note.
  const Case cases[] = {
      {"filtered", {filtered, ""}, {"0.8 mm", "1.2", "1.5", "6.1", "3.2", "2.9", "7.5", "-0.25", "3.1"}, ""},
      {"too short: unfiltered, and the note says so",
       {fallback, ""},
       {"none", "1.2", "1.5", "6.1", "3.2", "2.9", "7.5", "-0.25", "3.1"},
       fallback.Note},
      {"refused", {std::nullopt, "Too few good points."}, std::vector<std::string>(9, "-"), "Too few good points."},
  };
  const viewer::DisplayUnits units;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TProfileObjectList list;
    auto rough = std::make_unique<viewer::TProfileRoughnessObject>();
    rough->Name = "A";
    rough->RaMm = 0.002;
    rough->Iso = c.iso;
    list.AddObject(std::move(rough));
    const auto rows = ObjectRows(list, ListForm::Roughnesses, units);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), ObjectFormColumns(ListForm::Roughnesses, "µm").size());
    EXPECT_EQ(rows[0][1], "2");  // the object's own Ra stays beside them
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 6, rows[0].end()), c.figures);
    EXPECT_EQ(ObjectRowNotes(list, ListForm::Roughnesses), std::vector<std::string>{c.note});
    const std::vector<bool> hidden = HiddenObjectColumns(ListForm::Roughnesses, rows);
    // No roughness column hides, not even when every figure is a dash.
    EXPECT_TRUE(std::none_of(hidden.begin(), hidden.end(), [](bool h) { return h; }));
  }
}

// Lines at 10°, 40.5° and 160.25°, slopes to match.
std::vector<TDeltaLine> ThreeLines() { return {{"A", 10, 0.176327}, {"B", 40.5, 0.853738}, {"C", 160.25, -0.359}}; }

// Cells[row][column] holds column minus row, so Cells[0][1] is B - A = 30.5 and Cells[1][0] its
// negative. C - A is 150.25 raw, reported as 150.25 - 180 = -29.75, and sexagesimal writes 30.5 as
// 30°30'0". The slopes give 0.853738 - 0.176327 = 0.6774 and -0.359 - 0.176327 = -0.5353, with no
// corner mark and whatever the sexagesimal flag.
TEST(ToolFormRules, LinesDeltaCellsAreColumnMinusRow) {
  struct Case {
    const char* name;
    LinesDeltaPage page;
    bool sexagesimal;
    const char* corner;
    const char* bMinusA;
    const char* aMinusB;
    const char* cMinusA;  // 160.25° against 10°: the lines cross at 29.75°
  };
  const Case cases[] = {
      {"angles", LinesDeltaPage::Angle, false, "°", "30.5", "-30.5", "-29.75"},
      {"sexagesimal", LinesDeltaPage::Angle, true, "°", "30°30'0\"", "-30°30'0\"", "-29°45'0\""},
      {"slopes", LinesDeltaPage::Slope, false, "", "0.6774", "-0.6774", "-0.5353"},
      {"slopes ignore sexagesimal", LinesDeltaPage::Slope, true, "", "0.6774", "-0.6774", "-0.5353"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TDeltaTable table = LinesDeltaTable(ThreeLines(), c.page, c.sexagesimal);
    EXPECT_EQ(table.Corner, c.corner);
    EXPECT_EQ(table.Names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(table.Cells[0][1], c.bMinusA);
    EXPECT_EQ(table.Cells[1][0], c.aMinusB);
    EXPECT_EQ(table.Cells[0][2], c.cMinusA);
    // Diagonal cells, a line against itself, stay empty.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(table.Cells[i][i], "");
  }
}

}  // namespace
}  // namespace viewer_ui
