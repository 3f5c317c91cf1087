#pragma once

#include <QToolBar>
#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

namespace viewer_ui {

// "ToolBox 3D": the top view's tool, flips, rotations, view mode, zoom,
// equalize, the filter dialog and levelling, acting on the thumbnail and the
// holder.
class TToolBox3D : public QToolBar {
  Q_OBJECT

 public:
  explicit TToolBox3D(QWidget* parent = nullptr);

  // Zoom items whose square does not fit are disabled; `fits(i)` decides.
  // Index kFitZoomIndex is "&Fit", after the percent items.
  void UpdateZoomItems(int checkedIndex, const std::function<bool(int)>& fits);
  void ResetViewMode();
  QAction* ZoomAction(int index) const;
  QAction* ViewModeAction(int index) const;  // 0 standard, 1 topographic
  QAction* InvertColorAction() const { return invert_; }
  // The colour map items under "View Mode": 0 shading, 1 grey, 2 viridis.
  QAction* ColorMapAction(int index) const;
  // Checks the item of a map chosen elsewhere, without a signal.
  void ShowColorMap(int index);
  QAction* FilterAction() const { return filter_; }
  QAction* EqualizeAction() const { return equalize_; }
  QAction* LevelPlaneAction() const { return levelPlane_; }
  QAction* LevelThreePointsAction() const { return levelThreePoints_; }

 signals:
  void ToolChosen(int tool);  // 0 point, 1 level object
  void FlipChosen(int kind);  // 0 horizontal, 1 vertical
  void RotateChosen(int kind);  // 0 90°, 1 180°, 2 270°
  void ViewModeChosen(int mode);
  void InvertColorChosen(bool on);
  void ColorMapChosen(int index);
  void ZoomChosen(int index);
  void EqualizeChosen();
  void FilterChosen();
  void LevelPlaneChosen();
  void LevelThreePointsChosen();

 private:
  QToolButton* MenuButton(const QString& text, QMenu* menu);

  QActionGroup* zoomGroup_;
  QActionGroup* viewModeGroup_;
  QActionGroup* colorMapGroup_;
  QAction* invert_;
  QAction* filter_;
  QAction* equalize_;
  QAction* levelPlane_;
  QAction* levelThreePoints_;
};

// "ToolBox 2D": the profile tools. Until the profile objects exist only the
// filter and the scale and zoom menus act; the object tools are shown
// disabled so the operator sees where they will be.
class TToolBox2D : public QToolBar {
  Q_OBJECT

 public:
  explicit TToolBox2D(QWidget* parent = nullptr);
  QAction* FilterAction() const { return filter_; }
  QAction* BackTo3DAction() const { return back_; }
  // The pressed tool button, 0 "Point" … 5 "Curve Object".
  int CurrentTool() const;

 signals:
  void FilterChosen();
  void BackTo3DChosen();

 private:
  QActionGroup* tools_;
  QAction* filter_;
  QAction* back_;
};

}  // namespace viewer_ui
