/*
 * Draws a fixed-size vertical bar with a frame and a gradient from dark blue at the top to pale
 * blue at the bottom over the travel. A red marker sits at the level set by SetLevel, and the bar
 * repaints only when that level changes.
 */
#include "range_bar.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

#include "probeview/probe_model.h"

namespace probeview_ui {

namespace {

constexpr int kBarWidthPx = 15;
constexpr int kBorderPx = 3;
constexpr int kMarkerHeightPx = 3;

}  // namespace

RangeBar::RangeBar(QWidget* parent) : QWidget(parent) {
  setFixedSize(kBarWidthPx, probeview::kLevelTravelPx + 2 * kBorderPx);
}

void RangeBar::SetLevel(int topPx) {
  // Out-of-range levels are pinned to the travel's ends, so the marker never leaves the bar.
  const int level = std::clamp(topPx, 0, probeview::kLevelTravelPx);
  if (level == levelPx_) return;
  levelPx_ = level;
  update();
}

QSize RangeBar::sizeHint() const { return size(); }

void RangeBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  // Near end of the range at the top, as the distance edits beside the bar.
  const QRect travel(kBorderPx, kBorderPx, kBarWidthPx - 2 * kBorderPx, probeview::kLevelTravelPx);
  QLinearGradient shade(travel.topLeft(), travel.bottomLeft());
  shade.setColorAt(0.0, QColor(0, 90, 200));
  shade.setColorAt(1.0, QColor(170, 215, 255));
  painter.fillRect(travel, shade);
  // The 3-pixel marker is centred on the level: at level 0 its top is 3 + 0 - 1 = 2.
  const int markerTop = kBorderPx + levelPx_ - kMarkerHeightPx / 2;
  painter.fillRect(QRect(0, markerTop, kBarWidthPx, kMarkerHeightPx), Qt::red);
}

}  // namespace probeview_ui
