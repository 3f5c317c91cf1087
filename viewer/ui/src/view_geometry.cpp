/*
 * Pixel geometry for the area view: thumbnail and view sizes, the zoom square on the thumbnail,
 * and the window of map lines and columns that the square selects. It also lays out the view with
 * its rulers, strips and colour bar, and converts between view pixels and map cells. Map lines
 * count up from the bottom while pixels count down from the top, so each pixel/cell conversion
 * flips the line axis through pointsY, and MapWindow's FirstLine is an offset from the map's top.
 * Divisors are held at 1 or more.
 */
#include "viewer_ui/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace viewer_ui {

// nearbyint follows the current rounding mode, which rounds ties to even by default: 2.5 gives 2
// and 3.5 gives 4.
int Nearest(double x) { return static_cast<int>(std::nearbyint(x)); }

PixelSize ThumbnailSize(double aspectX, double aspectY) {
  return {std::max(1, Nearest(aspectX * kThumbnailSidePx)),
          std::max(1, Nearest(aspectY * kThumbnailSidePx))};
}

namespace {

// Thumbnail pixels spanned by kTopViewSidePx map points, on whichever axis gives fewer, capped at
// the thumbnail's smaller side. E.g. if kTopViewSidePx were 400, a 1000-line map on a 200 px high
// thumbnail gives 400 / 1000 * 200 = 80 by lines. An empty map gets the smaller side.
int BaseSide(std::int32_t pointsX, std::int32_t pointsY, PixelSize thumbnail) {
  if (pointsX <= 0 || pointsY <= 0) return std::min(thumbnail.Width, thumbnail.Height);
  const double byLines = kTopViewSidePx / static_cast<double>(pointsY) * thumbnail.Height;
  const double byColumns = kTopViewSidePx / static_cast<double>(pointsX) * thumbnail.Width;
  int side = Nearest(std::min(byLines, byColumns));
  if (side > thumbnail.Width || side > thumbnail.Height) {
    side = std::min(thumbnail.Width, thumbnail.Height);
  }
  return side;
}

}  // namespace

int ZoomSquareSide(std::int32_t pointsX, std::int32_t pointsY, PixelSize thumbnail, int zoomIndex) {
  // An out-of-range zoom index falls back to the nearest end of kZoomFactors.
  zoomIndex = std::clamp(zoomIndex, 0, static_cast<int>(kZoomFactors.size()) - 1);
  const double factor = kZoomFactors[static_cast<std::size_t>(zoomIndex)];
  return std::max(1, Nearest(BaseSide(pointsX, pointsY, thumbnail) / factor));
}

bool ZoomFits(std::int32_t pointsX, std::int32_t pointsY, PixelSize thumbnail, int zoomIndex) {
  if (zoomIndex == kFitZoomIndex) return true;
  const int side = ZoomSquareSide(pointsX, pointsY, thumbnail, zoomIndex);
  return side <= thumbnail.Width && side <= thumbnail.Height;
}

MapWindow WindowFromSquare(std::int32_t pointsX, std::int32_t pointsY, PixelSize thumbnail,
                           int squareLeftPx, int squareTopPx, int squareSidePx, PixelSize viewSize) {
  MapWindow window;
  const double width = std::max(1, thumbnail.Width);
  const double height = std::max(1, thumbnail.Height);
  // The square's side as a share of the thumbnail, times the map size. E.g. a 40 px side on a 200
  // px high thumbnail of 1000 lines shows 200 lines, and a top at 50 px starts 250 lines from the
  // top.
  window.VisibleLines = std::max(1, Nearest(squareSidePx / height * pointsY));
  window.VisibleColumns = std::max(1, Nearest(squareSidePx / width * pointsX));
  window.VisibleLines = std::min(window.VisibleLines, std::max(1, pointsY));
  window.VisibleColumns = std::min(window.VisibleColumns, std::max(1, pointsX));
  window.FirstColumn = Nearest(squareLeftPx / width * pointsX);
  window.FirstLine = static_cast<std::int32_t>(std::trunc(squareTopPx / height * pointsY));
  // A square that touches the thumbnail's bottom edge is pinned to the map's last lines, so
  // truncating FirstLine cannot leave it short of the bottom.
  if (squareTopPx + squareSidePx >= thumbnail.Height) {
    window.FirstLine = pointsY - window.VisibleLines;
  }
  // Rounding may push the window past the right or bottom edge by a point;
  // it must never show cells the map does not have.
  window.FirstColumn = std::clamp(window.FirstColumn, 0, std::max(0, pointsX - window.VisibleColumns));
  window.FirstLine = std::clamp(window.FirstLine, 0, std::max(0, pointsY - window.VisibleLines));
  window.PixelsPerColumn = static_cast<double>(viewSize.Width) / window.VisibleColumns;
  window.PixelsPerLine = static_cast<double>(viewSize.Height) / window.VisibleLines;
  return window;
}

MapWindow WholeMapWindow(std::int32_t pointsX, std::int32_t pointsY, PixelSize viewSize) {
  MapWindow window;
  window.VisibleColumns = std::max(1, pointsX);
  window.VisibleLines = std::max(1, pointsY);
  window.PixelsPerColumn = static_cast<double>(viewSize.Width) / window.VisibleColumns;
  window.PixelsPerLine = static_cast<double>(viewSize.Height) / window.VisibleLines;
  return window;
}

PixelSize FitViewSize(double aspectX, double aspectY, PixelSize room) {
  // The negated tests also catch NaN; a bad aspect gives a square view.
  if (!(aspectX > 0) || !(aspectY > 0)) aspectX = aspectY = 1;
  const double width = std::max(1, room.Width);
  const double height = std::max(1, room.Height);
  // E.g. aspect 2:1 in a 300 by 200 room: scale is min(150, 200) = 150, so the view is 300 by 150.
  const double scale = std::min(width / aspectX, height / aspectY);
  return {std::clamp(Nearest(aspectX * scale), 1, static_cast<int>(width)),
          std::clamp(Nearest(aspectY * scale), 1, static_cast<int>(height))};
}

AreaLayout LayOutArea(PixelSize area, const AreaParts& parts, bool fit, double aspectX, double aspectY) {
  const int bar = parts.ColorBarPx > 0 ? parts.ColorBarPx + parts.GapPx : 0;
  const int fixedX = 2 * parts.MarginPx + parts.RulerPx + 2 * parts.GapPx + bar;
  const int fixedY = 2 * parts.MarginPx + parts.RulerPx + 2 * parts.GapPx;
  // The room left for the strips once the fixed parts and a kTopViewSidePx view are taken. The
  // strip shrinks with it but never below 40 px, or below StripPx if that is smaller.
  const int spare = std::min(area.Width - fixedX, area.Height - fixedY) - kTopViewSidePx;
  const int strip = std::clamp(spare, std::min(40, parts.StripPx), parts.StripPx);
  const int aroundX = fixedX + strip;
  const int aroundY = fixedY + strip;
  const PixelSize room{std::max(1, area.Width - aroundX), std::max(1, area.Height - aroundY)};
  PixelSize view = fit ? FitViewSize(aspectX, aspectY, room) : FitViewSize(1, 1, room);

  AreaLayout layout;
  const int left = std::max(0, (area.Width - view.Width - aroundX) / 2) + parts.MarginPx;
  const int top = parts.MarginPx;
  const int inner = parts.RulerPx + parts.GapPx;
  // The rulers sit above and left of the view, and the strips right of it and below it. The colour
  // bar goes right of the vertical strip.
  layout.TopView = {left + inner, top + inner, view.Width, view.Height};
  layout.RulerX = {left + inner, top, view.Width, parts.RulerPx};
  layout.RulerY = {left, top + inner, parts.RulerPx, view.Height};
  layout.StripY = {layout.TopView.Right() + parts.GapPx, top + inner, strip, view.Height};
  layout.StripX = {left + inner, layout.TopView.Bottom() + parts.GapPx, view.Width, strip};
  if (parts.ColorBarPx > 0) {
    layout.ColorBar = {layout.StripY.Right() + parts.GapPx, top + inner, parts.ColorBarPx, view.Height};
  }
  return layout;
}

// Fields are spread evenly over the rows. E.g. 7 fields with room for 5 need 2 rows, and 7 over 2
// rows gives 4 per row rather than 5 and 2.
int ReadoutsPerRow(int fieldWidthPx, int spacingPx, int widthPx, int fieldCount) {
  if (fieldCount <= 0) return 1;
  const int fitting = std::clamp((widthPx + spacingPx) / std::max(1, fieldWidthPx + spacingPx), 1, fieldCount);
  const int rows = (fieldCount + fitting - 1) / fitting;
  return (fieldCount + rows - 1) / rows;
}

GridCell CellAtPixel(const MapWindow& window, std::int32_t pointsX, std::int32_t pointsY, int xPx,
                     int yPx) {
  GridCell cell;
  // trunc rounds toward zero; the clamps below keep the column inside the map.
  cell.Column = static_cast<std::int32_t>(std::trunc(xPx / window.PixelsPerColumn + window.FirstColumn));
  // The row of cells under the pixel, counted from the window's top; taken
  // as PointsY - FirstLine - y / PixelsPerLine alone, the top pixel row of
  // every cell would read the line above it.
  const auto rowFromTop = static_cast<std::int32_t>(std::floor(yPx / window.PixelsPerLine));
  // E.g. PixelsPerLine 4 and y 9 give rowFromTop 2, so with pointsY 100 and FirstLine 10 the line
  // is 87.
  cell.Line = pointsY - 1 - window.FirstLine - rowFromTop;
  if (cell.Column >= pointsX) cell.Column = pointsX - 1;
  if (cell.Line >= pointsY) cell.Line = pointsY - 1;
  cell.Column = std::max(cell.Column, 0);
  cell.Line = std::max(cell.Line, 0);
  return cell;
}

PixelPoint PixelOfCell(const MapWindow& window, std::int32_t pointsY, GridCell cell) {
  return {Nearest((cell.Column - window.FirstColumn) * window.PixelsPerColumn),
          Nearest((pointsY - window.FirstLine - cell.Line - 1) * window.PixelsPerLine)};
}

bool CellInWindow(const MapWindow& window, std::int32_t pointsY, GridCell cell) {
  const std::int32_t bottom = window.BottomLine(pointsY);
  return cell.Column >= window.FirstColumn && cell.Column < window.FirstColumn + window.VisibleColumns &&
         cell.Line >= bottom && cell.Line < bottom + window.VisibleLines;
}

PixelPoint CentreOfCell(const MapWindow& window, std::int32_t pointsY, GridCell cell) {
  return {Nearest((cell.Column - window.FirstColumn + 0.5) * window.PixelsPerColumn),
          Nearest((pointsY - window.FirstLine - cell.Line - 0.5) * window.PixelsPerLine)};
}

PixelRect PointLabelRect(PixelPoint mark, PixelSize text, PixelSize view) {
  constexpr int kGapPx = 3;
  // The label first goes above-right of the mark with a 3 px gap. It moves to the left when it
  // would pass the right edge and below when it would pass the top, then is clamped into the view.
  // max(0, ...) keeps the clamp bounds in order for a label wider or taller than the view.
  PixelRect r{mark.X + kGapPx, mark.Y - kGapPx - text.Height, text.Width, text.Height};
  if (r.Right() > view.Width) r.Left = mark.X - kGapPx - text.Width;
  if (r.Top < 0) r.Top = mark.Y + kGapPx;
  r.Left = std::clamp(r.Left, 0, std::max(0, view.Width - text.Width));
  r.Top = std::clamp(r.Top, 0, std::max(0, view.Height - text.Height));
  return r;
}

PixelPoint PreviewPixelOfCell(std::int32_t pointsX, std::int32_t pointsY, PixelSize preview,
                              double column, double line) {
  const double px = std::max(1, pointsX);
  const double py = std::max(1, pointsY);
  // Fractional cell positions map to the cell centre in the preview, with the line axis flipped.
  // E.g. column 0 of a 100-column map on a 200 px preview lands at x = 1.
  return {Nearest((column + 0.5) / px * preview.Width), Nearest((py - line - 0.5) / py * preview.Height)};
}

}  // namespace viewer_ui
