/*
 * Shows a color bar that the render library builds and paints from a z-holder's data. SetHolder
 * stores the holder and display units as pointers. Refresh rebuilds the bar from the holder, or
 * leaves it empty when there is no holder or no points, and then schedules a repaint. ShowBar
 * installs a ready bar instead. Painting and the data-based width both need units; without them
 * the control paints only its background.
 */
#include "viewer_ui/color_bar_control.h"

#include <QPainter>
#include <cmath>
#include <utility>

#include "viewer/z_holder.h"
#include "viewer_render/color_bar_layout.h"
#include "viewer_render/color_bar_painter.h"

namespace viewer_ui {

TColorBarControl::TColorBarControl(QWidget* parent) : QWidget(parent) {}

void TColorBarControl::SetHolder(const viewer::TZHolder* holder, const DisplayUnits* units) {
  holder_ = holder;
  units_ = units;
}

void TColorBarControl::Refresh() {
  bar_ = holder_ != nullptr && holder_->Points > 0 ? viewer::BuildColorBar(*holder_, kCells, kTicks)
                                                   : viewer::ColorBar{};
  update();
}

void TColorBarControl::ShowBar(viewer::ColorBar bar) {
  bar_ = std::move(bar);
  update();
}

int TColorBarControl::PreferredWidth() const {
  const QFontMetricsF metrics(font());
  if (units_ == nullptr || bar_.Empty()) {
    // Without units or with an empty bar, the width is the advance of a fixed sample label plus 30
    // pixels, so the control still has a width before any bar is built.
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("-88.8888")))) + 30;
  }
  return static_cast<int>(std::ceil(viewer_render::ColorBarWidth(bar_, *units_, metrics)));
}

void TColorBarControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  if (units_ == nullptr) return;
  painter.setPen(palette().color(QPalette::Text));
  viewer_render::PaintColorBar(painter, rect(), bar_, *units_);
}

}  // namespace viewer_ui
