/*
 * Shows a thumbnail of the map with a square that marks the part of it the main view shows, and
 * lets the user drag that square. After SetHolder, Reset runs Resize, Restretch and SetZoom in
 * that order. Resize sizes the picture to the map's aspect, Restretch samples the bitmap to that
 * size, and SetZoom sizes the square from the picture. Every move of the square goes through
 * MoveSquareTo, which clamps it into the picture and emits WindowChanged. Window converts the
 * square back into a map window. While dragging, paintEvent adds a hint box with coordinates taken
 * from the window.
 */
#include "viewer_ui/thumbnail_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "viewer/z_holder.h"
#include "viewer_ui/holder_image.h"

namespace viewer_ui {

namespace {
// The frame around the picture: the scroll box is 4 pixels larger.
constexpr int kBorderPx = 2;
}  // namespace

TThumbNailControl::TThumbNailControl(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events arrive only while a button is held, which is when dragging is
  // possible.
  setMouseTracking(false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The full square size applies until Resize fits the control to a map.
  setFixedSize(sizeHint());
}

void TThumbNailControl::SetHolder(viewer::TZHolder* holder, const DisplayUnits* units) {
  holder_ = holder;
  units_ = units;
}

QSize TThumbNailControl::sizeHint() const {
  return {kThumbnailSidePx + 2 * kBorderPx, kThumbnailSidePx + 2 * kBorderPx};
}

void TThumbNailControl::Reset() {
  Resize();
  Restretch();
  SetZoom(kDefaultZoomIndex);
}

void TThumbNailControl::Resize() {
  // Without a map the picture is a full square. With a map, its sides are capped at
  // kThumbnailSidePx so the frame size never grows past sizeHint.
  picture_ = holder_ ? ThumbnailSize(static_cast<double>(holder_->AspectX), static_cast<double>(holder_->AspectY))
                     : PixelSize{kThumbnailSidePx, kThumbnailSidePx};
  picture_.Width = std::min(picture_.Width, kThumbnailSidePx);
  picture_.Height = std::min(picture_.Height, kThumbnailSidePx);
  setFixedSize(picture_.Width + 2 * kBorderPx, picture_.Height + 2 * kBorderPx);
}

void TThumbNailControl::Restretch() {
  if (holder_ == nullptr) {
    image_ = QImage();
  } else {
    const QImage source = ImageOf(holder_->Bitmap());
    // Sampling, not smoothing: a thumbnail of a 4096-point map must not cost
    // a pass over every point, and bad points must stay visible.
    image_ = source.isNull() ? QImage()
                             : source.scaled(picture_.Width, picture_.Height, Qt::IgnoreAspectRatio,
                                             Qt::FastTransformation);
  }
  update();
}

bool TThumbNailControl::ZoomFits(int zoomIndex) const {
  // Without a map only the default zoom counts as fitting.
  if (holder_ == nullptr) return zoomIndex == kDefaultZoomIndex;
  return viewer_ui::ZoomFits(holder_->PointsX, holder_->PointsY, picture_, zoomIndex);
}

void TThumbNailControl::SetZoom(int zoomIndex) {
  // The index is clamped to the range 0 to kFitZoomIndex.
  zoomIndex_ = std::clamp(zoomIndex, 0, kFitZoomIndex);
  // The old centre is kept, so a zoom change stays on the same spot. MoveSquareTo then clamps the
  // resized square back inside the picture.
  const QPoint centre = square_.center();
  if (IsFit()) {
    // The frame is the whole picture: there is nothing to move it to.
    square_ = QRect(0, 0, picture_.Width, picture_.Height);
  } else {
    const int side = holder_ ? ZoomSquareSide(holder_->PointsX, holder_->PointsY, picture_, zoomIndex_)
                             : std::min(picture_.Width, picture_.Height);
    square_.setSize({side, side});
  }
  MoveSquareTo(centre);
}

void TThumbNailControl::MoveSquareTo(QPoint centre) {
  const int width = square_.width();
  const int height = square_.height();
  // For example, a picture 120 wide, a square 40 wide and centre x 110 give 90, which is clamped
  // to 80.
  const int left = std::clamp(centre.x() - width / 2, 0, std::max(0, picture_.Width - width));
  const int top = std::clamp(centre.y() - height / 2, 0, std::max(0, picture_.Height - height));
  square_.moveTopLeft({left, top});
  update();
  emit WindowChanged();
}

MapWindow TThumbNailControl::Window(PixelSize viewSize) const {
  if (holder_ == nullptr) return {};
  if (IsFit()) return WholeMapWindow(holder_->PointsX, holder_->PointsY, viewSize);
  return WindowFromSquare(holder_->PointsX, holder_->PointsY, picture_, square_.left(), square_.top(),
                          square_.width(), viewSize);
}

QString TThumbNailControl::HintText() const {
  if (holder_ == nullptr || units_ == nullptr) return {};
  // Read only: write access would drop the plane's gathered sums.
  const viewer::TZHolder& map = *holder_;
  if (map.X().empty() || map.Y().empty()) return {};
  // The window is taken for a view kTopViewSidePx square. The column and line are then clamped
  // into the axis arrays, so the indexing below stays in range.
  const MapWindow window = Window({kTopViewSidePx, kTopViewSidePx});
  const auto column = static_cast<std::size_t>(std::clamp<std::int32_t>(
      window.FirstColumn, 0, static_cast<std::int32_t>(map.X().size()) - 1));
  const auto line = static_cast<std::size_t>(std::clamp<std::int32_t>(
      window.BottomLine(holder_->PointsY), 0, static_cast<std::int32_t>(map.Y().size()) - 1));
  return QStringLiteral("%1, %2")
      .arg(QString::fromStdString(FormatValueUnit(6, static_cast<double>(map.X()[column]), *units_)),
           QString::fromStdString(FormatValueUnit(6, static_cast<double>(map.Y()[line]), *units_)));
}

void TThumbNailControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  // After this shift the painter works in picture coordinates, the same ones square_ uses.
  painter.translate(kBorderPx, kBorderPx);
  if (!image_.isNull()) painter.drawImage(0, 0, image_);
  if (holder_ == nullptr || image_.isNull()) return;
  // XOR with a white pen inverts the pixels under the frame, so the frame shows over light and
  // dark parts of the image.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 2));
  // The 2-pixel pen straddles its path, and the 1-pixel inset keeps the frame inside the square.
  painter.drawRect(square_.adjusted(1, 1, -1, -1));
  if (dragging_) {
    // The hint box is drawn normally, not XOR-ed.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QString hint = HintText();
    const QFontMetrics metrics(painter.font());
    QRect box = metrics.boundingRect(hint).adjusted(-3, -1, 3, 1);
    // The box goes 4 pixels below the square. It is pushed left if it passes the right edge, and
    // moved above the square if it passes the bottom.
    box.moveTopLeft({square_.left(), square_.bottom() + 4});
    if (box.right() > picture_.Width) box.moveRight(picture_.Width - 1);
    if (box.bottom() > picture_.Height) box.moveBottom(square_.top() - 4);
    painter.fillRect(box, QColor(255, 255, 225));
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, hint);
  }
}

void TThumbNailControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || holder_ == nullptr) return;
  dragging_ = true;
  // A press jumps the square's centre to the click, converted from widget to picture coordinates.
  MoveSquareTo(event->position().toPoint() - QPoint(kBorderPx, kBorderPx));
}

void TThumbNailControl::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  MoveSquareTo(event->position().toPoint() - QPoint(kBorderPx, kBorderPx));
}

void TThumbNailControl::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left release ends the drag. The repaint removes the hint box.
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  update();
}

}  // namespace viewer_ui
