#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "viewer/color_bar.h"
#include "viewer_ui/cross_hair.h"
#include "viewer_ui/view_geometry.h"

class QMenu;
class QMouseEvent;

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

class TAreaMarks;
class TThumbNailControl;

// The zoomed top view: the part of the map under the thumbnail's square,
// stretched to the control, one colour per cell, with a cross-hair that
// follows the mouse and reports the cell under it. A left click places a
// point or a level at the cell by the chosen tool; the points' names are
// drawn over the map; a right click opens the view's popup menu.
class TRenderControl : public QWidget {
  Q_OBJECT

 public:
  enum class Tool { Point = 0, LevelObject = 1 };
  // The popup's profiles: along the cursor's line, along its column, or
  // the profile dialog.
  enum class ProfileChoice { AlongX = 0, AlongY = 1, Dialog = 2 };

  explicit TRenderControl(QWidget* parent = nullptr);

  void SetSources(viewer::TZHolder* holder, const TThumbNailControl* thumbnail);
  void SetMarks(TAreaMarks* marks);
  // Takes the window from the thumbnail and redraws; removes the cross.
  void Refresh();
  // Spreads the shades over the heights inside the window only, until the
  // next Refresh.
  void Equalize();
  void SetTool(Tool tool) { tool_ = tool; }
  Tool CurrentTool() const { return tool_; }

  const MapWindow& Window() const { return window_; }
  // The picture as painted, without the cross-hair.
  const QImage& Image() const { return image_; }
  bool SaveBitmap(const QString& fileName) const;
  bool HasCross() const { return cross_.Position().X >= 0; }
  // The cell of the last cursor move or click.
  GridCell CursorCell() const { return cursorCell_; }
  // Where each point's name goes, in list order (an empty rectangle for a
  // point outside the window).
  std::vector<QRect> LabelRects() const;

  // The popup menu; its profile items act only once a handler is set.
  QMenu* PopupMenu() const { return popup_; }
  std::function<void(ProfileChoice choice, GridCell cursor)> OnProfile;
  // "Export..."; the item acts only once a handler is set.
  std::function<void()> OnExport;

  // Square for the percent zooms, the map's aspect for "Fit"; the area view
  // decides. A new size clears the picture until the next Refresh.
  void SetViewSize(PixelSize size);
  QSize sizeHint() const override { return size(); }

 signals:
  // The cursor is over `cell` (holder column and line); `crossPx` is the
  // cross-hair position in the control.
  void CursorMoved(int column, int line, QPoint crossPx);
  void Refreshed();
  // Equalize coloured the window by its own heights: what the colours now
  // stand for.
  void Equalized(const viewer::ColorBar& bar);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void DrawWindow(const QImage& source);
  // Moves the cross-hair for a mouse event and reports the cell under it.
  void TrackCursor(const QMouseEvent& event);
  void DrawPointLabels(QPainter& painter);
  QFont LabelFont() const;
  void CreatePopupMenu();
  void ShowPopupMenu(QPoint globalPx);

  viewer::TZHolder* holder_ = nullptr;
  const TThumbNailControl* thumbnail_ = nullptr;
  MapWindow window_;
  QImage image_;
  TCrossHairLock cross_;
  Tool tool_ = Tool::Point;
  TAreaMarks* marks_ = nullptr;
  GridCell cursorCell_;
  QMenu* popup_ = nullptr;
};

}  // namespace viewer_ui
