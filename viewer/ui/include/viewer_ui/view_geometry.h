#pragma once

#include <array>
#include <cstdint>

// Pixel arithmetic of the area views: how the thumbnail's zoom square maps
// onto the map, and how a pixel of the top view maps onto a grid cell. Plain
// numbers so that the rules can be checked without widgets.
namespace viewer_ui {

inline constexpr int kThumbnailSidePx = 286;
inline constexpr int kTopViewSidePx = 400;
inline constexpr int kHistogramWidthPx = 269;
inline constexpr int kHistogramHeightPx = 109;

// Zoom steps of the thumbnail ("25 %" … "500 %"), and after them "Fit":
// the whole map in a top view of the map's own aspect, the choice a newly
// opened job starts with so that nothing of it is out of sight.
inline constexpr std::array<double, 8> kZoomFactors = {0.25, 0.5, 0.75, 1, 2, 3, 4, 5};
inline constexpr int kHundredPercentIndex = 3;
inline constexpr int kFitZoomIndex = static_cast<int>(kZoomFactors.size());
inline constexpr int kZoomChoices = kFitZoomIndex + 1;
inline constexpr int kDefaultZoomIndex = kFitZoomIndex;

// Whole number nearest to x, halves to the even neighbour.
int Nearest(double x);

struct PixelSize {
  int Width = 0;
  int Height = 0;
};

// The thumbnail's picture: AspectX and AspectY times 286 pixels, each at
// least 1.
PixelSize ThumbnailSize(double aspectX, double aspectY);

// Side of the zoom square in thumbnail pixels for zoom step `zoomIndex`
// (clamped to the percent steps). The square at 100 % shows as many points as the
// 400-pixel top view has pixels, but never more than the whole thumbnail.
int ZoomSquareSide(std::int32_t pointsX, std::int32_t pointsY, PixelSize thumbnail, int zoomIndex);
// A zoom step is offered only when its square fits into the thumbnail;
// "Fit" always is.
bool ZoomFits(std::int32_t pointsX, std::int32_t pointsY, PixelSize thumbnail, int zoomIndex);

// The part of the map the top view shows. Lines are counted from the top
// of the map: the window's top row is holder line PointsY - 1 - FirstLine.
struct MapWindow {
  std::int32_t FirstColumn = 0;
  std::int32_t FirstLine = 0;
  std::int32_t VisibleColumns = 1;
  std::int32_t VisibleLines = 1;
  double PixelsPerColumn = 1;
  double PixelsPerLine = 1;
  // The holder line at the window's bottom edge.
  std::int32_t BottomLine(std::int32_t pointsY) const { return pointsY - FirstLine - VisibleLines; }
};

// The window under the thumbnail's square (left, top, side in thumbnail
// pixels) for a top view of viewSize pixels.
MapWindow WindowFromSquare(std::int32_t pointsX, std::int32_t pointsY, PixelSize thumbnail,
                           int squareLeftPx, int squareTopPx, int squareSidePx, PixelSize viewSize);

// The whole map in a top view of viewSize pixels ("Fit").
MapWindow WholeMapWindow(std::int32_t pointsX, std::int32_t pointsY, PixelSize viewSize);

// The largest picture of aspect aspectX : aspectY (the holder's AspectX,
// AspectY) that fits into room, each side at least 1 pixel. An aspect that
// is not positive counts as square.
PixelSize FitViewSize(double aspectX, double aspectY, PixelSize room);

// Rectangles of the area analysis, in the area's pixels.
struct PixelRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int Right() const { return Left + Width; }
  int Bottom() const { return Top + Height; }
};

// How thick the parts around the top view are, from the fonts in use.
struct AreaParts {
  int RulerPx = 22;      // the rulers along the top and the left
  int StripPx = 100;     // the profile strips at most; less in a small area
  int ColorBarPx = 0;   // the colour scale right of the Y strip, 0 for none
  int MarginPx = 4;
  int GapPx = 2;
};

struct AreaLayout {
  PixelRect TopView, RulerX, RulerY, StripX, StripY, ColorBar;
};

// Places the top view with its rulers (top, left), strips (under, right)
// and colour scale (right of the Y strip) into an area of `area` pixels.
// The strips give way (down to 40 pixels) before the top view gets
// smaller than 400 pixels. The top view gets the largest picture
// of the given aspect ("Fit") or the largest square (the percent zooms),
// centred horizontally; at least 1 x 1 pixels.
AreaLayout LayOutArea(PixelSize area, const AreaParts& parts, bool fit, double aspectX, double aspectY);

// How many of `fieldCount` equal read-outs go side by side in widthPx: as
// many as fit, at least one, spread evenly over the rows they need (five
// in two rows go three and two, not four and one).
int ReadoutsPerRow(int fieldWidthPx, int spacingPx, int widthPx, int fieldCount);

struct GridCell {
  std::int32_t Column = 0;
  std::int32_t Line = 0;  // holder line, 0 at the bottom of the map
};

// The grid cell under top-view pixel (x, y); never PointsX or PointsY.
GridCell CellAtPixel(const MapWindow& window, std::int32_t pointsX, std::int32_t pointsY, int xPx,
                     int yPx);

// Top-left pixel of a grid cell in the top view (where its label goes).
struct PixelPoint {
  int X = 0;
  int Y = 0;
};
PixelPoint PixelOfCell(const MapWindow& window, std::int32_t pointsY, GridCell cell);

// Whether a grid cell lies inside the part of the map the top view shows.
bool CellInWindow(const MapWindow& window, std::int32_t pointsY, GridCell cell);

// The centre of a cell's pixels in the top view: where a point's mark goes.
PixelPoint CentreOfCell(const MapWindow& window, std::int32_t pointsY, GridCell cell);

// Where a point's name goes: its text of `text` pixels just above and right
// of the mark at `mark`, moved to the other side of the mark where it would
// leave the view, and never out of it.
PixelRect PointLabelRect(PixelPoint mark, PixelSize text, PixelSize view);

// End of a profile line in the preview: the centre of the cell's pixel area.
PixelPoint PreviewPixelOfCell(std::int32_t pointsX, std::int32_t pointsY, PixelSize preview,
                              double column, double line);

}  // namespace viewer_ui
