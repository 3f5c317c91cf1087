/*
 * Places a colour bar's caption, strip, ticks and height labels inside a given area, and measures
 * the width such a bar needs. ColorBarWidth and LayOutColorBar share the tick and gap sizes and
 * the same label text, and ColorBarWidth counts the widest strip the layout allows, so a bar given
 * that width holds every label it places. Labels are placed greedily: both ends first, then each
 * inner tick only if its padded box misses every label already kept.
 */
#include "viewer_render/color_bar_layout.h"

#include <algorithm>

namespace viewer_render {

namespace {

constexpr double kStripWidth = 20;
constexpr double kTickLength = 4;
constexpr double kLabelGap = 3;

QString LabelText(float heightMm, const viewer::DisplayUnits& units) {
  return QString::fromStdString(viewer::FormatValue(kColorBarLabelWidth, static_cast<double>(heightMm), units));
}

QString CaptionOf(const viewer::DisplayUnits& units) {
  return QStringLiteral("Z (%1)").arg(QString::fromStdString(units.LengthUnit));
}

}  // namespace

double ColorBarWidth(const viewer::ColorBar& bar, const viewer::DisplayUnits& units, const QFontMetricsF& metrics) {
  double labels = 0;
  for (const viewer::ColorBarTick& tick : bar.Ticks) {
    labels = std::max(labels, metrics.horizontalAdvance(LabelText(tick.HeightMm, units)));
  }
  // Strip, tick, gap and the widest tick label side by side, or the caption if that is wider;
  // labels 50 px wide give 20 + 4 + 3 + 50 = 77 px.
  return std::max(kStripWidth + kTickLength + kLabelGap + labels, metrics.horizontalAdvance(CaptionOf(units)));
}

ColorBarLayout LayOutColorBar(const QRectF& area, const viewer::ColorBar& bar, const viewer::DisplayUnits& units,
                              const QFontMetricsF& metrics) {
  ColorBarLayout layout;
  if (bar.Empty()) return layout;
  const double line = metrics.height();
  layout.Caption = CaptionOf(units);
  layout.CaptionBox = QRectF(area.left(), area.top(), area.width(), line);
  const double top = area.top() + 1.5 * line;
  // Held at `top` so that a very short area gives a strip of zero height rather than a negative
  // one.
  const double bottom = std::max(top, area.bottom() - 0.5 * line);
  // Three tenths of the area's width, kept between 6 and 20 px: a 90 px area gets 20, a 10 px area
  // gets 6.
  const double stripWidth = std::clamp(area.width() * 0.3, 6.0, kStripWidth);
  layout.Strip = QRectF(area.left(), top, stripWidth, bottom - top);
  layout.TickLength = kTickLength;

  const double textLeft = layout.Strip.right() + kTickLength + kLabelGap;
  auto labelAt = [&](const viewer::ColorBarTick& tick) {
    ColorBarLabel label;
    label.Text = LabelText(tick.HeightMm, units);
    // Position runs from 0 at the strip's bottom to 1 at its top; on a strip from 90 to 590,
    // position 0.25 gives 590 - 125 = 465.
    label.TickY = layout.Strip.bottom() - tick.Position * layout.Strip.height();
    label.Box = QRectF(textLeft, label.TickY - line / 2, metrics.horizontalAdvance(label.Text), line);
    return label;
  };
  // A little air between labels keeps neighbours apart to the eye.
  auto clear = [&](const ColorBarLabel& label) {
    // Widened by 0.3 line above and below, so neighbours need about 0.6 line of air between their
    // boxes.
    const QRectF padded = label.Box.adjusted(0, -line * 0.3, 0, line * 0.3);
    return std::none_of(layout.Labels.begin(), layout.Labels.end(),
                        [&](const ColorBarLabel& placed) { return placed.Box.intersects(padded); });
  };
  // The ends go in without the clearance test so they always show; a bar with a single tick gets
  // just that one label.
  layout.Labels.push_back(labelAt(bar.Ticks.front()));
  if (bar.Ticks.size() > 1) layout.Labels.push_back(labelAt(bar.Ticks.back()));
  for (std::size_t i = 1; i + 1 < bar.Ticks.size(); ++i) {
    ColorBarLabel label = labelAt(bar.Ticks[i]);
    if (clear(label)) layout.Labels.push_back(std::move(label));
  }
  return layout;
}

}  // namespace viewer_render
