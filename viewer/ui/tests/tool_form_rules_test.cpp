// The rules under the docked tool forms: column widths, which popup items
// are offered and enabled, the abscissa's letter and the line delta grid.
#include <gtest/gtest.h>

#include "viewer/z_holder.h"
#include "viewer_ui/tool_form_rules.h"

namespace viewer_ui {
namespace {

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
  EXPECT_EQ(DeltaHeaderWidthPx(5), 52);
  EXPECT_EQ(DeltaHeaderWidthPx(6), 36);
}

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

TEST(ToolFormRules, AFreeProfileMeasuresAlongL) {
  EXPECT_EQ(AbscissaLetter(viewer::kAlongX), "X");
  EXPECT_EQ(AbscissaLetter(viewer::kAlongY), "X");
  EXPECT_EQ(AbscissaLetter(viewer::kFree), "L");
  EXPECT_EQ(AbscissaLetter(-1), "X");
}

TEST(ToolFormRules, ObjectFormsCarryTheirColumns) {
  EXPECT_EQ(ObjectFormColumns(ListForm::Lines, "µm"),
            (std::vector<std::string>{"Name", "S (µm)", "Offset", "Slope", "Angle", "Point(s)"}));
  EXPECT_EQ(ObjectFormColumns(ListForm::Circles, "mils")[4], "Radius");
  EXPECT_EQ(ObjectFormColumns(ListForm::Circles, "mils")[1], "S (mils)");
  EXPECT_EQ(ObjectFormColumns(ListForm::Roughnesses, "µm"),
            (std::vector<std::string>{"Name", "Ra", "Rq", "Rz", "Units", "Point(s)"}));
  EXPECT_EQ(ObjectFormColumns(ListForm::Curves, "µm"), (std::vector<std::string>{"Name", "Point(s)"}));
  EXPECT_EQ(ObjectFormRedColumn(ListForm::Circles), 4);
  EXPECT_EQ(ObjectFormRedColumn(ListForm::Lines), -1);
}

// Lines at 10°, 40.5° and 160.25°, slopes to match.
std::vector<TDeltaLine> ThreeLines() { return {{"A", 10, 0.176327}, {"B", 40.5, 0.853738}, {"C", 160.25, -0.359}}; }

TEST(ToolFormRules, LinesDeltaCellsAreColumnMinusRow) {
  struct Case {
    const char* name;
    LinesDeltaPage page;
    bool sexagesimal;
    const char* corner;
    const char* bMinusA;
    const char* aMinusB;
    const char* cMinusA;  // beyond 100°: one more character
  };
  const Case cases[] = {
      {"angles", LinesDeltaPage::Angle, false, "°", "30.5", "-30.5", "150.25"},
      {"sexagesimal", LinesDeltaPage::Angle, true, "°", "30°30°0", "-30°30°0", "150°15°0"},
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
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(table.Cells[i][i], "");
  }
}

TEST(ToolFormRules, SexagesimalTruncatesAndKeepsTheSignOfSmallAngles) {
  struct Case {
    double fromDeg, toDeg;
    const char* text;
  };
  const Case cases[] = {
      {0, 10.1, "10°6°0"},        // not 10°5°59 through the binary fraction
      {0.5, 0.25, "-0°15°0"},     // under a degree the sign stays
      {0, 1.99999, "1°59°59"},    // truncated, not rounded up to 2°
      {20, 20, "0°0°0"},          // two parallel lines
      {0, -1e-9, "0°0°0"},        // no sign on nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<TDeltaLine> lines{{"A", c.fromDeg, 0}, {"B", c.toDeg, 0}};
    const TDeltaTable table = LinesDeltaTable(lines, LinesDeltaPage::Angle, true);
    EXPECT_EQ(table.Cells[0][1], c.text);
  }
}

}  // namespace
}  // namespace viewer_ui
