/*
 * Draws a colour bar from the layout LayOutColorBar computes with the painter's own font and
 * device, so the text it measured and the text drawn agree.
 */
#include "viewer_render/color_bar_painter.h"

#include <QColor>

#include "viewer_render/color_bar_layout.h"

namespace viewer_render {

void PaintColorBar(QPainter& painter, QRect area, const viewer::ColorBar& bar, const viewer::DisplayUnits& units) {
  const ColorBarLayout layout = LayOutColorBar(QRectF(area), bar, units, QFontMetricsF(painter.font(), painter.device()));
  // An empty bar yields no labels, while a non-empty one always has its lowest-end label, so this
  // one test catches the empty case.
  if (layout.Labels.empty()) return;
  painter.save();
  const QRectF strip = layout.Strip;
  const auto cells = static_cast<double>(bar.Cells.size());
  for (std::size_t k = 0; k < bar.Cells.size(); ++k) {
    // Neighbours compute their shared edge alike, so no seam shows between them.
    const double lower = strip.bottom() - static_cast<double>(k) / cells * strip.height();
    // Cell k spans k/n to (k+1)/n of the strip from the bottom; with 4 cells on a strip 100 px
    // high ending at y 200, cell 1 fills 150 to 175.
    const double upper = strip.bottom() - static_cast<double>(k + 1) / cells * strip.height();
    painter.fillRect(QRectF(strip.left(), upper, strip.width(), lower - upper), QColor::fromRgb(bar.Cells[k]));
  }
  // The frame is drawn after the cells, unfilled, so its outline lies over their outer edges.
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(strip);
  painter.drawText(layout.CaptionBox, Qt::AlignLeft | Qt::AlignVCenter, layout.Caption);
  for (const ColorBarLabel& label : layout.Labels) {
    painter.drawLine(QPointF(strip.right(), label.TickY), QPointF(strip.right() + layout.TickLength, label.TickY));
    painter.drawText(label.Box, Qt::AlignLeft | Qt::AlignVCenter, label.Text);
  }
  painter.restore();
}

}  // namespace viewer_render
