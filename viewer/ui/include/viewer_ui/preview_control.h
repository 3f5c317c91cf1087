#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "viewer_ui/view_geometry.h"

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

// The map beside a profile cut from it: the whole map stretched like the
// thumbnail, the profile line, and a short red tick across the line where
// the profile's cursor is.
class TPreViewControl : public QWidget {
  Q_OBJECT

 public:
  explicit TPreViewControl(QWidget* parent = nullptr);

  void SetHolder(const viewer::TZHolder* holder) { holder_ = holder; }
  // Resize and re-stretch the map.
  void Refresh();
  // The profile's ends in grid coordinates (column, holder line).
  void SetLine(double startColumn, double startLine, double endColumn, double endLine);
  // t in 0..1 along the line.
  void SetPosition(double t);

  QPoint LineStart() const { return start_; }
  QPoint LineEnd() const { return end_; }
  // The tick's ends relative to its centre.
  QPoint TickFrom() const { return tickFrom_; }
  QPoint TickTo() const { return tickTo_; }
  QPoint TickCentre() const { return tickCentre_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const viewer::TZHolder* holder_ = nullptr;
  PixelSize picture_{kThumbnailSidePx, kThumbnailSidePx};
  QImage image_;
  QPoint start_, end_;
  QPoint tickFrom_{0, -5}, tickTo_{0, 6}, tickCentre_;
  bool hasLine_ = false;
};

}  // namespace viewer_ui
