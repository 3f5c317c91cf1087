#pragma once

#include <QWidget>

#include "viewer/color_bar.h"
#include "viewer_ui/value_format.h"

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

// The colour scale beside the top view: which height each colour of the
// view stands for. It shows the holder's colouring as it is now, or, after
// Equalize, the colouring of the window's own heights until the next
// Refresh. The drawing is the render library's; this control only asks
// for it.
class TColorBarControl : public QWidget {
  Q_OBJECT

 public:
  explicit TColorBarControl(QWidget* parent = nullptr);

  void SetHolder(const viewer::TZHolder* holder, const DisplayUnits* units);
  // The holder's present colouring.
  void Refresh();
  // A colouring of its own (the equalised window).
  void ShowBar(viewer::ColorBar bar);
  const viewer::ColorBar& Bar() const { return bar_; }
  // Wide enough for the bar's labels whole, or for six-digit labels
  // before there is a bar.
  int PreferredWidth() const;

  static constexpr int kCells = 256;
  static constexpr int kTicks = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const viewer::TZHolder* holder_ = nullptr;
  const DisplayUnits* units_ = nullptr;
  viewer::ColorBar bar_;
};

}  // namespace viewer_ui
