#pragma once

#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <vector>

#include "viewer/color_bar.h"
#include "viewer/value_format.h"

namespace viewer_render {

// Width of the colour bar's height labels in the shared number format.
inline constexpr int kColorBarLabelWidth = 7;

struct ColorBarLabel {
  QString Text;
  double TickY = 0;  // where its tick meets the bar, pixels
  QRectF Box;        // the text, beside the bar
};

// Where the parts of a colour bar go inside an area: the unit caption on
// top, the coloured strip down the left, a tick and a label for every
// height mark that has room. The strip leaves half a line above and below
// it so that the end labels, centred on the strip's ends, stay inside.
struct ColorBarLayout {
  QString Caption;  // "Z (mm)"
  QRectF CaptionBox;
  QRectF Strip;
  double TickLength = 0;
  // The ends first (the lowest height, then the highest), then every round
  // height whose label keeps clear of the labels already placed.
  std::vector<ColorBarLabel> Labels;
};

// Empty (no strip, no labels) for an empty bar.
ColorBarLayout LayOutColorBar(const QRectF& area, const viewer::ColorBar& bar, const viewer::DisplayUnits& units,
                              const QFontMetricsF& metrics);

// The width a colour bar needs to show all its labels whole.
double ColorBarWidth(const viewer::ColorBar& bar, const viewer::DisplayUnits& units, const QFontMetricsF& metrics);

}  // namespace viewer_render
