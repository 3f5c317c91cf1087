// The plain rules under the area views: zoom square, window, cell under a
// pixel, cross-hair axis lock, number format and the analysis decision.
#include <gtest/gtest.h>

#include "jobfile/job.h"
#include "viewer_ui/analysis_mode.h"
#include "viewer_ui/cross_hair.h"
#include "viewer_ui/value_format.h"
#include "viewer_ui/view_geometry.h"

namespace viewer_ui {
namespace {

// The expected values below take this thumbnail side as 286 pixels, the same number the window
// calls cap the square at.
constexpr PixelSize kSquareThumbnail{kThumbnailSidePx, kThumbnailSidePx};

TEST(ZoomSquare, SideAndWindowFollowTheMapSize) {
  struct Case {
    const char* name;
    std::int32_t points;
    int zoomIndex;
    int side;
    std::int32_t visible;
  };
  // 100 points: the 400-pixel rule gives 1144 pixels, more than the
  // thumbnail, so 100 % shows the whole map and 200 % half of it. 2000
  // points: nearest(400 / 2000 * 286) = 57 pixels, nearest(57 / 286 * 2000)
  // = 399 points.
  const Case cases[] = {
      {"100 points at 100 %", 100, 3, 286, 100},
      {"100 points at 200 %", 100, 4, 143, 50},
      {"100 points at 25 %", 100, 0, 1144, 100},
      {"2000 points at 100 %", 2000, 3, 57, 399},
      {"2000 points at 500 %", 2000, 7, 11, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The side comes from the map size, the thumbnail and the zoom index. Index 3 is 100 %, so 100
    // points fill all 286 pixels, and index 4 halves that to 143.
    const int side = ZoomSquareSide(c.points, c.points, kSquareThumbnail, c.zoomIndex);
    EXPECT_EQ(side, c.side);
    // The square is capped at the thumbnail side because a 1144-pixel square at 25 % cannot be
    // placed. Capped, it covers the whole map, so 25 % still shows 100 points. At 500 % on 2000
    // points, nearest(11 / 286 * 2000) = nearest(76.9) = 77.
    const MapWindow window = WindowFromSquare(c.points, c.points, kSquareThumbnail, 0, 0, std::min(side, 286),
                                              {kTopViewSidePx, kTopViewSidePx});
    EXPECT_EQ(window.VisibleColumns, c.visible);
    EXPECT_EQ(window.VisibleLines, c.visible);
  }
}

TEST(ZoomSquare, OnlyStepsThatFitAreOffered) {
  // ZoomFits refuses any step whose square is larger than the thumbnail. 1144 and 381 pixels both
  // exceed 286, so a 100-point map only offers 100 % and above.
  EXPECT_FALSE(ZoomFits(100, 100, kSquareThumbnail, 0));  // 25 %: 1144 pixels
  EXPECT_FALSE(ZoomFits(100, 100, kSquareThumbnail, 2));  // 75 %: 381 pixels
  EXPECT_TRUE(ZoomFits(100, 100, kSquareThumbnail, 3));
  // A large map makes even the smallest step fit: 228 pixels is inside 286.
  EXPECT_TRUE(ZoomFits(2000, 2000, kSquareThumbnail, 0));  // 228 pixels
}

TEST(MapWindowRules, SquareOnTheBottomEdgeShowsTheBottomLines) {
  // 1000 lines: a 57-pixel square whose top is at 229 would start at line
  // trunc(229 / 286 * 1000) = 800 and end past the map without the rule.
  const MapWindow window = WindowFromSquare(1000, 1000, kSquareThumbnail, 0, 229, 57, {400, 400});
  // nearest(57 / 286 * 1000) = nearest(199.3) = 199 lines.
  EXPECT_EQ(window.VisibleLines, 199);
  // The first line is pulled back from 800 to 801 so that the window ends exactly on the map's
  // last line.
  EXPECT_EQ(window.FirstLine, 1000 - 199);
  // FirstLine counts from the top while line numbers count from the bottom, so 1000 - 801 - 199 =
  // 0 is the map's lowest line.
  EXPECT_EQ(window.BottomLine(1000), 0);
}

TEST(MapWindowRules, RoundingNeverPushesTheWindowPastTheMap) {
  // 7 points, square of half the thumbnail at its right edge: nearest(3.5)
  // gives 4 columns from column nearest(3.5) = 4, one past the map.
  const MapWindow window = WindowFromSquare(7, 7, kSquareThumbnail, 143, 0, 143, {400, 400});
  // The rounded count of 4 columns is kept, and the start is moved back from 4 to 3. Columns 3..6
  // then end on the map's last column, 6.
  EXPECT_EQ(window.VisibleColumns, 4);
  EXPECT_EQ(window.FirstColumn, 3);
  EXPECT_EQ(window.FirstLine, 0);
}

TEST(MapWindowRules, CellUnderPixel) {
  // 100 x 50 map, 20 x 10 window from column 30, line 5 from the top: each
  // cell is 20 x 40 pixels of a 400 x 400 view.
  MapWindow window;
  window.FirstColumn = 30;
  window.FirstLine = 5;
  window.VisibleColumns = 20;
  window.VisibleLines = 10;
  window.PixelsPerColumn = 20;
  window.PixelsPerLine = 40;
  struct Case {
    const char* name;
    int x, y;
    std::int32_t column, line;
  };
  const Case cases[] = {
      {"top-left pixel is the window's first cell", 0, 0, 30, 44},
      {"last pixel row of the top cell", 19, 39, 30, 44},
      {"first pixel row of the second cell", 20, 40, 31, 43},
      {"bottom-right pixel", 399, 399, 49, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GridCell cell = CellAtPixel(window, 100, 50, c.x, c.y);
    EXPECT_EQ(cell.Column, c.column);
    EXPECT_EQ(cell.Line, c.line);
    // PixelOfCell gives the cell's top-left corner, so the corner is never right of or below any
    // pixel inside that cell.
    const PixelPoint corner = PixelOfCell(window, 50, cell);
    EXPECT_LE(corner.X, c.x);
    EXPECT_LE(corner.Y, c.y);
  }
}

TEST(MapWindowRules, CursorNeverReadsBeyondTheMap) {
  // Three columns stretched over 400 pixels: 133.3 pixels each.
  const MapWindow window = WindowFromSquare(3, 3, kSquareThumbnail, 0, 0, 286, {400, 400});
  const GridCell cell = CellAtPixel(window, 3, 3, 399, 399);
  EXPECT_EQ(cell.Column, 2);
  EXPECT_EQ(cell.Line, 0);
}

TEST(PointMarks, CellsInsideTheWindowAndTheirCentres) {
  // Columns 10..29 and lines 20..39 of a 100 x 50 map in 400 x 400 pixels:
  // 20 pixels per cell, line 39 at the top.
  MapWindow window;
  window.FirstColumn = 10;
  window.FirstLine = 10;  // 50 - 10 - 20 = 20 is the bottom line
  window.VisibleColumns = 20;
  window.VisibleLines = 20;
  window.PixelsPerColumn = 20;
  window.PixelsPerLine = 20;
  struct Case {
    const char* name;
    GridCell cell;
    bool inside;
    PixelPoint centre;
  };
  const Case cases[] = {
      {"top left", {10, 39}, true, {10, 10}},    {"bottom right", {29, 20}, true, {390, 390}},
      {"left of it", {9, 30}, false, {-10, 190}}, {"right of it", {30, 30}, false, {410, 190}},
      {"below it", {15, 19}, false, {110, 410}},  {"above it", {15, 40}, false, {110, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CellInWindow(window, 50, c.cell), c.inside);
    const PixelPoint centre = CentreOfCell(window, 50, c.cell);
    EXPECT_EQ(centre.X, c.centre.X);
    EXPECT_EQ(centre.Y, c.centre.Y);
    if (c.inside) {
      // For any inside cell, its centre maps back to the same cell, so the two conversions agree.
      const GridCell back = CellAtPixel(window, 100, 50, centre.X, centre.Y);
      EXPECT_EQ(back.Column, c.cell.Column);
      EXPECT_EQ(back.Line, c.cell.Line);
    }
  }
}

TEST(PointMarks, LabelsStayInTheViewBesideTheirMark) {
  const PixelSize view{400, 300};
  const PixelSize text{12, 16};
  struct Case {
    const char* name;
    PixelPoint mark;
    int left;
    int top;
  };
  // A label normally sits 3 pixels right of and above the mark: 100 + 3 = 103 and 100 - 16 - 3 =
  // 81. At the right edge it flips left, 395 - 3 - 12 = 380. At the top it drops below, 5 + 3 = 8.
  const Case cases[] = {
      {"above and right", {100, 100}, 103, 81},
      {"at the right edge: to the left", {395, 100}, 380, 81},
      {"at the top: below", {100, 5}, 103, 8},
      {"top right corner", {399, 0}, 384, 3},
      {"bottom left corner", {0, 299}, 3, 280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRect r = PointLabelRect(c.mark, text, view);
    EXPECT_EQ(r.Left, c.left);
    EXPECT_EQ(r.Top, c.top);
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Right(), view.Width);
    EXPECT_LE(r.Bottom(), view.Height);
    // The text never covers its own mark.
    EXPECT_FALSE(c.mark.X >= r.Left && c.mark.X < r.Right() && c.mark.Y >= r.Top && c.mark.Y < r.Bottom());
  }
}

TEST(CrossHair, ControlLocksTheAxisOfTheFirstMove) {
  using P = TCrossHairLock::Point;
  TCrossHairLock horizontal;
  // A move with Control up only records the point that the lock starts from.
  horizontal.Move({10, 20}, false);
  // The first locked move keeps Y at 20, which makes the lock horizontal. From then on only X
  // follows, even when Y moves.
  EXPECT_EQ(horizontal.Move({15, 20}, true), (P{15, 20}));  // same row: X decides
  EXPECT_EQ(horizontal.Move({30, 60}, true), (P{30, 20}));
  // Releasing Control frees both axes again.
  EXPECT_EQ(horizontal.Move({31, 61}, false), (P{31, 61}));  // released: both follow

  TCrossHairLock vertical;
  vertical.Move({10, 20}, false);
  // Y changed on the first locked move, so the lock is vertical even though X changed too. X then
  // stays at the recorded 10.
  EXPECT_EQ(vertical.Move({12, 25}, true), (P{10, 25}));  // row changed: Y only
  EXPECT_EQ(vertical.Move({50, 30}, true), (P{10, 30}));
}

TEST(CrossHair, MouseIsClampedToTheControl) {
  // Coordinates are held to 0 .. size - 1, so 400 on a 400-pixel control becomes 399.
  EXPECT_EQ(ClampToControl(-5, 400), 0);
  EXPECT_EQ(ClampToControl(400, 400), 399);
  EXPECT_EQ(ClampToControl(123, 400), 123);
}

TEST(ValueFormat, SharedNumberFormat) {
  struct Case {
    const char* name;
    int width;
    double valueMm;
    std::uint8_t units;
    const char* text;
  };
  // The width is the character count for a positive value: 6 gives 1.2346, five significant
  // digits, and a minus sign adds a seventh. Micrometres show 0.012345 mm × 1000 = 12.345. One
  // millimetre shows as 39.37 mils. A width of 10 keeps eight decimals.
  const Case cases[] = {
      {"five significant digits", 6, 1.23456789, jobfile::kUnitsMillimetres, "1.2346"},
      {"negative gets one more character", 6, -1.23456789, jobfile::kUnitsMillimetres, "-1.2346"},
      {"below 0.0001 is zero", 6, 0.00005, jobfile::kUnitsMillimetres, "0"},
      {"micrometres multiply by 1000", 6, 0.012345, jobfile::kUnitsMicrometres, "12.345"},
      {"mils", 6, 1.0, jobfile::kUnitsMils, "39.37"},
      {"bad height", 6, -1e10, jobfile::kUnitsMicrometres, "(Bad)"},
      {"ten characters for heights", 10, 0.123456789012, jobfile::kUnitsMillimetres, "0.12345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatValue(c.width, c.valueMm, UnitsFor(c.units)), c.text);
  }
  // The unit symbol follows after a space, and 0.5 mm is scaled to 500 µm.
  EXPECT_EQ(FormatValueUnit(6, 0.5, UnitsFor(jobfile::kUnitsMicrometres)), "500 µm");
}

TEST(AnalysisModes, DecidedByKindLinesAndHeights) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::int32_t pointsY;
    std::uint8_t flags;
    AnalysisMode mode;
  };
  // Both two-axis kinds give Area when there is more than one line. A single line of an area table
  // gives Profile, as one-axis and time-series tables do. With only kDataSnr set, there is no mode
  // at all.
  const Case cases[] = {
      {"area", jobfile::kKindTwoAxes, 5, jobfile::kDataZ, AnalysisMode::Area},
      {"other area family", jobfile::kKindTwoAxesB, 5, jobfile::kDataZ, AnalysisMode::Area},
      {"one line of an area table", jobfile::kKindTwoAxes, 1, jobfile::kDataZ, AnalysisMode::Profile},
      {"line table", jobfile::kKindOneAxis, 1, jobfile::kDataZ, AnalysisMode::Profile},
      {"time series", jobfile::kKindTimeSeries, 1, jobfile::kDataZ, AnalysisMode::Profile},
      {"no heights", jobfile::kKindTwoAxes, 5, jobfile::kDataSnr, AnalysisMode::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    jobfile::TJob job;
    job.ScanTableKind = c.kind;
    // PointsX stays at 4 in every case, so only the kind, the line count and the flags vary.
    job.SetPointsX(4);
    job.SetPointsY(c.pointsY);
    job.DataFlags = c.flags;
    EXPECT_EQ(AnalysisModeOf(job), c.mode);
  }
}

}  // namespace
}  // namespace viewer_ui
