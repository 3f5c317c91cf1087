#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "jobfile/job.h"
#include "viewer/profile.h"
#include "viewer/profile_panel.h"
#include "viewer/value_format.h"

class QCPGraph;
class QCPItemLine;
class QCPItemText;
class QCPLayer;
class QCustomPlot;
class QMenu;
class QMouseEvent;
class QRubberBand;
class QWheelEvent;

namespace viewer_ui {

using viewer::DisplayUnits;

class TPreViewControl;
class TReadoutBar;

// The profile panel: the source profile (red) and a compare profile
// (yellow) over their abscissae in display units, bad points left out as
// gaps, the profile points, the first end of an object being placed, and a
// cursor that feeds the main window's read-outs and the preview. Scales,
// zoom steps, the click tools and the axes' ranges follow the rules of
// viewer/profile_panel.h; this widget only draws them and takes the mouse.
//
// Mouse: a left click uses the tool; a left drag to the right draws a band
// and zooms to it, a drag to the left takes the zoom back; the wheel, or a
// right drag with Shift or Ctrl, scrolls; a right click opens the menu.
class TProfileChart : public QWidget {
  Q_OBJECT

 public:
  explicit TProfileChart(QWidget* parent = nullptr);
  ~TProfileChart() override;

  void SetReadouts(TReadoutBar* readouts) { readouts_ = readouts; }
  void SetPreview(TPreViewControl* preview) { preview_ = preview; }

  // A holder shown as the source profile without taking it over (the main
  // holder of a one-line job). Clears the compare profile, the points and
  // the markers; "Fit" and 100 %.
  void ShowProfile(viewer::TZHolder& holder, int direction, const DisplayUnits& units, const QString& title);
  // A profile cut from the map, owned by the panel from now on.
  void ShowProfile(viewer::TProfile profile, const DisplayUnits& units, const QString& title);
  // No profile at all (no job, or back to the map).
  void Clear();
  bool HasProfile() const { return source_ != nullptr; }
  bool ShowsOwnProfile() const { return ownSource_.has_value(); }
  int Direction() const { return direction_; }

  // The compare profile, read in the source's direction; a refusal in the
  // operator's words, or nothing when it was read.
  std::optional<QString> LoadCompare(const std::filesystem::path& path);
  void ClearCompare();
  bool HasCompare() const { return compare_.has_value(); }
  // The profile the cursor, tools, filters, undo and export act on.
  void SetCurrentSeries(viewer::ProfileSeries series);
  viewer::ProfileSeries CurrentSeries() const { return current_; }
  viewer::TZHolder* CurrentHolder();
  // The current profile when the panel owns it (cut from the map, or the
  // compare profile); null for a one-line job's own holder.
  viewer::TProfile* CurrentProfile();
  // The source profile when the panel owns it.
  const viewer::TProfile* SourceProfile() const { return ownSource_ ? &*ownSource_ : nullptr; }
  // Draws the profiles again after their values moved (a transformation):
  // points and markers stay on their samples.
  void FollowTransformation();

  // A profile written as a profile file, a job of one line (with `job`'s
  // settings), or a monochrome bitmap; the reason when not.
  std::optional<QString> SaveProfile(viewer::ProfileSeries series, const std::filesystem::path& path) const;
  std::optional<QString> ExportJob(viewer::ProfileSeries series, const std::filesystem::path& path,
                                   const jobfile::TJob& job) const;
  std::optional<QString> ExportBitmap(viewer::ProfileSeries series, const std::filesystem::path& path) const;

  // The heights of the current profile changed (a filter): statistics
  // rebuilt, drawn again, points and markers dropped.
  void Rebuild();
  // The current profile's undo copy back; false without one.
  bool Undo();
  bool CanUndo();

  void SetScale(int scaleIndex);
  void SetZoom(int zoomIndex);
  void SetTool(int tool) { tool_ = static_cast<viewer::ProfileTool>(tool); }
  void SetExtendedCircles(bool on) { marks_.SetExtendedCircles(on); }
  const viewer::TProfileAxes& Axes() const { return axes_; }
  const viewer::TProfileMarks& Marks() const { return marks_; }
  // For the dialogs that make, rename or edit objects and points: the list
  // tells the panel (ObjectsChanged) and the panel draws again.
  viewer::TProfileMarks& Marks() { return marks_; }
  // What fits and drawings need from the current profile.
  viewer::TObjectContext ObjectContext();
  // Row `row` of an object form of `kind`; false outside its rows.
  bool DeleteObject(viewer::ObjectKind kind, int row);
  void ClearObjects(viewer::ObjectKinds kinds);
  // Draws the panel again after points or objects changed elsewhere.
  void RedrawMarks();
  // The point of the list's row `index`; false outside the list.
  bool DeletePoint(int index);
  // "&Clear" of the points' form: the points alone.
  void ClearPoints();
  // "Clear all" of the menu: the points and every object (a begin marker
  // stays).
  void ClearAll();
  // "Undo (begin object)" of the menu.
  void UndoBeginObject();

  // For the operator's commands and for tests.
  QCustomPlot* Plot() { return plot_; }
  QMenu* Menu() { return menu_; }
  // Offered when several objects hold the point a "Point on Object" click
  // chose: one item per object.
  QMenu* PointOnObjectMenu() { return pointOnObjectMenu_; }
  int PointCount() const;
  // The title as shown: shortened in the middle (the job's folder) when the
  // chart is too narrow for all of it, so that its ends stay readable.
  QString ShownTitle() const;
  // Where the cursor is drawn, or none.
  std::optional<QPoint> CursorPixel() const { return cursor_; }
  // The plot pixel of an abscissa (mm) at the middle of the plot's height.
  QPoint PixelOfAbscissa(double abscissaMm) const;
  // The cursor placed at a pixel of the plot, as a mouse move does.
  void MoveCursorTo(QPoint pixel);

 signals:
  void ZoomChanged(int requestedZoom);
  // A new profile starts at "Fit" again.
  void ScaleChanged(int scaleIndex);
  void SeriesChanged(viewer::ProfileSeries series);
  void PointsChanged();
  // The objects of these kinds were made, removed or edited.
  void ObjectsChanged(viewer::ObjectKinds kinds);
  void CompareChanged();
  // A sentence for the status bar about what a click did or why it did not.
  void Info(const QString& text);
  // F1 over the panel: the help page of the topic.
  void HelpRequested(const QString& topicId);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ResetFor(const DisplayUnits& units, const QString& title);
  const viewer::TZHolder* HolderOf(viewer::ProfileSeries series) const;
  void ShowTitle();
  void Redraw();
  // The points, markers, objects and their labels drawn again over the
  // profiles as they are, then one replot.
  void RedrawOverProfiles();
  void DrawSeries(QCPGraph* graph, const viewer::TZHolder* holder);
  void DrawMarks();
  void DrawObjects();
  void DrawObjectLabels();
  void ApplyAxes();
  double PlotAspect() const;
  int PlotLengthPx() const;
  void HideCursor();
  void OnPress(QMouseEvent* event);
  void OnMove(QMouseEvent* event);
  void OnRelease(QMouseEvent* event);
  void OnWheel(QWheelEvent* event);
  void ClickTool();
  void PopupMenu(QPoint at);
  void OfferObjects(QPoint at, std::int32_t index);
  double MmOfPixelX(int x) const;

  QCustomPlot* plot_;
  QCPGraph* sourceGraph_;
  QCPGraph* compareGraph_;
  QCPGraph* pointsGraph_;
  QCPGraph* markerGraph_;
  QCPLayer* cursorLayer_;
  QCPItemLine* cursorVertical_;
  QCPItemLine* cursorHorizontal_;
  QRubberBand* band_;
  QMenu* menu_;
  QMenu* pointOnObjectMenu_;
  QAction* undoBegin_;
  TReadoutBar* readouts_ = nullptr;
  TPreViewControl* preview_ = nullptr;

  viewer::TZHolder* source_ = nullptr;
  std::optional<viewer::TProfile> ownSource_;
  std::optional<viewer::TProfile> compare_;
  int direction_ = viewer::kAlongX;
  viewer::ProfileSeries current_ = viewer::ProfileSeries::Source;
  DisplayUnits units_;
  QString title_;
  viewer::TProfileAxes axes_;
  viewer::TProfileMarks marks_;
  viewer::ProfileTool tool_ = viewer::ProfileTool::Point;
  std::int32_t cursorIndex_ = 0;
  std::optional<QPoint> cursor_;
  std::vector<QCPItemText*> labels_;
  std::vector<QCPGraph*> objectGraphs_;
  // End labels at chart coordinates; shown only while inside the axes.
  std::vector<std::pair<QCPItemText*, QPointF>> objectLabels_;
  // A click's own change of the list redraws once, after the click.
  bool clicking_ = false;
  // Left button: where it went down, and whether it became a band.
  std::optional<QPoint> pressAt_;
  bool banding_ = false;
  // Right button: where a scroll drag was last.
  std::optional<QPoint> dragAt_;
};

}  // namespace viewer_ui
