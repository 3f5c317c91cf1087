#pragma once

#include <QMainWindow>
#include <QStringList>
#include <filesystem>
#include <future>

#include "jobfile/job.h"
#include "jobfile/result.h"
#include "viewer/profile_cut.h"
#include "viewer/profile_panel.h"
#include "viewer/profile_processing.h"

#include "viewer_ui/analysis_mode.h"
#include "viewer_ui/profile_work.h"
#include "viewer_ui/transformation_rules.h"
#include "viewer_ui/view_geometry.h"
#include "viewer_ui/viewer_factory.h"
#include "viewer_ui/viewer_settings.h"
#include "viewer_ui/working_folder.h"

class QAction;
class QLabel;
class QProgressBar;
class QStackedWidget;

namespace viewer_ui {

class OperatorDialogs;
class TAreaMarks;
class TAreaView;
class TFilterDialog;
class THelpBrowser;
class TAddObjectDialog;
class TAddPointDialog;
class TObjectPropertiesDialog;
class TProcessingAddDialog;
class TProcessingCalculateDialog;
class TProcessingGetDialog;
class TPointPropertiesDialog;
class TProfileDialog;
class TTransformationDialog;
class TLevelCommands;
class TPreViewControl;
class TProfileChart;
class TReadoutBar;
class TThumbNailControl;
class TToolBox2D;
class TToolBox3D;
class TToolPages;
class TViewerFactory;

// The viewer's frame: menus, tool bar with the read-outs, the area or
// profile analysis, the tool pages, the tool boxes and the status bar. It
// only shows the factory's document and forwards the operator's commands;
// every question and message goes through OperatorDialogs.
class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  TMainWindow(TViewerFactory& factory, OperatorDialogs& dialogs, WorkingFolders folders,
              QWidget* parent = nullptr);
  ~TMainWindow() override;

  // Arguments after the program name: a job file, optionally followed by a
  // macro file. Call once the window is up.
  // `preloaded`, when valid, is the first argument's file already being
  // read and built (see PreloadJob).
  void HandleCommandLine(const QStringList& arguments, std::future<TPreparedJob> preloaded = {});

  // Starts reading a job file and building its holder on a worker thread,
  // so that the program's start-up and the window's construction overlap
  // both.
  static std::future<TPreparedJob> PreloadJob(const QString& fileName);

  // Opens a job the way "&Open..." does after the file was chosen. A file
  // that fails leaves the open job as it was and tells the operator why.
  bool OpenJob(const QString& fileName, std::future<TPreparedJob> preloaded = {});
  void CloseJob();
  void Undo();
  // A profile cut from the area shown as the source profile, with the map
  // and the cut's line in the preview beside it.
  void ShowCutProfile(viewer::TProfileCut cut);
  // The profile cut from the map that is shown, or null.
  const viewer::TProfile* CutProfile() const;
  // Where the Transformation dialog finds the shown profile's points and
  // line objects; without one it offers only "Home" and "Base".
  void SetTransformChoices(TransformChoicesProvider provider) { transformChoices_ = std::move(provider); }
  // Reads a text height grid the way "&Import..." does after the file was
  // chosen and shows it as the job. A file that is refused leaves the open
  // job as it was and tells the operator why.
  bool ImportFile(const QString& fileName);
  // From a profile cut from the area back to the area.
  void BackTo3D();

  // What a batch render writes, `size` pixels: the whole map with axes,
  // colour bar and scale bar as the holder is coloured now, or the profile
  // chart. Empty without an analysis.
  QImage RenderAnalysis(QSize size = {1200, 900});

  // Parts, for the operator's commands and for tests.
  TReadoutBar* Readouts() { return readouts_; }
  TAreaView* Area() { return area_; }
  TAreaMarks* Marks() { return marks_; }
  TThumbNailControl* Thumbnail() { return thumbnail_; }
  TProfileChart* ProfileChart() { return chart_; }
  TPreViewControl* Preview() { return preview_; }
  TToolPages* ToolPages() { return pages_; }
  TToolBox3D* ToolBox3D() { return toolBox3D_; }
  TToolBox2D* ToolBox2D() { return toolBox2D_; }
  TFilterDialog* Filter3D() { return filter3D_; }
  TFilterDialog* Filter2D() { return filter2D_; }
  TLevelCommands* Level() { return level_; }
  THelpBrowser* Help() { return help_; }
  TProfileDialog* ProfileDialog() { return profileDialog_; }
  TTransformationDialog* TransformationDialog() { return transformDialog_; }
  TObjectPropertiesDialog* ObjectPropertiesDialog() { return objectProperties_; }
  TPointPropertiesDialog* PointPropertiesDialog() { return pointProperties_; }
  TAddObjectDialog* AddObjectDialog() { return addObject_; }
  TAddPointDialog* AddPointDialog() { return addPoint_; }
  TProcessingAddDialog* ProcessingAddDialog() { return processingAdd_; }
  TProcessingCalculateDialog* ProcessingCalculateDialog() { return processingCalculate_; }
  TProcessingGetDialog* ProcessingGetDialog() { return processingGet_; }
  // The copies of objects chosen for processing.
  const viewer::TProcessing& Processing() const { return processing_; }
  QAction* Action(const QString& objectName) const;
  AnalysisMode Mode() const;
  QString InfoText() const;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateCentre();
  void CreateStatusBar();
  void ConnectToolBoxes();
  void ConnectMarks();
  void ConnectProfilePanel();
  void ConnectObjectForms();
  // What the profile dialogs list and change, for one showing.
  TProfileWork Work();
  // The work of the dialogs that build on the profile's samples; none (with
  // a note in the status bar) while the panel shows a job's own line.
  std::optional<TProfileWork> ConstructionWork();
  // The panel and the forms after a dialog changed objects or points.
  void AfterMarksDialog();
  // The object forms of `kinds` (and "Line(s) Delta" with the lines).
  void RefreshObjectForms(std::uint8_t kinds);
  void OnImport();
  void ShowExportWizard();
  // The top view's popup: 0 along X, 1 along Y at the cursor, 2 the dialog.
  void OnAreaProfile(int choice, GridCell cursor);
  void ShowTransformation();

  void OnOpen();
  void OnSave();
  void OnSaveAs();
  void OnJobLoaded();
  void OnJobCleared();
  void OnPrintAsIs();
  void ShowJobProperties();
  void UpdateWindow();
  void RefreshPointForms();
  void ShowInfo(const QString& text);

  // The thumbnail's answers to changes of the holder.
  void AfterFilter();
  void RestretchAndRefresh(bool refreshTopView);
  void ApplyZoom(int zoomIndex);
  // Colours the map with `map`, checks its menu item and keeps the choice
  // in the user's "viewer.ini".
  void ChooseColorMap(viewer::ColorMap map);
  void ShowProfileJob();
  QString ProfileTitle() const;
  // The tool box's profile file commands.
  void LoadCompareProfile();
  void SaveSourceProfile();
  void ExportProfile(viewer::ProfileSeries series);

  TViewerFactory& factory_;
  OperatorDialogs& dialogs_;
  WorkingFolders folders_;
  ViewerSettings settings_;
  QString openFolder_;

  TReadoutBar* readouts_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* startPage_ = nullptr;
  TAreaView* area_ = nullptr;
  TAreaMarks* marks_ = nullptr;
  TThumbNailControl* thumbnail_ = nullptr;
  TProfileChart* chart_ = nullptr;
  TPreViewControl* preview_ = nullptr;
  QWidget* rightColumn_ = nullptr;
  int areaColumnWidthPx_ = 0;
  TToolPages* pages_ = nullptr;
  TToolBox3D* toolBox3D_ = nullptr;
  TToolBox2D* toolBox2D_ = nullptr;
  TFilterDialog* filter3D_ = nullptr;
  TFilterDialog* filter2D_ = nullptr;
  TLevelCommands* level_ = nullptr;
  THelpBrowser* help_ = nullptr;
  QToolBar* mainToolBar_ = nullptr;
  QLabel* info_ = nullptr;
  QLabel* distance_ = nullptr;
  QLabel* tolerance_ = nullptr;
  QProgressBar* progress_ = nullptr;
  // The profile shown was cut from the area: "Back to 3D" returns there.
  bool fromTopView_ = false;
  TProfileDialog* profileDialog_ = nullptr;
  TTransformationDialog* transformDialog_ = nullptr;
  TObjectPropertiesDialog* objectProperties_ = nullptr;
  TPointPropertiesDialog* pointProperties_ = nullptr;
  TAddObjectDialog* addObject_ = nullptr;
  TAddPointDialog* addPoint_ = nullptr;
  TProcessingAddDialog* processingAdd_ = nullptr;
  TProcessingCalculateDialog* processingCalculate_ = nullptr;
  TProcessingGetDialog* processingGet_ = nullptr;
  viewer::TProcessing processing_;
  TransformChoicesProvider transformChoices_;
};

}  // namespace viewer_ui
