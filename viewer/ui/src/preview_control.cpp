/*
 * Draws a thumbnail of the height map with the profile line over it and a short red tick that
 * marks the cursor's place along that line. Refresh rebuilds the image and picture_ from holder_,
 * SetLine maps the line's ends into thumbnail pixels with that picture_, and SetPosition moves the
 * tick. paintEvent draws all three inside a 2-pixel border.
 */
#include "viewer_ui/preview_control.h"

#include <QPainter>
#include <cmath>

#include "viewer/z_holder.h"
#include "viewer_ui/holder_image.h"

namespace viewer_ui {

TPreViewControl::TPreViewControl(QWidget* parent) : QWidget(parent) {
  // Four extra pixels leave the 2-pixel frame on each side that paintEvent translates past.
  setFixedSize(kThumbnailSidePx + 4, kThumbnailSidePx + 4);
}

void TPreViewControl::Refresh() {
  // A missing holder or one with no points clears the image, so paintEvent draws only the
  // background.
  if (holder_ == nullptr || holder_->Points <= 0) {
    image_ = QImage();
  } else {
    // SetLine maps cells with this same size, so Refresh has to run first for the line to sit on
    // the picture.
    picture_ = ThumbnailSize(static_cast<double>(holder_->AspectX), static_cast<double>(holder_->AspectY));
    image_ = ImageOf(holder_->Bitmap()).scaled(picture_.Width, picture_.Height, Qt::IgnoreAspectRatio,
                                              Qt::FastTransformation);
    // As tall as the map's picture: a wide map leaves no empty band below.
    setFixedHeight(picture_.Height + 4);
  }
  update();
}

void TPreViewControl::SetLine(double startColumn, double startLine, double endColumn, double endLine) {
  if (holder_ == nullptr) return;
  const PixelPoint a = PreviewPixelOfCell(holder_->PointsX, holder_->PointsY, picture_, startColumn, startLine);
  const PixelPoint b = PreviewPixelOfCell(holder_->PointsX, holder_->PointsY, picture_, endColumn, endLine);
  start_ = {a.X, a.Y};
  end_ = {b.X, b.Y};
  // A horizontal line gets a vertical tick reaching 5 pixels above the centre and 6 below it.
  if (a.Y == b.Y) {
    tickFrom_ = {0, -5};
    tickTo_ = {0, 6};
  } else {
    // Across the line: the angle of its normal.
    const double angle = std::atan(static_cast<double>(a.X - b.X) / static_cast<double>(b.Y - a.Y));
    tickFrom_ = {-Nearest(5 * std::cos(angle)), -Nearest(5 * std::sin(angle))};
    tickTo_ = {Nearest(6 * std::cos(angle)), Nearest(6 * std::sin(angle))};
  }
  hasLine_ = true;
  // A new line starts with the tick at its first end.
  SetPosition(0);
}

void TPreViewControl::SetPosition(double t) {
  // Linear interpolation: t = 0 puts the tick at start_, t = 1 at end_, and t = 0.5 at the
  // midpoint.
  tickCentre_ = {Nearest((1 - t) * start_.x() + t * end_.x()), Nearest((1 - t) * start_.y() + t * end_.y())};
  update();
}

void TPreViewControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.translate(2, 2);
  if (image_.isNull()) return;
  painter.drawImage(0, 0, image_);
  if (!hasLine_) return;
  // XOR keeps the line visible over both light and dark parts of the map; the mode goes back to
  // SourceOver so the red tick keeps its own colour.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawLine(start_, end_);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setPen(QPen(Qt::red, 2));
  painter.drawLine(tickCentre_ + tickFrom_, tickCentre_ + tickTo_);
}

}  // namespace viewer_ui
