#pragma once

#include <QFontMetricsF>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "viewer/value_format.h"

namespace viewer {
class TZHolder;
}

namespace viewer_render {

// Where a map lies: its lengths for the aspect ratio and the coordinates of
// its edges for the axes, mm. Column 0 is the left edge and line 0 the
// bottom edge of the picture, whichever way the coordinates run.
struct MapExtent {
  double LengthXMm = 1;
  double WidthYMm = 1;
  double LeftXMm = 0;    // X of column 0
  double RightXMm = 1;   // X of the last column
  double BottomYMm = 0;  // Y of line 0
  double TopYMm = 1;     // Y of the last line
};

// The holder's extent: LengthX and WidthY, and the X of its first and last
// columns and the Y of its first and last lines. Where the coordinates do
// not spread (one column, or equal values) they run from the start over the
// length; a length that is not positive is taken from the coordinates, and
// failing that is a nominal 1 mm, so that every map gets a picture.
MapExtent MapExtentOf(const viewer::TZHolder& holder);

struct AxisLabel {
  QString Text;
  double Pixel = 0;  // x of an X tick, y of a Y tick
  QRectF Box;
};

// The batch picture of an area map, in pixels of the picture.
struct MapPictureLayout {
  QRectF TitleBox;
  // The map's extent at its true aspect ratio (LengthX : WidthY): the
  // centres of the edge points lie on its edges.
  QRectF Plot;
  std::vector<AxisLabel> XLabels;  // left to right, under the plot
  std::vector<AxisLabel> YLabels;  // bottom to top, left of the plot
  double TickLength = 0;
  QString XCaption, YCaption;  // "X (mm)", "Y (mm)"
  QRectF XCaptionBox, YCaptionBox;
  // The area for PaintColorBar: its strip lines up with the plot (or, for a
  // flat map, with the space the plot could have taken).
  QRectF ColorBarArea;
  double ScaleBarMm = 0;  // a round length
  QString ScaleText;      // "10 mm"
  QLineF ScaleBar;
  QRectF ScaleTextBox;
};

// Label widths in the shared number format.
inline constexpr int kAxisLabelWidth = 7;

// `colorBarWidth`: what the colour bar needs (ColorBarWidth).
MapPictureLayout LayOutMapPicture(QSizeF picture, const MapExtent& extent, const viewer::DisplayUnits& units,
                                  double colorBarWidth, const QFontMetricsF& labels, const QFontMetricsF& title);

}  // namespace viewer_render
