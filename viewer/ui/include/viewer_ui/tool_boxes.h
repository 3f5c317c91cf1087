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
  // "Processing": the "Processing Get" dialog.
  QAction* ProcessingAction() const { return processingGet_; }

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
  void ProcessingChosen();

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
  QAction* processingGet_;
};

// "ToolBox 2D": the profile analysis's tools. The tool buttons (Ctrl+1 …
// Ctrl+6 while the box is shown), the source and compare profile with their
// popups, "Back to 3D", the scale and zoom menus, "Filter",
// "Transformation" and the "Processing" menu of the profile objects.
class TToolBox2D : public QToolBar {
  Q_OBJECT

 public:
  enum Tool { kPoint = 0, kPointOnObject, kLineObject, kCircleObject, kRoughnessObject, kCurveObject, kToolCount };
  enum Scale { kScale1To1 = 0, kScale2To1, kScale5To1, kScale10To1, kScaleFit, kScaleFree };
  enum Zoom { kZoom25 = 0, kZoom50, kZoom100, kZoom200, kZoom300, kZoom400, kZoom500, kZoomCustom };

  explicit TToolBox2D(QWidget* parent = nullptr);
  QAction* FilterAction() const { return filter_; }
  QAction* BackTo3DAction() const { return back_; }
  QAction* TransformationAction() const { return transformation_; }
  QAction* ToolAction(int tool) const;
  QAction* ExtendedCircleAction() const { return extendedCircle_; }
  QAction* SourceProfileAction() const { return source_; }
  QAction* CompareProfileAction() const { return compare_; }
  QToolButton* ScaleButton() const { return scaleButton_; }
  QToolButton* ZoomButton() const { return zoomButton_; }
  QAction* ScaleAction(int scale) const;
  QAction* ZoomAction(int zoom) const;
  // The source profile's popup: "&Save..." and "&Export..."; the compare
  // profile's: "&Clear", "&Export...", "&Load...".
  QAction* SourceSaveAction() const { return sourceSave_; }
  QAction* SourceExportAction() const { return sourceExport_; }
  QAction* CompareClearAction() const { return compareClear_; }
  QAction* CompareExportAction() const { return compareExport_; }
  QAction* CompareLoadAction() const { return compareLoad_; }
  // "Processing": "&Add...", "&Calculate...", "C&lear".
  QAction* ProcessingAddAction() const { return processingAdd_; }
  QAction* ProcessingCalculateAction() const { return processingCalculate_; }
  QAction* ProcessingClearAction() const { return processingClear_; }
  // Shows what the panel did, without asking it again.
  void ShowZoom(int zoom);
  void ShowScale(int scale);
  void ShowSeries(bool compare);
  void ShowCompareLoaded(bool loaded);
  // The pressed tool button, 0 "Point" … 5 "Curve Object".
  int CurrentTool() const;
  int CurrentScale() const;
  int CurrentZoom() const;

 signals:
  void ToolChosen(int tool);
  void ExtendedCircleChosen(bool on);
  void ScaleChosen(int scale);
  void ZoomChosen(int zoom);
  void FilterChosen();
  void BackTo3DChosen();
  void TransformationChosen();
  void ProcessingAddChosen();
  void ProcessingCalculateChosen();
  void ProcessingClearChosen();
  // "Source Profile" or "Compare Profile" pressed.
  void SeriesChosen(bool compare);

 private:
  QToolButton* MenuButton(const QString& text, QMenu* menu);
  QActionGroup* RadioMenu(QMenu* menu, const QStringList& items, int checked);
  QAction* PopupItem(QAction* button, const QString& text);

  QActionGroup* tools_;
  QActionGroup* scales_;
  QActionGroup* zooms_;
  QAction* extendedCircle_;
  QAction* source_;
  QAction* compare_;
  QAction* sourceSave_;
  QAction* sourceExport_;
  QAction* compareClear_;
  QAction* compareExport_;
  QAction* compareLoad_;
  QToolButton* scaleButton_;
  QToolButton* zoomButton_;
  QAction* filter_;
  QAction* back_;
  QAction* transformation_;
  QAction* processingAdd_;
  QAction* processingCalculate_;
  QAction* processingClear_;
};

}  // namespace viewer_ui
