#include "viewer_ui/ruler_control.h"

#include <QPainter>
#include <algorithm>

namespace viewer_ui {

namespace {
constexpr int kThicknessPx = 22;
}

TRulerControl::TRulerControl(Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
  resize(kThicknessPx, kThicknessPx);
}

void TRulerControl::ShowLabel(const QString& text, int positionPx) {
  mode_ = 0;
  labels_[0] = text;
  positionPx_ = positionPx;
  update();
}

void TRulerControl::ShowRange(const QString (&labels)[5]) {
  mode_ = 1;
  std::copy(std::begin(labels), std::end(labels), std::begin(labels_));
  update();
}

void TRulerControl::Clear() {
  mode_ = 0;
  labels_[0].clear();
  positionPx_ = -1;
  update();
}

void TRulerControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  const bool horizontal = orientation_ == Orientation::Horizontal;
  const int length = horizontal ? width() : height();
  // Work in the ruler's own frame: along its length, across its thickness.
  if (!horizontal) {
    painter.translate(0, height());
    painter.rotate(-90);
  }
  for (int i = 0; i <= 20; ++i) {
    const int at = i * (length - 1) / 20;
    painter.drawLine(at, kThicknessPx - (i % 5 == 0 ? 7 : 4), at, kThicknessPx - 1);
  }
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetrics metrics(painter.font());
  const auto drawCentred = [&](const QString& text, int centre) {
    const int textWidth = metrics.horizontalAdvance(text);
    const int left = std::clamp(centre - textWidth / 2, 1, std::max(1, length - textWidth - 1));
    painter.drawText(left, metrics.ascent() + 1, text);
    return QRect(left, 1, textWidth, metrics.height());
  };
  if (mode_ == 0) {
    if (positionPx_ < 0 || labels_[0].isEmpty()) return;
    // Vertical rulers measure from the bottom in their rotated frame.
    const int along = horizontal ? positionPx_ : length - 1 - positionPx_;
    const QRect box = drawCentred(labels_[0], along);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(along, box.bottom() + 1, along, kThicknessPx - 1);
    return;
  }
  for (int i = 1; i <= 5; ++i) drawCentred(labels_[i - 1], i * length / 6);
}

}  // namespace viewer_ui
