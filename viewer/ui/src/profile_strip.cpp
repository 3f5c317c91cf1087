/*
 * Draws the height profile under the cursor, along its line or its column, over the cells the map
 * window shows. It draws into a cached image, which paintEvent copies to the screen with a frame.
 * ShowCursor rebuilds the image on each call. Clear, also run on resize, blanks it to the widget's
 * size, so a resized strip stays empty until the next cursor move.
 */
#include "viewer_ui/profile_strip.h"

#include <QPainter>
#include <algorithm>

#include "jobfile/job.h"
#include "viewer/z_holder.h"

namespace viewer_ui {

TProfileControl::TProfileControl(Direction direction, QWidget* parent)
    : QWidget(parent), direction_(direction) {
  Clear();
}

// Finds the smallest height and the spread of the good heights; {2, 5, bad} gives 2 and 3. With no
// good height both ends become 0, and a zero spread becomes 1 so the scaling below never divides
// by zero.
TProfileControl::Range TProfileControl::RangeOf(const std::vector<float>& heights) {
  double min = 1e300;
  double max = -1e300;
  for (const float z : heights) {
    if (jobfile::IsBadZ(z)) continue;
    min = std::min(min, static_cast<double>(z));
    max = std::max(max, static_cast<double>(z));
  }
  if (min > 1e100) min = 0;
  if (max < -1e100) max = 0;
  const double span = max - min;
  return {min, span == 0 ? 1.0 : span};
}

void TProfileControl::Clear() {
  image_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  image_.fill(palette().color(QPalette::Base));
  update();
}

void TProfileControl::ShowCursor(const MapWindow& window, GridCell cell, QPoint crossPx) {
  Clear();
  if (holder_ == nullptr || holder_->Points <= 0) return;
  const auto& z = holder_->Z();
  const auto pointsX = static_cast<std::size_t>(holder_->PointsX);
  std::vector<float> heights;
  // Along X the heights come from the cursor's row, from the window's first column onward;
  // otherwise from the cursor's column, from the window's bottom line upward.
  if (direction_ == Direction::AlongX) {
    const std::size_t row = static_cast<std::size_t>(cell.Line) * pointsX;
    for (int i = 0; i < window.VisibleColumns; ++i) {
      heights.push_back(z[row + static_cast<std::size_t>(window.FirstColumn + i)]);
    }
  } else {
    const int bottom = window.BottomLine(holder_->PointsY);
    for (int i = 0; i < window.VisibleLines; ++i) {
      heights.push_back(z[static_cast<std::size_t>(bottom + i) * pointsX + static_cast<std::size_t>(cell.Column)]);
    }
  }
  const Range range = RangeOf(heights);
  const int w = image_.width();
  const int h = image_.height();
  // A few pixels of air at both ends of the height axis, so the extremes
  // do not vanish into the frame.
  constexpr int kPadPx = 4;
  // Pixels the height axis spans: the height runs down the strip along X and across it along Y; a
  // 40-pixel-high strip gives 40 - 1 - 8 = 31.
  const int across = (direction_ == Direction::AlongX ? h : w) - 1 - 2 * kPadPx;
  QPainter painter(&image_);
  painter.setPen(Qt::black);
  QPolygon run;  // consecutive good points are joined; a bad point breaks the line
  const auto flush = [&painter, &run] {
    if (run.size() == 1) painter.drawPoint(run.front());
    if (run.size() > 1) painter.drawPolyline(run);
    run.clear();
  };
  for (std::size_t i = 0; i < heights.size(); ++i) {
    if (jobfile::IsBadZ(heights[i])) {
      flush();
      continue;
    }
    const double zMm = static_cast<double>(heights[i]);
    // Each point sits in the middle of its cell's pixel span.
    const double centre = static_cast<double>(i) + 0.5;
    if (direction_ == Direction::AlongX) {
      // The highest height lands at the top pad, the lowest at the bottom one.
      run << QPoint(Nearest(centre * window.PixelsPerColumn),
                    kPadPx + Nearest((range.Min + range.Span - zMm) / range.Span * across));
    } else {
      // Along Y the lowest height is at the left, and the first height, from the bottom line, is
      // at the bottom of the strip.
      run << QPoint(kPadPx + Nearest((zMm - range.Min) / range.Span * across),
                    Nearest(h - centre * window.PixelsPerLine));
    }
  }
  flush();
  // A dotted line marks where the cross-hair crosses the strip.
  painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
  if (direction_ == Direction::AlongX) {
    painter.drawLine(crossPx.x(), 0, crossPx.x(), h - 1);
  } else {
    painter.drawLine(0, crossPx.y(), w - 1, crossPx.y());
  }
  painter.end();
  update();
}

void TProfileControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TProfileControl::resizeEvent(QResizeEvent*) { Clear(); }

}  // namespace viewer_ui
