#pragma once

#include <QWidget>

namespace viewer {
class TZHolder;
struct DisplayUnits;
}

namespace viewer_ui {

class TProfileControl;
class TReadoutBar;
class TRenderControl;
class TRulerControl;
class TThumbNailControl;
using viewer::DisplayUnits;

// The area analysis around the top view: rulers on its top and left edges,
// the X profile strip under it and the Y strip to its right. A cursor move
// over the top view updates the strips, the rulers and the read-outs.
class TAreaView : public QWidget {
  Q_OBJECT

 public:
  TAreaView(TThumbNailControl* thumbnail, TReadoutBar* readouts, QWidget* parent = nullptr);

  void SetHolder(viewer::TZHolder* holder, const DisplayUnits* units);
  // Redraws the top view from the thumbnail's window; clears the read-outs
  // and puts the units in.
  void Refresh();

  TRenderControl* TopView() { return topView_; }
  TProfileControl* StripX() { return stripX_; }
  TProfileControl* StripY() { return stripY_; }
  TRulerControl* RulerX() { return rulerX_; }
  TRulerControl* RulerY() { return rulerY_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override { return minimumSizeHint(); }

 protected:
  // The top view takes the largest square the space allows (400 pixels at
  // least); rulers and strips follow its edges.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowCursor(int column, int line, QPoint crossPx);
  void ShowRulerRanges();
  void PlaceChildren(int sidePx);

  viewer::TZHolder* holder_ = nullptr;
  const DisplayUnits* units_ = nullptr;
  TThumbNailControl* thumbnail_;
  TReadoutBar* readouts_;
  TRenderControl* topView_;
  TProfileControl* stripX_;
  TProfileControl* stripY_;
  TRulerControl* rulerX_;
  TRulerControl* rulerY_;
};

}  // namespace viewer_ui
