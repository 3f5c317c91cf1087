/*
 * Works out where each part of a map picture goes, from the map's extent in millimetres, the
 * picture size and the measured fonts. MapExtentOf reads the holder's edge coordinates and lengths
 * with fallbacks, so every map gets a positive extent. LayOutMapPicture then reserves room for the
 * title, the Y labels, the colour bar and the rows below, fits the plot at the extent's aspect
 * ratio in the middle of what remains, and places round-valued axis labels, captions and a scale
 * bar relative to the plot. Axis values are chosen in display units and converted back to
 * millimetres for placement.
 */
#include "viewer_render/map_picture_layout.h"

#include <algorithm>
#include <cmath>

#include "viewer/round_steps.h"
#include "viewer/z_holder.h"

namespace viewer_render {

namespace {

constexpr int kMostTicks = 10;
constexpr double kTickLength = 4;
constexpr double kLabelGap = 3;
constexpr double kColorBarGap = 18;

// False for NaN or infinite values, so such edges fall back to start and length.
bool Spread(double a, double b) { return std::isfinite(a) && std::isfinite(b) && a != b; }

// Coordinates of the first and last of `count` grid positions: the array's
// when they spread, else start .. start + length.
void EdgesOf(const std::vector<float>& values, std::int32_t count, float start, double length, double& first,
             double& last) {
  // Needs at least two positions and an array that holds them; count 5 over 10, 12, 14, 16, 18
  // gives 10 and 18.
  if (count >= 2 && values.size() >= static_cast<std::size_t>(count)) {
    first = static_cast<double>(values.front());
    last = static_cast<double>(values[static_cast<std::size_t>(count) - 1]);
    if (Spread(first, last)) return;
  }
  // A start that is not finite is taken as 0.
  first = std::isfinite(start) ? static_cast<double>(start) : 0.0;
  last = first + length;
}

double LengthOr(float length, double fallback) {
  if (std::isfinite(length) && length > 0) return static_cast<double>(length);
  // A fallback that is not positive and finite gives the nominal 1 mm.
  return fallback > 0 && std::isfinite(fallback) ? fallback : 1.0;
}

QString Coordinate(double mm, const viewer::DisplayUnits& units) {
  return QString::fromStdString(viewer::FormatValue(kAxisLabelWidth, mm, units));
}

// Round coordinates between two edges, placed by `place`: the most (at
// most kMostTicks) whose labels keep `fits` true; when even the coarsest
// step does not fit (a plot a few pixels across), as many of its labels as
// fit one by one.
template <class Place, class Fits>
std::vector<AxisLabel> RoundLabels(double fromMm, double toMm, const viewer::DisplayUnits& units, Place place,
                                   Fits fits) {
  // Millimetres times Factor give display units; the min and max make reversed axes produce the
  // same values.
  const double low = std::min(fromMm, toMm) * units.Factor;
  const double high = std::max(fromMm, toMm) * units.Factor;
  std::vector<AxisLabel> labels;
  // Finest split first: ten parts, then nine, down to one, returning the first set whose labels
  // fit.
  for (int parts = kMostTicks; parts >= 1; --parts) {
    labels.clear();
    for (const double value : viewer::RoundValues(low, high, viewer::RoundStep(high - low, parts))) {
      labels.push_back(place(value / units.Factor, Coordinate(value / units.Factor, units)));
    }
    if (fits(labels)) return labels;
  }
  std::vector<AxisLabel> kept;
  // Adds labels one at a time and removes the last entry whenever `fits` fails; `fits` may reorder
  // the list while it checks it.
  for (AxisLabel& label : labels) {
    kept.push_back(std::move(label));
    if (!fits(kept)) kept.pop_back();
  }
  return kept;
}

// The largest length of 1, 2 or 5 times a power of ten within a fifth to a
// half of `span`.
double ScaleLength(double span) { return viewer::RoundStep(span, 5); }

}  // namespace

MapExtent MapExtentOf(const viewer::TZHolder& holder) {
  MapExtent extent;
  double left = 0, right = 0, bottom = 0, top = 0;
  // These lengths serve only to span edges whose coordinates do not spread.
  const double lengthGuess = LengthOr(holder.LengthX, 1.0);
  const double widthGuess = LengthOr(holder.WidthY, 1.0);
  EdgesOf(holder.X(), holder.PointsX, holder.StartX, lengthGuess, left, right);
  EdgesOf(holder.Y(), holder.PointsY, holder.StartY, widthGuess, bottom, top);
  extent.LeftXMm = left;
  extent.RightXMm = right;
  extent.BottomYMm = bottom;
  extent.TopYMm = top;
  // The holder's own length wins; otherwise the distance between the edges is used, so a zero
  // LengthX with edges 10 and 18 gives 8.
  extent.LengthXMm = LengthOr(holder.LengthX, std::fabs(right - left));
  extent.WidthYMm = LengthOr(holder.WidthY, std::fabs(top - bottom));
  return extent;
}

MapPictureLayout LayOutMapPicture(QSizeF picture, const MapExtent& extent, const viewer::DisplayUnits& units,
                                  double colorBarWidth, const QFontMetricsF& labels, const QFontMetricsF& title) {
  MapPictureLayout layout;
  const double width = picture.width();
  const double height = picture.height();
  // 1.5 % of the shorter side, at least 8 px: a 1200 x 900 picture gives 13.5.
  const double margin = std::max(8.0, 0.015 * std::min(width, height));
  const double line = labels.height();
  layout.TickLength = kTickLength;
  layout.TitleBox = QRectF(margin, margin, std::max(0.0, width - 2 * margin), title.height());
  layout.XCaption = QStringLiteral("X (%1)").arg(QString::fromStdString(units.LengthUnit));
  layout.YCaption = QStringLiteral("Y (%1)").arg(QString::fromStdString(units.LengthUnit));

  // The Y labels' column is as wide as the widest label the finest ticks give.
  double yLabelWidth = labels.horizontalAdvance(layout.YCaption) - 2 * kLabelGap;
  {
    // Display-unit values are converted back to mm before formatting, as RoundLabels does, so the
    // measured texts are the ones drawn.
    const double low = std::min(extent.BottomYMm, extent.TopYMm) * units.Factor;
    const double high = std::max(extent.BottomYMm, extent.TopYMm) * units.Factor;
    for (const double value : viewer::RoundValues(low, high, viewer::RoundStep(high - low, kMostTicks))) {
      yLabelWidth = std::max(yLabelWidth, labels.horizontalAdvance(Coordinate(value / units.Factor, units)));
    }
  }

  // Room around the plot: the Y labels left, the colour bar right, the
  // captions above, the X labels, their caption and the scale bar below.
  const double left = margin + yLabelWidth + kTickLength + kLabelGap;
  // The colour bar takes its own width plus an 18 px gap from the right side.
  const double right = width - margin - colorBarWidth - kColorBarGap;
  // Two lines under the title: the Y caption sits 1.5 lines above the plot and is one line tall,
  // leaving half a line of air on each side of it.
  const double top = layout.TitleBox.bottom() + 0.5 * line + 1.5 * line;
  // Tick, gap, X labels, gap, X caption, two gaps, scale bar row and margin; with 16 px lines and
  // a 13.5 px margin that is 77.5 px.
  const double below = kTickLength + kLabelGap + line + kLabelGap + line + 2 * kLabelGap + line + margin;
  const double bottom = height - below;
  // At least 1 px, so a picture too small for its margins still gets a plot.
  const double regionWidth = std::max(1.0, right - left);
  const double regionHeight = std::max(1.0, bottom - top);

  const double aspect = extent.LengthXMm / extent.WidthYMm;
  // The plot fills the width unless that would make it too tall: an extent of 100 x 50 mm in an
  // 800 x 500 region gives 800 x 400, centred 50 px down.
  const double plotWidth = std::max(1.0, std::min(regionWidth, regionHeight * aspect));
  const double plotHeight = std::max(1.0, plotWidth / aspect);
  // The plot and its colour bar stay together, in the middle of the room.
  const double plotLeft = left + std::max(0.0, (regionWidth - plotWidth) / 2);
  const double plotTop = top + std::max(0.0, (regionHeight - plotHeight) / 2);
  layout.Plot = QRectF(plotLeft, plotTop, plotWidth, plotHeight);
  const QRectF plot = layout.Plot;

  // A plot under 8 lines tall gives the colour bar the whole region's height instead of its own.
  const double barTop = plot.height() >= 8 * line ? plot.top() : top;
  const double barBottom = plot.height() >= 8 * line ? plot.bottom() : top + regionHeight;
  // 1.5 lines above for the caption and half a line below match LayOutColorBar's insets, so the
  // strip spans barTop to barBottom exactly.
  layout.ColorBarArea =
      QRectF(plot.right() + kColorBarGap, barTop - 1.5 * line, colorBarWidth, barBottom - barTop + 2 * line);

  const double xLabelTop = plot.bottom() + kTickLength + kLabelGap;
  layout.XLabels = RoundLabels(
      extent.LeftXMm, extent.RightXMm, units,
      [&](double mm, QString text) {
        // Linear from LeftXMm at the plot's left to RightXMm at its right, which also holds when
        // the X coordinates run backwards.
        const double x = plot.left() + (mm - extent.LeftXMm) / (extent.RightXMm - extent.LeftXMm) * plot.width();
        const double textWidth = labels.horizontalAdvance(text);
        return AxisLabel{std::move(text), x, QRectF(x - textWidth / 2, xLabelTop, textWidth, line)};
      },
      [&](std::vector<AxisLabel>& placed) {
        // Sorted left to right, neighbouring boxes need a full line height of space between them,
        // and the outermost boxes must lie inside the picture.
        std::sort(placed.begin(), placed.end(), [](const AxisLabel& a, const AxisLabel& b) { return a.Pixel < b.Pixel; });
        for (std::size_t i = 1; i < placed.size(); ++i) {
          if (placed[i].Box.left() - placed[i - 1].Box.right() < line) return false;
        }
        return placed.empty() || (placed.front().Box.left() >= 0 && placed.back().Box.right() <= width);
      });

  layout.YLabels = RoundLabels(
      extent.BottomYMm, extent.TopYMm, units,
      [&](double mm, QString text) {
        const double y = plot.bottom() - (mm - extent.BottomYMm) / (extent.TopYMm - extent.BottomYMm) * plot.height();
        const double textWidth = labels.horizontalAdvance(text);
        const double textRight = plot.left() - kTickLength - kLabelGap;
        return AxisLabel{std::move(text), y, QRectF(textRight - textWidth, y - line / 2, textWidth, line)};
      },
      [&](std::vector<AxisLabel>& placed) {
        // Sorted bottom to top (largest y first); ticks must be at least 1.6 lines apart, which
        // keeps one-line boxes from touching.
        std::sort(placed.begin(), placed.end(), [](const AxisLabel& a, const AxisLabel& b) { return a.Pixel > b.Pixel; });
        for (std::size_t i = 1; i < placed.size(); ++i) {
          if (placed[i - 1].Pixel - placed[i].Pixel < 1.6 * line) return false;
        }
        return true;
      });

  layout.XCaptionBox = QRectF(plot.left(), xLabelTop + line + kLabelGap, plot.width(), line);
  // Over the Y labels' column, wherever the plot sits.
  const double yColumnLeft = plot.left() - kTickLength - kLabelGap - yLabelWidth;
  // Starts over the widest Y label and reaches the plot's left edge, covering the tick and gap as
  // well.
  layout.YCaptionBox = QRectF(yColumnLeft, plot.top() - 1.5 * line, plot.left() - yColumnLeft, line);

  const double spanMm = std::fabs(extent.RightXMm - extent.LeftXMm);
  // Chosen in display units so that the length is round as shown, then stored back in mm.
  layout.ScaleBarMm = ScaleLength(spanMm * units.Factor) / units.Factor;
  layout.ScaleText = QStringLiteral("%1 %2").arg(
      QString::fromStdString(viewer::FormatPlain(kAxisLabelWidth, layout.ScaleBarMm * units.Factor)),
      QString::fromStdString(units.LengthUnit));
  // 50 mm of a 100 mm span on an 800 px plot is 400 px; the bar ends at the plot's right edge.
  const double scalePixels = layout.ScaleBarMm / spanMm * plot.width();
  const double scaleTop = layout.XCaptionBox.bottom() + 2 * kLabelGap;
  const double scaleY = scaleTop + line / 2;
  layout.ScaleBar = QLineF(plot.right() - scalePixels, scaleY, plot.right(), scaleY);
  const double scaleTextWidth = labels.horizontalAdvance(layout.ScaleText);
  // The right-aligned text ends two gaps to the left of where the bar starts.
  layout.ScaleTextBox =
      QRectF(layout.ScaleBar.x1() - 2 * kLabelGap - scaleTextWidth, scaleTop, scaleTextWidth, line);
  return layout;
}

}  // namespace viewer_render
