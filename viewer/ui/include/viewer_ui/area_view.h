#pragma once

#include <QWidget>

#include "viewer_ui/view_geometry.h"

namespace viewer {
class TZHolder;
struct DisplayUnits;
}

namespace viewer_ui {

class TColorBarControl;
class TProfileControl;
class TReadoutBar;
class TRenderControl;
class TRulerControl;
class TThumbNailControl;
using viewer::DisplayUnits;

// The area analysis around the top view: rulers on its top and left edges,
// the X profile strip under it and the Y strip to its right. A cursor move
// over the top view updates the strips, the rulers and the read-outs. The
// top view takes the largest square the area allows, or with the "Fit" zoom
// the largest picture of the map's own aspect.
class TAreaView : public QWidget {
  Q_OBJECT

 public:
  TAreaView(TThumbNailControl* thumbnail, TReadoutBar* readouts, QWidget* parent = nullptr);

  void SetHolder(viewer::TZHolder* holder, const DisplayUnits* units);
  // Sizes the top view for the zoom and redraws it from the thumbnail's
  // window; clears the read-outs and puts the units in.
  void Refresh();

  TRenderControl* TopView() { return topView_; }
  TProfileControl* StripX() { return stripX_; }
  TProfileControl* StripY() { return stripY_; }
  TRulerControl* RulerX() { return rulerX_; }
  TRulerControl* RulerY() { return rulerY_; }
  TColorBarControl* ColorBar() { return colorBar_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowCursor(int column, int line, QPoint crossPx);
  void ShowRulerAxes();
  void PlaceChildren();
  AreaParts Parts() const;
  // Until the area view is laid out by a window it offers the top view the
  // room a 400-pixel square would have.
  PixelSize Room() const;

  viewer::TZHolder* holder_ = nullptr;
  const DisplayUnits* units_ = nullptr;
  TThumbNailControl* thumbnail_;
  TReadoutBar* readouts_;
  TRenderControl* topView_;
  TProfileControl* stripX_;
  TProfileControl* stripY_;
  TRulerControl* rulerX_;
  TRulerControl* rulerY_;
  TColorBarControl* colorBar_;
};

}  // namespace viewer_ui
