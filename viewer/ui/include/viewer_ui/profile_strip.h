#pragma once

#include <QImage>
#include <QWidget>

#include "viewer_ui/view_geometry.h"

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

// A height strip beside the top view: along X under it (the cursor's line
// over the visible columns) or along Y to its right (the cursor's column
// over the visible lines), scaled to the strip's own range of good heights.
class TProfileControl : public QWidget {
  Q_OBJECT

 public:
  enum class Direction { AlongX = 1, AlongY = 2 };

  TProfileControl(Direction direction, QWidget* parent = nullptr);

  void SetHolder(const viewer::TZHolder* holder) { holder_ = holder; }
  // Redraws for the cursor cell; crossPx is the cross-hair in the top view.
  void ShowCursor(const MapWindow& window, GridCell cell, QPoint crossPx);
  void Clear();
  const QImage& Image() const { return image_; }

  // The range of the strip's good heights; {0, 1} without any.
  struct Range {
    double Min = 0;
    double Span = 1;
  };
  static Range RangeOf(const std::vector<float>& heights);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Direction direction_;
  const viewer::TZHolder* holder_ = nullptr;
  QImage image_;
};

}  // namespace viewer_ui
