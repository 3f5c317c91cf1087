// The rules under the area analysis' layout: the "Fit" zoom, the top view's
// place among rulers and strips, round ticks on reversed axes, which
// labels fit, and how the read-outs wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "viewer_ui/axis_ticks.h"
#include "viewer_ui/view_geometry.h"

namespace viewer_ui {
namespace {

TEST(FitZoom, ViewTakesTheMapsAspectWithinTheRoom) {
  struct Case {
    const char* name;
    double aspectX, aspectY;
    PixelSize room;
    PixelSize expected;
  };
  const Case cases[] = {
      {"40 x 30 mm in a wide room is height-bound", 1.0, 0.75, {800, 300}, {400, 300}},
      {"40 x 30 mm in a tall room is width-bound", 1.0, 0.75, {400, 900}, {400, 300}},
      {"30 x 40 mm", 0.75, 1.0, {600, 600}, {450, 600}},
      {"square map", 1.0, 1.0, {500, 320}, {320, 320}},
      {"a thin strip keeps at least one pixel", 1.0, 0.001, {300, 300}, {300, 1}},
      {"no aspect counts as square", 0.0, 0.0, {200, 100}, {100, 100}},
      {"an empty room still gives a pixel", 1.0, 0.75, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view takes the largest size with the map's aspect that fits the room: 1 : 0.75 in 800 ×
    // 300 is bound by the height, giving 300 / 0.75 = 400 wide.
    const PixelSize size = FitViewSize(c.aspectX, c.aspectY, c.room);
    EXPECT_EQ(size.Width, c.expected.Width);
    EXPECT_EQ(size.Height, c.expected.Height);
  }
}

TEST(FitZoom, WholeMapWindowAndAlwaysOffered) {
  // 321 × 241 cells go into 400 × 300 pixels, so each column gets 400 / 321 pixels.
  const MapWindow window = WholeMapWindow(321, 241, {400, 300});
  EXPECT_EQ(window.FirstColumn, 0);
  EXPECT_EQ(window.FirstLine, 0);
  EXPECT_EQ(window.VisibleColumns, 321);
  EXPECT_EQ(window.VisibleLines, 241);
  EXPECT_DOUBLE_EQ(window.PixelsPerColumn, 400.0 / 321);
  EXPECT_EQ(window.BottomLine(241), 0);
  // The cursor on the last pixel reads the map's last cell, never beyond.
  const GridCell last = CellAtPixel(window, 321, 241, 399, 299);
  EXPECT_EQ(last.Column, 320);
  EXPECT_EQ(last.Line, 0);
  // A map far larger than the thumbnail's percent squares allow.
  EXPECT_TRUE(ZoomFits(100, 100, {286, 286}, kFitZoomIndex));
  // Percent zoom index 0 does not fit this map into the thumbnail.
  EXPECT_FALSE(ZoomFits(100, 100, {286, 286}, 0));
}

TEST(AreaLayout, TopViewRulersAndStripsShareItsEdges) {
  struct Case {
    const char* name;
    PixelSize area;
    bool fit;
    int colourBarPx;
    PixelSize view;
    int strip;
  };
  // Around the view: margins 2 x 4, ruler 20, gaps 2 x 2, the strip, and
  // the colour bar with its gap when there is one.
  const Case cases[] = {
      {"fit, 4:3 map, width-bound", {600, 500}, true, 0, {500, 375}, 68},
      {"percent zoom: a 400-pixel square, the strips give way", {600, 500}, false, 0, {400, 400}, 68},
      {"small area: strips at their least", {300, 250}, true, 0, {228, 171}, 40},
      {"strips never below 40 pixels", {150, 150}, false, 0, {78, 78}, 40},
      {"a large area keeps 100-pixel strips", {1200, 900}, false, 0, {768, 768}, 100},
      {"colour bar takes its width", {600, 500}, true, 60, {438, 328}, 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaParts parts;
    parts.RulerPx = 20;
    parts.ColorBarPx = c.colourBarPx;
    // For 600 × 500 with fit, 8 of margins, 20 of ruler, 4 of gaps and a 68 strip leave 500
    // across; 500 × 0.75 = 375 fits the height, so the view is bound by the width.
    const AreaLayout layout = LayOutArea(c.area, parts, c.fit, 1.0, 0.75);
    EXPECT_EQ(layout.TopView.Width, c.view.Width);
    EXPECT_EQ(layout.TopView.Height, c.view.Height);
    EXPECT_EQ(layout.StripX.Height, c.strip);
    EXPECT_EQ(layout.RulerX.Left, layout.TopView.Left);
    EXPECT_EQ(layout.RulerX.Width, layout.TopView.Width);
    EXPECT_EQ(layout.RulerY.Top, layout.TopView.Top);
    EXPECT_EQ(layout.RulerY.Height, layout.TopView.Height);
    EXPECT_EQ(layout.StripX.Width, layout.TopView.Width);
    EXPECT_EQ(layout.StripY.Height, layout.TopView.Height);
    // The ruler ends at or above the view's top, and the strip starts at or below the view's
    // bottom.
    EXPECT_LT(layout.RulerX.Bottom(), layout.TopView.Top + 1);
    EXPECT_LT(layout.TopView.Bottom(), layout.StripX.Top + 1);
    // Nothing leaves the area.
    const PixelRect rightmost = c.colourBarPx > 0 ? layout.ColorBar : layout.StripY;
    EXPECT_LE(rightmost.Right(), c.area.Width);
    EXPECT_LE(layout.StripX.Bottom(), c.area.Height);
    if (c.colourBarPx > 0) {
      // With a 60-pixel bar and its 2-pixel gap, 438 is left across, and 438 × 0.75 = 328.5 is cut
      // to 328.
      EXPECT_EQ(layout.ColorBar.Width, c.colourBarPx);
      EXPECT_EQ(layout.ColorBar.Top, layout.TopView.Top);
      EXPECT_EQ(layout.ColorBar.Height, layout.TopView.Height);
      EXPECT_GT(layout.ColorBar.Left, layout.StripY.Right());
    }
  }
}

TEST(AxisTicks, RoundValuesInPixelOrderWhicheverWayTheAxisRuns) {
  struct Case {
    const char* name;
    double start, end, lengthPx, spacingPx;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"rising, step 10", 0, 40, 400, 60, {0, 10, 20, 30, 40}},
      {"falling X: 40 at the left edge", 40.0625, -0.0625, 321, 60, {40, 30, 20, 10, 0}},
      {"step 5 when there is room", 40, 0, 400, 45, {40, 35, 30, 25, 20, 15, 10, 5, 0}},
      {"step 2 around zero", -3, 3, 300, 80, {-2, 0, 2}},
      {"fine heights", 0.0965, 0.4022, 269, 40, {0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4}},
      {"no ticks for equal ends", 5, 5, 100, 20, {}},
      {"no ticks for an empty axis", 0, 1, 0, 20, {}},
      {"no ticks for a value that is not finite", 0, INFINITY, 100, 20, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At 10 px per unit, step 5 lies 50 px apart, which clears 45, while step 2 would be only 20;
    // around zero, 50 px per unit and an 80 px spacing give step 2. The falling axis ends are the
    // outer edges of 321 cells from 0 to 40.
    const std::vector<AxisTick> ticks = RoundTicks(c.start, c.end, c.lengthPx, c.spacingPx);
    ASSERT_EQ(ticks.size(), c.values.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_NEAR(ticks[i].Value, c.values[i], 1e-12);
      // Each tick sits where the linear axis reads its value.
      EXPECT_NEAR(ticks[i].PositionPx, (c.values[i] - c.start) / (c.end - c.start) * c.lengthPx, 1e-9);
      if (i > 0) {
        // Neighbouring ticks are never closer than the spacing asked for.
        EXPECT_GE(ticks[i].PositionPx - ticks[i - 1].PositionPx, c.spacingPx - 1e-9);
      }
    }
  }
}

TEST(AxisTicks, ReadableTicksTakeTheFinestStepTheirLabelsAllow) {
  // Labels 10 pixels a character, 6 pixels apart.
  const auto width = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    // "%g" keeps round values short, so "40" is 20 pixels and "0.15" is 40.
    return static_cast<int>(std::strlen(text)) * 10;
  };
  struct Case {
    const char* name;
    double start, end, lengthPx;
    double step;
  };
  const Case cases[] = {
      {"two-digit coordinates fit every 5 mm", 40, 0, 400, 5},         // 26 px needed, 50 px apart
      {"a short ruler steps by 10", 40, 0, 150, 10},                    // 5 mm would be 18.75 px
      {"fine heights step by 0.1", 0.0965, 0.4022, 269, 0.1},           // "0.15" needs 46 px, 0.05 is 44
      {"fine heights with room step by 0.05", 0.0965, 0.4022, 400, 0.05},  // 0.05 is 65 px
      {"equal ends give no ticks", 5, 5, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is the gap kept between labels.
    const std::vector<AxisTick> ticks = ReadableTicks(c.start, c.end, c.lengthPx, width, 6);
    if (c.step == 0) {
      // Equal ends leave at most one tick.
      EXPECT_LT(ticks.size(), 2u);
      continue;
    }
    ASSERT_GE(ticks.size(), 2u);
    // The step is read from the first two ticks.
    EXPECT_NEAR(std::fabs(ticks[1].Value - ticks[0].Value), c.step, 1e-12);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      const double apart = std::fabs(ticks[i].PositionPx - ticks[i - 1].PositionPx);
      EXPECT_GE(apart, std::max(width(ticks[i].Value), width(ticks[i - 1].Value)) + 6);
    }
  }
}

TEST(AxisTicks, CellEdgesLieHalfACellBeyondTheCentres) {
  struct Case {
    const char* name;
    double first, last;
    int cells;
    double atStart, atEnd;
  };
  const Case cases[] = {
      {"rising", 0, 40, 321, -0.0625, 40.0625},
      {"falling", 40, 0, 321, 40.0625, -0.0625},
      {"one cell reads its centre", 7, 7, 1, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Half a cell is (40 − 0) / (321 − 1) / 2 = 0.0625, added outward at each end.
    const AxisEnds ends = EndsOfCells(c.first, c.last, c.cells);
    EXPECT_DOUBLE_EQ(ends.AtStart, c.atStart);
    EXPECT_DOUBLE_EQ(ends.AtEnd, c.atEnd);
  }
}

TEST(AxisTicks, LabelsSlideInsideAndGiveWayToTheTitleAndTheirNeighbours) {
  const std::vector<AxisTick> ticks = {{2, 0}, {50, 1}, {70, 2}, {120, 3}, {195, 4}};
  struct Case {
    const char* name;
    int titlePx;
    std::vector<std::size_t> shown;
    std::vector<int> lefts;
  };
  // Labels 20 pixels wide, gap 6, axis 200 pixels. Tick 2 is too close to
  // tick 1; ticks 0 and 4 slide inward.
  const Case cases[] = {
      {"no title", 0, {0, 1, 3, 4}, {0, 40, 110, 180}},
      {"title of 70 pixels takes the end", 70, {0, 1, 3}, {0, 40, 104}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Labels 20 wide are centred on pixels 2, 50, 70, 120 and 195. The first slides from -8 to 0
    // and the last from 185 to 180. The one at 70 would start at 60, right where its neighbour
    // ends, without the gap of 6. A 70-pixel title takes 130 to 200, so the label at 120 moves to
    // 104 to keep 6 clear, and the one at 195 is dropped.
    const std::vector<PlacedLabel> placed = PlaceLabels(ticks, std::vector<int>(ticks.size(), 20), 200, c.titlePx, 6);
    ASSERT_EQ(placed.size(), c.shown.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].Tick, c.shown[i]);
      EXPECT_EQ(placed[i].LeftPx, c.lefts[i]);
    }
  }
}

TEST(AxisTicks, TitleArrowPointsToGrowingValues) {
  // The arrow follows growing values: it comes after the title when they grow to the right, and
  // before it otherwise.
  EXPECT_EQ(AxisTitle("X", "mm", true), "X mm \u2192");
  EXPECT_EQ(AxisTitle("X", "mm", false), "\u2190 X mm");
  EXPECT_EQ(AxisTitle("Y", "µm", false), "\u2190 Y µm");
}

TEST(Readouts, WrapEvenlyIntoTheRowsTheyNeed) {
  struct Case {
    const char* name;
    int widthPx;
    int perRow;
  };
  // Fields of 150 pixels with 4 between them: five need 766.
  const Case cases[] = {
      {"all in one row", 766, 5},
      {"one short of a row goes three and two", 765, 3},
      {"three fit", 460, 3},
      {"two fit: three rows of two", 310, 2},
      {"narrower than a field still shows one per row", 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Five fields of 150 with gaps of 4 need 5 × 150 + 4 × 4 = 766. At 765 four fit, so two rows
    // are needed and the five split as evenly as they can, three to a row. At 310 two fit, so
    // three rows are needed, two to a row.
    EXPECT_EQ(ReadoutsPerRow(150, 4, c.widthPx, 5), c.perRow);
  }
}

}  // namespace
}  // namespace viewer_ui
