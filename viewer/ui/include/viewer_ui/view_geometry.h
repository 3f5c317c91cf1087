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

// Zoom steps of the thumbnail ("25 %" … "500 %").
inline constexpr std::array<double, 8> kZoomFactors = {0.25, 0.5, 0.75, 1, 2, 3, 4, 5};
inline constexpr int kDefaultZoomIndex = 3;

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
// (clamped to the table). The square at 100 % shows as many points as the
// 400-pixel top view has pixels, but never more than the whole thumbnail.
int ZoomSquareSide(std::int32_t pointsX, std::int32_t pointsY, PixelSize thumbnail, int zoomIndex);
// A zoom step is offered only when its square fits into the thumbnail.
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

// End of a profile line in the preview: the centre of the cell's pixel area.
PixelPoint PreviewPixelOfCell(std::int32_t pointsX, std::int32_t pointsY, PixelSize preview,
                              double column, double line);

}  // namespace viewer_ui
