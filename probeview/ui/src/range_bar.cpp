#include "range_bar.h"

namespace probeview_ui {

RangeBar::RangeBar(QWidget* parent) : QWidget(parent) {}

void RangeBar::SetLevel(int topPx) { levelPx_ = topPx; }

QSize RangeBar::sizeHint() const { return {15, 425}; }

void RangeBar::paintEvent(QPaintEvent*) {}

}  // namespace probeview_ui
