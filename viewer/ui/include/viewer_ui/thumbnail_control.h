#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "viewer_ui/value_format.h"
#include "viewer_ui/view_geometry.h"

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

// The whole map, stretched to the thumbnail, with the square that chooses
// the part the top view shows. Dragging with the left button moves the
// square (centred on the mouse, kept inside); a hint names the window's
// first X and bottom Y while dragging.
class TThumbNailControl : public QWidget {
  Q_OBJECT

 public:
  explicit TThumbNailControl(QWidget* parent = nullptr);

  // The holder stays owned by the caller; nullptr shows nothing.
  void SetHolder(viewer::TZHolder* holder, const DisplayUnits* units);
  // A new job: size from the aspect, fresh picture, zoom back to "Fit".
  void Reset();
  // Size follows the aspect again (after a rotation or undo).
  void Resize();
  // Fresh picture from the holder's bitmap.
  void Restretch();
  void SetZoom(int zoomIndex);
  int ZoomIndex() const { return zoomIndex_; }
  // "Fit": the frame is the whole picture and the top view takes the map's
  // aspect.
  bool IsFit() const { return zoomIndex_ == kFitZoomIndex; }
  bool ZoomFits(int zoomIndex) const;

  PixelSize PictureSize() const { return picture_; }
  // The zoom square; with "Fit" the whole picture.
  QRect Square() const { return square_; }
  // Centres the square on `centre` (thumbnail pixels), kept inside.
  void MoveSquareTo(QPoint centre);
  MapWindow Window(PixelSize viewSize) const;

  QSize sizeHint() const override;

 signals:
  // The square moved or changed size: the top view must follow.
  void WindowChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString HintText() const;

  viewer::TZHolder* holder_ = nullptr;
  const DisplayUnits* units_ = nullptr;
  PixelSize picture_{kThumbnailSidePx, kThumbnailSidePx};
  QImage image_;
  QRect square_{0, 0, 20, 20};
  int zoomIndex_ = kDefaultZoomIndex;
  bool dragging_ = false;
};

}  // namespace viewer_ui
