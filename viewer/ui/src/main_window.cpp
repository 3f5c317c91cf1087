/*
 * Main viewer window. It builds menus, tool bars, a stacked centre (start page, profile chart,
 * area view), a scrolling right column holding the thumbnail, preview and tool pages, and a status
 * bar. It then wires the tool boxes, mark lists and dialogs to the shared factory that holds the
 * job and its height map. Commands open, import, save, undo, level, filter and cut profiles; each
 * changes the factory's holder or the chart and then calls UpdateWindow, which derives what is
 * visible and enabled from the analysis mode. The factory's JobLoaded and JobCleared signals drive
 * reloads, and fromTopView_ records whether the shown profile was cut from a map, which alone
 * enables the way back to 3D.
 */
#include "viewer_ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <chrono>
#include <new>

#include "jobfile/job_io.h"
#include "jobfile/job_lock.h"
#include "viewer/shown_job_save.h"
#include "viewer/z_holder.h"
#include "viewer_render/file_names.h"
#include "viewer_render/map_picture.h"
#include "viewer_output/import_text.h"
#include <qcustomplot.h>

#include "viewer_ui/area_marks.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/export_wizard_dialog.h"
#include "viewer_ui/filter_dialog.h"
#include "viewer_ui/help_browser.h"
#include "viewer_ui/histogram_control.h"
#include "viewer_ui/job_properties_dialog.h"
#include "viewer_ui/level_commands.h"
#include "viewer_ui/mark_tool_forms.h"
#include "viewer_ui/object_tool_forms.h"
#include "viewer_ui/operator_dialogs.h"
#include "viewer_ui/preview_control.h"
#include "viewer_ui/profile_chart.h"
#include "viewer_ui/profile_dialog.h"
#include "viewer_ui/properties_dialogs.h"
#include "viewer_ui/add_object_dialog.h"
#include "viewer_ui/add_point_dialog.h"
#include "viewer_ui/processing_dialogs.h"
#include "viewer_ui/readout_bar.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/thumbnail_control.h"
#include "viewer_ui/tool_boxes.h"
#include "viewer_ui/tool_form_rules.h"
#include "viewer_ui/tool_pages.h"
#include "viewer_ui/transformation_dialog.h"
#include "viewer_ui/viewer_factory.h"

namespace viewer_ui {

namespace {

const QString kJobFilter = QStringLiteral("Job file (*.job);;All files (*)");
const QString kImportFilter = QStringLiteral("Text file (*.txt);;All files (*)");
const QString kProfileFilter = QStringLiteral("Profile file (*.prf);;All files (*)");
// The export dialog offers exactly the two suffixes that ExportProfile accepts.
const QString kProfileExportFilter = QStringLiteral("Bitmap file (*.bmp);;Job file (*.job)");

QString FromPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }
std::filesystem::path ToPath(const QString& text) { return viewer_render::PathFromFileName(text); }

// A save is refused while another program (a scanner running the job,
// jobtool writing it) holds the file, instead of overwriting its work.
jobfile::Status SaveHeld(jobfile::TJob& job, const std::filesystem::path& path) {
  // hold stays in scope through SaveShownJob, so the file is held for the whole write. If the lock
  // cannot be taken, its error is returned and nothing is written.
  const jobfile::Result<jobfile::JobLock> hold = jobfile::JobLock::Take(path);
  if (!hold) return hold.error();
  return viewer::SaveShownJob(job, path);
}

// These page indices follow the order in which CreateCentre adds widgets to stack_.
enum StackPage { kStartPage = 0, kProfilePage = 1, kAreaPage = 2 };

}  // namespace

// The order of steps matters. Actions come before the menus and tool bars that look them up by
// name. The centre comes before the Connect calls that use chart_, pages_, area_ and the tool
// boxes. UpdateWindow runs last to set the no-job state.
TMainWindow::TMainWindow(TViewerFactory& factory, OperatorDialogs& dialogs, WorkingFolders folders,
                         QWidget* parent)
    : QMainWindow(parent), factory_(factory), dialogs_(dialogs), folders_(std::move(folders)) {
  setWindowTitle(QStringLiteral("Viewer"));
  openFolder_ = FromPath(folders_.SubFolder("Jobs"));
  // Settings are read before the holder gets its colour map and before CreateMenus checks the
  // matching colour action.
  settings_ = ReadViewerSettings(ViewerSettingsFile(folders_.SettingsDir()));
  factory_.Holder().SetColorMap(settings_.ColorMap);
  help_ = new THelpBrowser(this);
  marks_ = new TAreaMarks(this);
  marks_->SetHolder(&factory_.Holder());
  CreateActions();
  CreateMenus();
  CreateCentre();
  CreateToolBars();
  CreateStatusBar();
  filter3D_ = new TFilterDialog(TFilterDialog::Target::Area, help_, this);
  filter2D_ = new TFilterDialog(TFilterDialog::Target::Profile, help_, this);
  filter3D_->SetHolder(&factory_.Holder());
  filter2D_->SetHolder(&factory_.Holder());
  // Saving a filter's undo copy can enable Undo, so the window is updated at once; a finished
  // filter reloads the views through AfterFilter.
  filter3D_->OnUndoSaved = [this] { UpdateWindow(); };
  filter2D_->OnUndoSaved = [this] { UpdateWindow(); };
  filter3D_->OnFilterDone = [this] { AfterFilter(); };
  filter2D_->OnFilterDone = [this] { AfterFilter(); };
  level_ = new TLevelCommands(factory_, dialogs_, this);
  // After levelling, UpdateWindow enables Undo, AfterFilter rebuilds the holder and refreshes the
  // views, and the summary goes to the status bar.
  level_->OnLevelled = [this](const QString& summary) {
    UpdateWindow();
    AfterFilter();
    ShowInfo(summary);
  };
  profileDialog_ = new TProfileDialog(help_, this);
  profileDialog_->OnCut = [this](viewer::TProfileCut cut) { ShowCutProfile(std::move(cut)); };
  profileDialog_->OnRefusal = [this](const QString& reason) { dialogs_.Error(reason); };
  transformDialog_ = new TTransformationDialog(help_, this);
  objectProperties_ = new TObjectPropertiesDialog(help_, dialogs_, this);
  objectProperties_->OnChanged = [this] { AfterMarksDialog(); };
  pointProperties_ = new TPointPropertiesDialog(help_, dialogs_, this);
  pointProperties_->OnChanged = [this] { AfterMarksDialog(); };
  addObject_ = new TAddObjectDialog(help_, dialogs_, this);
  addObject_->OnChanged = [this] { AfterMarksDialog(); };
  addPoint_ = new TAddPointDialog(help_, dialogs_, this);
  addPoint_->OnChanged = [this] { AfterMarksDialog(); };
  processingAdd_ = new TProcessingAddDialog(help_, dialogs_, this);
  // Choosing objects for processing changes no marks, so only the new count is reported.
  processingAdd_->OnChanged = [this] {
    ShowInfo(QStringLiteral("%1 object(s) chosen for processing.").arg(processing_.Objects().Count()));
  };
  processingCalculate_ = new TProcessingCalculateDialog(help_, this);
  processingCalculate_->OnChanged = [this] { AfterMarksDialog(); };
  processingGet_ = new TProcessingGetDialog(help_, dialogs_, this);
  // These choices are built on demand in ShowTransformation, so the dialog sees the chart's
  // current points and line slopes rather than those present at construction.
  transformChoices_ = [this] {
    TransformChoices choices;
    for (const viewer::TPointEx& point : chart_->Marks().Points().Items()) {
      choices.Points.push_back({point.Name, point.Index, static_cast<double>(point.Abscissa),
                                static_cast<double>(point.Z)});
    }
    for (const TDeltaLine& line : DeltaLinesOf(chart_->Marks().Objects())) {
      choices.Lines.push_back({line.Name, line.Slope});
    }
    return choices;
  };
  ConnectToolBoxes();
  ConnectMarks();
  ConnectProfilePanel();
  ConnectObjectForms();
  area_->TopView()->OnProfile = [this](TRenderControl::ProfileChoice choice, GridCell cursor) {
    OnAreaProfile(static_cast<int>(choice), cursor);
  };
  area_->TopView()->OnExport = [this] { ShowExportWizard(); };

  connect(&factory_, &TViewerFactory::JobLoaded, this, &TMainWindow::OnJobLoaded);
  connect(&factory_, &TViewerFactory::JobCleared, this, &TMainWindow::OnJobCleared);
  // The station's screen size; the views follow any larger window.
  resize(800, 600);
  UpdateWindow();
}

TMainWindow::~TMainWindow() = default;

// --- construction -------------------------------------------------------------

void TMainWindow::CreateActions() {
  // Each entry names its action by objectName, which Action() later looks up. An empty key or tip
  // string leaves that property unset.
  struct Item {
    const char* name;
    const char* text;
    const char* key;
    const char* tip;
    void (TMainWindow::*slot)();
  };
  const Item items[] = {
      {"open", "&Open...", "F3", "Open job (F3)", &TMainWindow::OnOpen},
      {"save", "&Save", "F2", "Save job (F2)", &TMainWindow::OnSave},
      {"saveAs", "Save &As...", "", "", &TMainWindow::OnSaveAs},
      {"close", "&Close", "", "Close job", &TMainWindow::CloseJob},
      {"printAsIs", "P&rint as is", "", "", &TMainWindow::OnPrintAsIs},
      {"undo", "&Undo", "Alt+Backspace", "Undo", &TMainWindow::Undo},
      {"properties", "&Properties...", "F4", "Job properties (F4)", &TMainWindow::ShowJobProperties},
      {"import", "&Import...", "", "", &TMainWindow::OnImport},
      {"exportWizard", "&Export Wizard...", "", "", &TMainWindow::ShowExportWizard},
  };
  for (const Item& item : items) {
    auto* action = new QAction(QString::fromUtf8(item.text), this);
    action->setObjectName(QString::fromLatin1(item.name));
    if (*item.key != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(item.key)));
    if (*item.tip != '\0') action->setToolTip(QString::fromLatin1(item.tip));
    connect(action, &QAction::triggered, this, item.slot);
  }
  // Commands whose work comes with later parts of the viewer are shown
  // disabled, so the menus already have their final shape.
  const char* const later[][2] = {{"print", "&Print"},
                                  {"statistics", "&Statistics..."},
                                  {"macroWizard", "&Macro Wizard..."}};
  // These disabled actions have no slot; CreateMenus still finds them by name.
  for (const auto& entry : later) {
    auto* action = new QAction(QString::fromUtf8(entry[1]), this);
    action->setObjectName(QString::fromLatin1(entry[0]));
    action->setEnabled(false);
  }
  auto* report = new QAction(QStringLiteral("&Report Wizard..."), this);
  report->setObjectName(QStringLiteral("reportWizard"));
  connect(report, &QAction::triggered, this, [this] {
    if (factory_.Mode() == AnalysisMode::Area) {
      dialogs_.Information(QStringLiteral("Report Wizard is not implemented for 3D analysis.\n"
                                          "Use Report Wizard in profile mode analysis."));
    }
  });
}

// findChild returns null for an unknown name. UpdateWindow and others dereference the result, so
// every name they use must be created in CreateActions.
QAction* TMainWindow::Action(const QString& objectName) const { return findChild<QAction*>(objectName); }

void TMainWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(Action(QStringLiteral("open")));
  file->addAction(Action(QStringLiteral("save")));
  file->addAction(Action(QStringLiteral("saveAs")));
  file->addAction(Action(QStringLiteral("close")));
  file->addSeparator();
  file->addAction(Action(QStringLiteral("import")));
  file->addSeparator();
  file->addAction(Action(QStringLiteral("print")));
  file->addAction(Action(QStringLiteral("printAsIs")));
  // Page Setup works on a new printer each time, so its settings are not carried over to
  // OnPrintAsIs, which makes its own.
  file->addAction(QStringLiteral("Print &Setup..."), this, [this] {
    QPrinter printer;
    QPageSetupDialog(&printer, this).exec();
  });
  file->addSeparator();
  file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addAction(Action(QStringLiteral("undo")));

  QMenu* job = menuBar()->addMenu(QStringLiteral("&Job"));
  // The menu is named so that UpdateWindow can find it and disable the whole menu when no job is
  // open.
  job->setObjectName(QStringLiteral("jobMenu"));
  job->addAction(Action(QStringLiteral("properties")));
  job->addAction(Action(QStringLiteral("statistics")));
  job->addSeparator();
  job->addAction(Action(QStringLiteral("exportWizard")));
  job->addAction(Action(QStringLiteral("reportWizard")));
  job->addAction(Action(QStringLiteral("macroWizard")));

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  QAction* toolbar = view->addAction(QStringLiteral("&Toolbar"));
  toolbar->setObjectName(QStringLiteral("viewToolbar"));
  toolbar->setCheckable(true);
  toolbar->setChecked(true);
  // mainToolBar_ is created later, in CreateToolBars; the lambda only reads it when the action is
  // toggled afterwards.
  connect(toolbar, &QAction::toggled, this, [this](bool on) { mainToolBar_->setVisible(on); });
  QAction* status = view->addAction(QStringLiteral("Status &Bar"));
  status->setObjectName(QStringLiteral("viewStatusBar"));
  status->setCheckable(true);
  status->setChecked(true);
  connect(status, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
  view->addSeparator();
  // The group makes the three colour actions exclusive, and the one checked at start matches the
  // saved setting.
  auto* colorMaps = new QActionGroup(this);
  const struct {
    viewer::ColorMap map;
    const char* text;
    const char* name;
  } maps[] = {{viewer::ColorMap::Shading, "&Shading", "colorMapShading"},
              {viewer::ColorMap::Grey, "&Grey", "colorMapGrey"},
              {viewer::ColorMap::Viridis, "&Viridis", "colorMapViridis"}};
  for (const auto& entry : maps) {
    QAction* action = view->addAction(QString::fromLatin1(entry.text));
    action->setObjectName(QString::fromLatin1(entry.name));
    action->setCheckable(true);
    action->setChecked(entry.map == settings_.ColorMap);
    colorMaps->addAction(action);
    // The slot is connected to triggered, not toggled, so only a user choice calls ChooseColorMap;
    // the setChecked call inside ChooseColorMap does not loop back here.
    connect(action, &QAction::triggered, this, [this, map = entry.map] { ChooseColorMap(map); });
  }

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  // Each help entry opens a topic page by id; if the page is missing, the browser shows its notice
  // instead.
  help->addAction(QStringLiteral("&Contents"), this, [this] { help_->ShowTopic(QStringLiteral("Contents")); });
  help->addAction(QStringLiteral("&Search for Help On..."), this,
                  [this] { help_->ShowTopic(QStringLiteral("Index")); });
  help->addAction(QStringLiteral("&How to Use Help"), this,
                  [this] { help_->ShowTopic(QStringLiteral("How_To_Use_Help")); });
  help->addSeparator();
  help->addAction(QStringLiteral("&About..."), this, [this] {
    QMessageBox::about(this, QStringLiteral("About Viewer"),
                       QStringLiteral("<b>Viewer</b><p>Analysis of measured height maps and profiles.</p>"));
  });
}

void TMainWindow::CreateToolBars() {
  mainToolBar_ = addToolBar(QStringLiteral("Toolbar"));
  mainToolBar_->setObjectName(QStringLiteral("mainToolBar"));
  mainToolBar_->setMovable(false);
  mainToolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const char* name : {"open", "save", "close", "properties"}) {
    QAction* action = Action(QString::fromLatin1(name));
    mainToolBar_->addAction(action);
  }
  mainToolBar_->addSeparator();
  mainToolBar_->addAction(Action(QStringLiteral("undo")));

  // The two tool boxes start on a new tool bar row, and UpdateWindow shows at most one of them at
  // a time.
  addToolBarBreak();
  toolBox3D_ = new TToolBox3D(this);
  toolBox2D_ = new TToolBox2D(this);
  // The 3D box starts with the saved colour map selected.
  toolBox3D_->ShowColorMap(static_cast<int>(settings_.ColorMap));
  addToolBar(Qt::TopToolBarArea, toolBox3D_);
  addToolBar(Qt::TopToolBarArea, toolBox2D_);
}

void TMainWindow::CreateCentre() {
  auto* centre = new QWidget(this);
  stack_ = new QStackedWidget(centre);

  startPage_ = new QLabel(QStringLiteral("<p style='font-size:14pt; color:#606060'>No job is open.</p>"
                                         "<p style='color:#606060'>Open a job file with File / Open... (F3).</p>"),
                          stack_);
  static_cast<QLabel*>(startPage_)->setAlignment(Qt::AlignCenter);
  stack_->addWidget(startPage_);

  auto* profilePage = new QWidget(stack_);
  chart_ = new TProfileChart(profilePage);
  auto* profileLayout = new QHBoxLayout(profilePage);
  profileLayout->setContentsMargins(4, 4, 4, 4);
  profileLayout->addWidget(chart_, 1);
  stack_->addWidget(profilePage);

  // The thumbnail lives in the right column; the area view only points at
  // it. A profile cut from the map shows the preview in its place, so the
  // chart keeps the whole page. In a small window the column scrolls
  // rather than cut the tool pages.
  auto* column = new QWidget;
  thumbnail_ = new TThumbNailControl(column);
  thumbnail_->SetHolder(&factory_.Holder(), &factory_.Units());
  preview_ = new TPreViewControl(column);
  preview_->SetHolder(&factory_.Holder());
  pages_ = new TToolPages(column);
  auto* right = new QVBoxLayout(column);
  right->setContentsMargins(4, 4, 4, 4);
  right->addWidget(thumbnail_);
  right->addWidget(preview_);
  right->addWidget(pages_, 1);
  auto* scroller = new QScrollArea(centre);
  scroller->setWidget(column);
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The column width is the wider of the thumbnail side plus 12 pixels of margin and the column's
  // own minimum, plus the vertical scroll bar's width, so the contents never need a horizontal
  // bar.
  areaColumnWidthPx_ = std::max(kThumbnailSidePx + 12, column->minimumSizeHint().width()) +
                       scroller->verticalScrollBar()->sizeHint().width();
  scroller->setFixedWidth(areaColumnWidthPx_);
  rightColumn_ = scroller;

  // The read-outs head the analysis, across the whole window.
  readouts_ = new TReadoutBar(centre);
  chart_->SetReadouts(readouts_);
  chart_->SetPreview(preview_);
  // The area view shares the thumbnail and read-out bar with the rest of the window; being added
  // third, it becomes page kAreaPage.
  area_ = new TAreaView(thumbnail_, readouts_, stack_);
  area_->SetHolder(&factory_.Holder(), &factory_.Units());
  stack_->addWidget(area_);
  // The pages that are not shown must not widen the window: the area view
  // fits itself into whatever it gets.
  stack_->setMinimumWidth(area_->minimumSizeHint().width());

  auto* columns = new QHBoxLayout;
  columns->setContentsMargins(0, 0, 0, 0);
  columns->addWidget(stack_, 1);
  columns->addWidget(rightColumn_);
  auto* layout = new QVBoxLayout(centre);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(readouts_);
  layout->addLayout(columns, 1);
  setCentralWidget(centre);
}

void TMainWindow::CreateStatusBar() {
  info_ = new QLabel(this);
  info_->setMinimumWidth(300);
  distance_ = new QLabel(this);
  tolerance_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  // OnJob sets the bar one step further for each step the factory reports; the range ends at 12.
  progress_->setRange(0, 12);
  progress_->setMaximumWidth(200);
  progress_->hide();
  statusBar()->addWidget(info_, 1);
  statusBar()->addWidget(distance_);
  statusBar()->addWidget(tolerance_);
  statusBar()->addPermanentWidget(progress_);
}

void TMainWindow::ConnectMarks() {
  area_->TopView()->SetMarks(marks_);
  connect(marks_, &TAreaMarks::PointsChanged, this,
          [this] { RefreshPointForms(); });
  // When the level marks change, the colours and bitmap are rebuilt before the views refresh, and
  // the level list is shown again.
  connect(marks_, &TAreaMarks::LevelsChanged, this, [this] {
    viewer::TZHolder& holder = factory_.Holder();
    holder.UpdateColors();
    holder.UpdateBitmap();
    RestretchAndRefresh(true);
    pages_->ShowLevels(holder.Levels, factory_.Units());
  });
  // The list shows the points of the analysis shown: the area's or the profile's.
  connect(pages_->Points(), &TPointsToolForm::DeleteRequested, this, [this](int row) {
    if (factory_.Mode() == AnalysisMode::Profile) {
      chart_->DeletePoint(row);
    } else {
      marks_->DeletePoint(row);
    }
  });
  connect(pages_->Points(), &TPointsToolForm::ClearRequested, this, [this] {
    if (factory_.Mode() == AnalysisMode::Profile) {
      chart_->ClearPoints();
    } else {
      marks_->ClearPoints();
    }
  });
  connect(pages_->Levels(), &TLevelsToolForm::DeleteRequested, marks_, &TAreaMarks::DeleteLevel);
  connect(pages_->Levels(), &TLevelsToolForm::ClearRequested, marks_, &TAreaMarks::ClearLevels);
}

void TMainWindow::ConnectProfilePanel() {
  connect(toolBox2D_, &TToolBox2D::ToolChosen, chart_, &TProfileChart::SetTool);
  connect(toolBox2D_, &TToolBox2D::ScaleChosen, chart_, &TProfileChart::SetScale);
  connect(toolBox2D_, &TToolBox2D::ZoomChosen, chart_, &TProfileChart::SetZoom);
  connect(chart_, &TProfileChart::ZoomChanged, toolBox2D_, &TToolBox2D::ShowZoom);
  connect(chart_, &TProfileChart::ScaleChanged, toolBox2D_, &TToolBox2D::ShowScale);
  connect(toolBox2D_, &TToolBox2D::BackTo3DChosen, this, &TMainWindow::BackTo3D);
  connect(toolBox2D_, &TToolBox2D::TransformationChosen, this, &TMainWindow::ShowTransformation);
  // Asking for the compare series when none is loaded starts a load instead of switching;
  // LoadCompareProfile then brings the tool box's series choice back in line.
  connect(toolBox2D_, &TToolBox2D::SeriesChosen, this, [this](bool compare) {
    if (compare && !chart_->HasCompare()) {
      LoadCompareProfile();
      return;
    }
    chart_->SetCurrentSeries(compare ? viewer::ProfileSeries::Compare : viewer::ProfileSeries::Source);
  });
  connect(chart_, &TProfileChart::SeriesChanged, this, [this](viewer::ProfileSeries series) {
    toolBox2D_->ShowSeries(series == viewer::ProfileSeries::Compare);
    // Filters act on the profile the panel works on.
    viewer::TZHolder* current = chart_->CurrentHolder();
    // When the chart has no current holder, the profile filter falls back to the factory's holder.
    filter2D_->SetHolder(current != nullptr ? current : &factory_.Holder());
    UpdateWindow();
  });
  connect(chart_, &TProfileChart::CompareChanged, this,
          [this] { toolBox2D_->ShowCompareLoaded(chart_->HasCompare()); });
  connect(chart_, &TProfileChart::PointsChanged, this, [this] {
    RefreshPointForms();
  });
  connect(chart_, &TProfileChart::Info, this, &TMainWindow::ShowInfo);
  connect(chart_, &TProfileChart::HelpRequested, help_, &THelpBrowser::ShowTopic);
  connect(toolBox2D_->SourceSaveAction(), &QAction::triggered, this, &TMainWindow::SaveSourceProfile);
  connect(toolBox2D_->SourceExportAction(), &QAction::triggered, this,
          [this] { ExportProfile(viewer::ProfileSeries::Source); });
  connect(toolBox2D_->CompareExportAction(), &QAction::triggered, this,
          [this] { ExportProfile(viewer::ProfileSeries::Compare); });
  connect(toolBox2D_->CompareClearAction(), &QAction::triggered, chart_, &TProfileChart::ClearCompare);
  connect(toolBox2D_->CompareLoadAction(), &QAction::triggered, this, &TMainWindow::LoadCompareProfile);
}

void TMainWindow::ConnectObjectForms() {
  connect(chart_, &TProfileChart::ObjectsChanged, this, &TMainWindow::RefreshObjectForms);
  connect(toolBox2D_, &TToolBox2D::ExtendedCircleChosen, chart_, &TProfileChart::SetExtendedCircles);
  // Each object form gets its own connections, with its kind captured, so delete and clear act
  // only on that kind of object.
  for (const ListForm form : {ListForm::Lines, ListForm::Circles, ListForm::Roughnesses, ListForm::Curves}) {
    TObjectToolForm* tool = pages_->Objects(form);
    const viewer::ObjectKind kind = KindOfForm(form);
    connect(tool, &TObjectToolForm::DeleteRequested, this, [this, kind](int row) { chart_->DeleteObject(kind, row); });
    connect(tool, &TObjectToolForm::ClearRequested, this,
            [this, kind] { chart_->ClearObjects(viewer::KindBit(kind)); });
    connect(tool, &TObjectToolForm::AddRequested, this, [this] {
      // Adding needs a profile holder; ConstructionWork reports in the status bar when there is
      // none.
      if (const std::optional<TProfileWork> work = ConstructionWork()) addObject_->ShowFor(*work);
    });
    connect(tool, &TObjectToolForm::PropertiesRequested, this, [this, form](int row) {
      // A form row maps to an index in the shared object list through ObjectIndexOfRow; a row with
      // no match opens nothing.
      const std::optional<std::size_t> index = ObjectIndexOfRow(chart_->Marks().Objects(), form, row);
      if (index) objectProperties_->ShowFor(Work(), static_cast<int>(*index));
    });
  }
  connect(pages_->Points(), &TPointsToolForm::PropertiesRequested, this, [this](int row) {
    // Point properties are offered only for profile points; in area mode the request is ignored.
    if (factory_.Mode() == AnalysisMode::Profile) pointProperties_->ShowFor(Work(), row);
  });
  connect(pages_->Points(), &TPointsToolForm::AddRequested, this, [this] {
    if (factory_.Mode() != AnalysisMode::Profile) return;
    if (const std::optional<TProfileWork> work = ConstructionWork()) addPoint_->ShowFor(*work);
  });
  connect(toolBox2D_, &TToolBox2D::ProcessingAddChosen, this, [this] { processingAdd_->ShowFor(Work()); });
  connect(toolBox2D_, &TToolBox2D::ProcessingCalculateChosen, this, [this] {
    if (const std::optional<TProfileWork> work = ConstructionWork()) processingCalculate_->ShowFor(*work);
  });
  // The 3D processing command works on the window's processing list together with the area marks.
  connect(toolBox3D_, &TToolBox3D::ProcessingChosen, this, [this] { processingGet_->ShowFor(processing_, *marks_); });
  connect(toolBox2D_, &TToolBox2D::ProcessingClearChosen, this, [this] {
    processing_.ClearObjects();
    ShowInfo(QStringLiteral("The processing list is empty."));
  });
}

// Bundles pointers into the chart's marks and the window's processing list, so they are valid only
// while the chart and window live. Holder may be null, which ConstructionWork turns into a status
// message.
TProfileWork TMainWindow::Work() {
  return {&chart_->Marks(), chart_->CurrentHolder(), chart_->Direction(), &processing_, factory_.Units(),
          chart_->CurrentSeries()};
}

std::optional<TProfileWork> TMainWindow::ConstructionWork() {
  TProfileWork work = Work();
  if (work.Holder == nullptr) {
    ShowInfo(QStringLiteral("Constructions and calculations need a profile: cut one from the map first."));
    return std::nullopt;
  }
  return work;
}

// After a dialog changes the marks, the chart is redrawn and all object forms and the point list
// are refreshed.
void TMainWindow::AfterMarksDialog() {
  chart_->RedrawMarks();
  RefreshObjectForms(viewer::kAllKinds);
  RefreshPointForms();
}

// kinds is a bit mask of object kinds. Forms whose kind bit is clear are skipped, so a change to
// circles leaves the line forms untouched. The line-delta table is rebuilt only when a line kind
// is in the mask.
void TMainWindow::RefreshObjectForms(std::uint8_t kinds) {
  const viewer::TProfileObjectList& objects = chart_->Marks().Objects();
  const DisplayUnits& units = factory_.Units();
  for (const ListForm form : {ListForm::Lines, ListForm::Circles, ListForm::Roughnesses, ListForm::Curves}) {
    if ((kinds & viewer::KindBit(KindOfForm(form))) == 0) continue;
    TObjectToolForm* tool = pages_->Objects(form);
    tool->SetHeaders(ObjectFormColumns(form, units.FineUnit));
    const std::vector<std::vector<std::string>> rows = ObjectRows(objects, form, units);
    tool->ShowObjects(rows, ObjectFormRedColumn(form), HiddenObjectColumns(form, rows), ObjectRowNotes(objects, form));
  }
  if ((kinds & viewer::kLineKinds) != 0) pages_->ShowLineDeltas(DeltaLinesOf(objects));
}

void TMainWindow::ConnectToolBoxes() {
  connect(toolBox3D_, &TToolBox3D::FilterChosen, this, [this] { filter3D_->show(); filter3D_->raise(); });
  connect(toolBox2D_, &TToolBox2D::FilterChosen, this, [this] { filter2D_->show(); filter2D_->raise(); });
  connect(toolBox3D_, &TToolBox3D::ToolChosen, this,
          [this](int tool) { area_->TopView()->SetTool(static_cast<TRenderControl::Tool>(tool)); });
  // Flip changes map coordinates, so the points placed on the map are cleared before the views
  // refresh.
  connect(toolBox3D_, &TToolBox3D::FlipChosen, this, [this](int kind) {
    factory_.Holder().Flip(static_cast<viewer::FlipKind>(kind));
    marks_->ClearPoints();
    RestretchAndRefresh(true);
  });
  connect(toolBox3D_, &TToolBox3D::RotateChosen, this, [this](int kind) {
    // After a rotation the thumbnail is resized before restretching, and the zoom is reapplied
    // using the index read back from the resized thumbnail; RestretchAndRefresh is told to skip
    // the top view.
    factory_.Holder().Rotate(static_cast<viewer::RotateKind>(kind));
    marks_->ClearPoints();
    thumbnail_->Resize();
    RestretchAndRefresh(false);
    ApplyZoom(thumbnail_->ZoomIndex());
  });
  connect(toolBox3D_, &TToolBox3D::ViewModeChosen, this, [this](int mode) {
    factory_.Holder().SetViewMode(static_cast<std::uint8_t>(mode));
    RestretchAndRefresh(true);
  });
  connect(toolBox3D_, &TToolBox3D::InvertColorChosen, this, [this](bool on) {
    factory_.Holder().SetInvertColor(on);
    RestretchAndRefresh(true);
  });
  connect(toolBox3D_, &TToolBox3D::ColorMapChosen, this,
          [this](int index) { ChooseColorMap(static_cast<viewer::ColorMap>(index)); });
  connect(toolBox3D_, &TToolBox3D::ZoomChosen, this, &TMainWindow::ApplyZoom);
  connect(toolBox3D_, &TToolBox3D::EqualizeChosen, this, [this] { area_->TopView()->Equalize(); });
  connect(toolBox3D_, &TToolBox3D::LevelPlaneChosen, level_, &TLevelCommands::LevelByFit);
  connect(toolBox3D_, &TToolBox3D::LevelThreePointsChosen, level_, &TLevelCommands::AskThreePoints);
  // The histogram's marks become the holder's cut marks, narrowed to float; the -1, -1 from Reset
  // is passed on as it is.
  connect(pages_->Histogram()->Control(), &THistogramControl::MarksChanged, this,
          [this](double lower, double upper) {
            factory_.Holder().SetCutMarks(static_cast<float>(lower), static_cast<float>(upper));
            RestretchAndRefresh(true);
          });
}

// --- commands -------------------------------------------------------------------

void TMainWindow::HandleCommandLine(const QStringList& arguments,
                                    std::future<TPreparedJob> preloaded) {
  // Without arguments the window stays on the start page.
  if (arguments.isEmpty()) {
    UpdateWindow();
    return;
  }
  // The first argument is the job. If opening it fails, the method stops here, so the macro notice
  // never follows the error.
  if (!OpenJob(arguments.at(0), std::move(preloaded))) return;
  if (arguments.size() > 1) {
    dialogs_.Information(QStringLiteral("The macro file \"%1\" was not run: this viewer cannot run "
                                        "macros yet. The job is open without it.")
                             .arg(arguments.at(1)));
  }
}

std::future<TPreparedJob> TMainWindow::PreloadJob(const QString& fileName) {
  // The job is prepared on a background thread. The path is converted before the thread starts,
  // and OpenJob's get() waits for the result.
  return std::async(std::launch::async, [path = ToPath(fileName)] { return PrepareJob(path); });
}

// A valid future is adopted, and an empty one means opening from the file. The progress bar and
// wait cursor bracket either path and are restored before any error dialog appears.
bool TMainWindow::OpenJob(const QString& fileName, std::future<TPreparedJob> preloaded) {
  progress_->setValue(0);
  progress_->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  int steps = 0;
  // steps is captured by reference and counts up from 0; each callback moves the bar one step.
  const auto step = [this, &steps] { progress_->setValue(++steps); };
  const jobfile::Status status = preloaded.valid() ? factory_.Adopt(preloaded.get(), step)
                                                   : factory_.Open(ToPath(fileName), step);
  QApplication::restoreOverrideCursor();
  progress_->hide();
  if (!status) {
    const jobfile::Error& error = status.error();
    ShowInfo(QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(),
                                         QString::fromStdString(error.Describe())));
    // The status bar gets the file name and the described error, while the dialog gets the plain
    // message.
    dialogs_.Error(QString::fromStdString(error.message));
    return false;
  }
  // On success the status bar shows the total and bad point counts.
  ShowInfo(QStringLiteral("%1 points, %2 bad").arg(factory_.Holder().Points).arg(factory_.Holder().BadPoints));
  return true;
}

void TMainWindow::OnOpen() {
  const std::optional<QString> chosen =
      dialogs_.OpenFileName(QStringLiteral("Open"), openFolder_, kJobFilter);
  if (!chosen) return;
  // The next Open and Save As start in the chosen file's folder, even if the open then fails.
  openFolder_ = QFileInfo(*chosen).absolutePath();
  OpenJob(*chosen);
}

void TMainWindow::OnImport() {
  const std::optional<QString> chosen =
      dialogs_.OpenFileName(QStringLiteral("Import"), FromPath(folders_.SubFolder("Import")), kImportFilter);
  if (!chosen) return;
  ImportFile(*chosen);
}

bool TMainWindow::ImportFile(const QString& fileName) {
  jobfile::Status status;
  bool adopting = false;
  // bad_alloc can come from parsing or from adopting the imported grid, and adopting tells them
  // apart. A half-adopted job is cleared, while a failed parse leaves the current job open.
  try {
    viewer_output::ImportOutcome imported =
        viewer_output::ImportTextFile(ToPath(fileName), std::chrono::system_clock::now());
    if (!imported.Ok) {
      ShowInfo(QStringLiteral("%1: not imported").arg(QFileInfo(fileName).fileName()));
      dialogs_.Information(QString::fromStdString(imported.Message));
      return false;
    }
    adopting = true;
    status = factory_.Adopt(jobfile::Result<jobfile::TJob>(std::move(imported.Job)));
  } catch (const std::bad_alloc&) {
    // A grid larger than this machine can hold is a refusal like any other;
    // a job half shown is no job.
    if (adopting) factory_.Clear();
    dialogs_.Error(QStringLiteral("There is not enough memory to import %1 and analyse it.").arg(fileName));
    return false;
  }
  if (!status) {
    dialogs_.Error(QString::fromStdString(status.error().message));
    return false;
  }
  ShowInfo(QStringLiteral("%1 points, %2 bad").arg(factory_.Holder().Points).arg(factory_.Holder().BadPoints));
  return true;
}

void TMainWindow::ShowExportWizard() {
  // Without a job there is nothing to export, so the command is ignored.
  if (factory_.Mode() == AnalysisMode::None) return;
  auto* wizard =
      new TExportWizardDialog(factory_.Job(), factory_.Holder(), dialogs_, folders_.SubFolder("Export"), this);
  // The wizard deletes itself when closed, and any job clear rejects it, so it is not left holding
  // the job it was given.
  wizard->setAttribute(Qt::WA_DeleteOnClose);
  wizard->SetHelp(help_);
  // A new job would pull the job from under the wizard: it closes with it.
  connect(&factory_, &TViewerFactory::JobCleared, wizard, &QDialog::reject);
  wizard->open();
}

void TMainWindow::OnAreaProfile(int choice, GridCell cursor) {
  if (factory_.Mode() != AnalysisMode::Area) return;
  const viewer::TZHolder& map = factory_.Holder();
  viewer::TCutResult result;
  // X and Y cuts run through the cursor's line or column at once. Dialog prepares the profile
  // dialog with the cursor and area points and returns; its cut arrives later through OnCut.
  switch (static_cast<TRenderControl::ProfileChoice>(choice)) {
    case TRenderControl::ProfileChoice::AlongX:
      result = viewer::XProfile(map, cursor.Line);
      break;
    case TRenderControl::ProfileChoice::AlongY:
      result = viewer::YProfile(map, cursor.Column);
      break;
    case TRenderControl::ProfileChoice::Dialog:
      profileDialog_->Prepare(map, factory_.Units(), cursor, marks_->Points().Items());
      profileDialog_->open();
      return;
  }
  // A failed cut with no Refusal is dropped without a message.
  if (!result.Cut) {
    if (result.Refusal) dialogs_.Error(QString::fromStdString(result.Refusal->Message));
    return;
  }
  ShowCutProfile(std::move(*result.Cut));
}

void TMainWindow::ShowTransformation() {
  viewer::TProfile* profile = chart_->CurrentProfile();
  // Without a current profile, no transformation is offered.
  if (profile == nullptr) return;
  // OnChanged is assigned again each time the dialog opens, so the chart always follows the
  // profile it was prepared with.
  transformDialog_->Prepare(*profile, transformChoices_ ? transformChoices_() : TransformChoices{});
  transformDialog_->OnChanged = [this] {
    chart_->FollowTransformation();
    UpdateWindow();
  };
  transformDialog_->open();
}

const viewer::TProfile* TMainWindow::CutProfile() const {
  return fromTopView_ ? chart_->SourceProfile() : nullptr;
}

void TMainWindow::OnSave() {
  jobfile::TJob& job = factory_.Job();
  // An imported text job or a job without a file name has no job file to overwrite, so it goes
  // through Save As.
  if (QString::fromStdString(job.FileName).endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
      job.FileName.empty()) {
    OnSaveAs();
    return;
  }
  // The job is saved to its own file name, under the lock that SaveHeld takes.
  const jobfile::Status status = SaveHeld(job, job.FileName);
  if (!status) dialogs_.Error(QString::fromStdString(status.error().message));
}

void TMainWindow::OnSaveAs() {
  const std::optional<QString> chosen = dialogs_.SaveFileName(QStringLiteral("Save As"), openFolder_, kJobFilter);
  if (!chosen) return;
  jobfile::TJob& job = factory_.Job();
  const jobfile::Status status = SaveHeld(job, ToPath(*chosen));
  if (!status) {
    dialogs_.Error(QString::fromStdString(status.error().message));
    return;
  }
  // UpdateWindow then reads job.FileName again for the window title.
  UpdateWindow();
}

// Clearing goes through the factory; the window's own cleanup runs in OnJobCleared when its signal
// arrives.
void TMainWindow::CloseJob() { factory_.Clear(); }

void TMainWindow::Undo() {
  // In profile mode only the chart's own undo applies, and the map's undo is untouched.
  if (factory_.Mode() == AnalysisMode::Profile) {
    if (chart_->Undo()) UpdateWindow();
    return;
  }
  viewer::TZHolder& holder = factory_.Holder();
  if (!holder.Undo()) return;
  // After the holder restores its heights, the factory rebuilds its data and marks made on the old
  // map are cleared; the area views are refreshed only in area mode.
  factory_.RebuildHolder();
  marks_->ClearPoints();
  if (factory_.Mode() == AnalysisMode::Area) {
    thumbnail_->Resize();
    pages_->Histogram()->Refresh(factory_.Units());
    RestretchAndRefresh(false);
    ApplyZoom(thumbnail_->ZoomIndex());
  }
  UpdateWindow();
}

void TMainWindow::ShowJobProperties() {
  if (factory_.Mode() == AnalysisMode::None) return;
  // The dialog is built anew on the stack each time, so it always shows the current job.
  TJobPropertiesDialog dialog(factory_.Job(), factory_.Units(), help_, this);
  dialog.exec();
}

void TMainWindow::OnPrintAsIs() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The window without its bars, framed, with the job's name on top.
  const bool toolBarShown = mainToolBar_->isVisible();
  const bool statusShown = statusBar()->isVisible();
  mainToolBar_->hide();
  statusBar()->hide();
  QImage image = grab().toImage().convertToFormat(QImage::Format_RGB888);
  // The bars are restored to their earlier visibility rather than simply shown.
  mainToolBar_->setVisible(toolBarShown);
  statusBar()->setVisible(statusShown);
  QPainter onImage(&image);
  onImage.setPen(Qt::black);
  onImage.drawRect(image.rect().adjusted(0, 0, -1, -1));
  const QString title = QStringLiteral("%1 (%2)").arg(QString::fromStdString(factory_.Job().Name),
                                                      QString::fromStdString(factory_.Job().FileName));
  onImage.drawText(QRect(0, 5, image.width(), 20), Qt::AlignHCenter, title);
  onImage.end();
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setDocName(QString::fromStdString(factory_.Job().Name));
  QPainter painter(&printer);
  // The image is stretched to the printer's whole viewport, which can change its aspect ratio.
  painter.drawImage(painter.viewport(), image);
}

// --- answers to the document ------------------------------------------------------

void TMainWindow::OnJobLoaded() {
  // A newly loaded job is never a cut from a map.
  fromTopView_ = false;
  // The saved colour map is applied to the new job's holder.
  factory_.Holder().SetColorMap(settings_.ColorMap);
  // The points were made on the previous job's map; its levels went with it.
  marks_->ClearPoints();
  pages_->ShowLevels(factory_.Holder().Levels, factory_.Units());
  // For an area job, the histogram is bound to the new holder before it refreshes, then the
  // preview, view mode, thumbnail and default zoom follow in that order.
  if (factory_.Mode() == AnalysisMode::Area) {
    pages_->Histogram()->Control()->SetHolder(&factory_.Holder());
    pages_->Histogram()->Refresh(factory_.Units());
    preview_->Refresh();
    toolBox3D_->ResetViewMode();
    thumbnail_->Reset();  // refreshes the top view through WindowChanged
    ApplyZoom(kDefaultZoomIndex);
  } else if (factory_.Mode() == AnalysisMode::Profile) {
    ShowProfileJob();
  }
  UpdateWindow();
}

void TMainWindow::OnJobCleared() {
  // The dialogs work on the map and the cut; neither outlives the job.
  profileDialog_->reject();
  transformDialog_->reject();
  for (QDialog* dialog : std::initializer_list<QDialog*>{objectProperties_, pointProperties_, addObject_, addPoint_,
                                                        processingAdd_, processingCalculate_, processingGet_}) {
    dialog->reject();
  }
  // The processing list, area points and cut state are reset, and the profile filter points back
  // at the factory's holder because the chart is cleared.
  processing_.ClearObjects();
  marks_->ClearPoints();
  pages_->ShowLevels(factory_.Holder().Levels, factory_.Units());
  fromTopView_ = false;
  chart_->Clear();
  filter2D_->SetHolder(&factory_.Holder());
  area_->Refresh();
  UpdateWindow();
}

QString TMainWindow::ProfileTitle() const {
  const jobfile::TJob& job = factory_.Job();
  return QStringLiteral("%1 (%2)").arg(QString::fromStdString(job.Name), QString::fromStdString(job.FileName));
}

void TMainWindow::ShowProfileJob() {
  chart_->ShowProfile(factory_.Holder(), viewer::kAlongX, factory_.Units(), ProfileTitle());
}

void TMainWindow::ShowCutProfile(viewer::TProfileCut cut) {
  // Only a map has profiles to cut; a line job is its own profile.
  if (AnalysisModeOf(factory_.Job()) != AnalysisMode::Area) return;
  // The transformation dialog is closed before a new profile replaces the chart's current one.
  transformDialog_->reject();
  fromTopView_ = true;
  // fromTopView_ is set before the switch, so UpdateWindow shows the preview and enables Back to
  // 3D.
  factory_.SwitchAnalysis(AnalysisMode::Profile);
  preview_->Refresh();
  // The preview draws the cut from its start cell to its end cell.
  preview_->SetLine(cut.From.Column, cut.From.Line, cut.To.Column, cut.To.Line);
  chart_->ShowProfile(std::move(cut.Profile), factory_.Units(), ProfileTitle());
  UpdateWindow();
}

void TMainWindow::BackTo3D() {
  // Only a profile cut from a map can go back; a line job's profile stays.
  if (!fromTopView_) return;
  transformDialog_->reject();
  fromTopView_ = false;
  chart_->Clear();
  filter2D_->SetHolder(&factory_.Holder());
  factory_.SwitchAnalysis(AnalysisMode::Area);
  UpdateWindow();
  // The area view refreshes after UpdateWindow has made its page current.
  area_->Refresh();
}

void TMainWindow::LoadCompareProfile() {
  const std::optional<QString> chosen =
      dialogs_.OpenFileName(QStringLiteral("Load Profile"), FromPath(folders_.SubFolder("Profiles")), kProfileFilter);
  if (chosen) {
    // A refused load shows its reason. A cancelled dialog changes nothing, but the series button
    // is still brought back in line.
    if (const std::optional<QString> refused = chart_->LoadCompare(ToPath(*chosen))) dialogs_.Error(*refused);
  }
  // Without a compare profile the source stays the one worked on.
  toolBox2D_->ShowSeries(chart_->CurrentSeries() == viewer::ProfileSeries::Compare);
}

void TMainWindow::SaveSourceProfile() {
  const std::optional<QString> chosen =
      dialogs_.SaveFileName(QStringLiteral("Save Profile"), FromPath(folders_.SubFolder("Profiles")), kProfileFilter);
  if (!chosen) return;
  if (const std::optional<QString> refused = chart_->SaveProfile(viewer::ProfileSeries::Source, ToPath(*chosen))) {
    dialogs_.Error(*refused);
    return;
  }
  ShowInfo(QStringLiteral("Profile saved to %1").arg(*chosen));
}

void TMainWindow::ExportProfile(viewer::ProfileSeries series) {
  const std::optional<QString> chosen = dialogs_.SaveFileName(
      QStringLiteral("Export Profile"), FromPath(folders_.SubFolder("Export")), kProfileExportFilter);
  if (!chosen) return;
  // The suffix is lower-cased before it picks the format, so .JOB and .job both write a job file;
  // any other suffix is refused with a message.
  const QString suffix = QFileInfo(*chosen).suffix().toLower();
  std::optional<QString> refused;
  if (suffix == QStringLiteral("job")) {
    refused = chart_->ExportJob(series, ToPath(*chosen), factory_.Job());
  } else if (suffix == QStringLiteral("bmp")) {
    refused = chart_->ExportBitmap(series, ToPath(*chosen));
  } else {
    refused = QStringLiteral("A profile is exported as a bitmap (.bmp) or as a job file (.job); "
                             "\"%1\" names neither.").arg(QFileInfo(*chosen).fileName());
  }
  if (refused) {
    dialogs_.Error(*refused);
    return;
  }
  ShowInfo(QStringLiteral("Profile exported to %1").arg(*chosen));
}

void TMainWindow::AfterFilter() {
  if (factory_.Mode() == AnalysisMode::Profile) {
    // The filter worked on the profile the panel shows, which may be a cut.
    chart_->Rebuild();
    return;
  }
  // In area mode the factory rebuilds the holder's data, points on the old heights are cleared,
  // and the histogram and views are refreshed.
  factory_.RebuildHolder();
  marks_->ClearPoints();
  pages_->Histogram()->Refresh(factory_.Units());
  RestretchAndRefresh(true);
}

// The thumbnail is restretched first, then the preview; the top view is refreshed only when asked,
// for callers that refresh it another way.
void TMainWindow::RestretchAndRefresh(bool refreshTopView) {
  thumbnail_->Restretch();
  preview_->Refresh();
  if (refreshTopView) area_->Refresh();
}

void TMainWindow::ApplyZoom(int zoomIndex) {
  thumbnail_->SetZoom(zoomIndex);
  // The tool box gets the index read back from the thumbnail rather than the one requested,
  // together with a test of which zoom levels fit.
  toolBox3D_->UpdateZoomItems(thumbnail_->ZoomIndex(), [this](int index) { return thumbnail_->ZoomFits(index); });
}

void TMainWindow::ChooseColorMap(viewer::ColorMap map) {
  // The array is indexed by the map's integer value, so its order must match the ColorMap values.
  static const char* const kActionNames[] = {"colorMapShading", "colorMapGrey", "colorMapViridis"};
  if (QAction* action = Action(QString::fromLatin1(kActionNames[static_cast<int>(map)]))) action->setChecked(true);
  toolBox3D_->ShowColorMap(static_cast<int>(map));
  factory_.Holder().SetColorMap(map);
  if (factory_.Mode() == AnalysisMode::Area) RestretchAndRefresh(true);
  // When the map equals the saved one, the view is updated but the settings file is not rewritten.
  if (settings_.ColorMap == map) return;
  settings_.ColorMap = map;
  const ini::IoResult saved = WriteViewerSettings(ViewerSettingsFile(folders_.SettingsDir()), settings_);
  // A failed write only shows a status message; the choice still applies for this session.
  if (!saved) ShowInfo(QStringLiteral("The colour map is not kept for the next start: %1")
                           .arg(QString::fromStdString(saved.message)));
}

void TMainWindow::UpdateWindow() {
  // Recomputes the title, action states and visible parts from the mode, fromTopView_ and the job;
  // it keeps no state of its own, so repeated calls give the same result.
  const AnalysisMode mode = factory_.Mode();
  const bool analysed = mode != AnalysisMode::None;
  setWindowTitle(analysed ? QStringLiteral("Viewer - %1").arg(QString::fromStdString(factory_.Job().FileName))
                          : QStringLiteral("Viewer"));
  for (const char* name : {"save", "saveAs", "close", "printAsIs", "properties", "exportWizard"}) {
    // Each of these names must exist as an action, because the lookup result is dereferenced.
    Action(QString::fromLatin1(name))->setEnabled(analysed);
  }
  if (QMenu* job = menuBar()->findChild<QMenu*>(QStringLiteral("jobMenu"))) job->setEnabled(analysed);
  Action(QStringLiteral("reportWizard"))->setEnabled(mode == AnalysisMode::Area);
  // Undo reads the chart's history in profile mode and the holder's otherwise; without a job it is
  // off either way.
  const bool canUndo = mode == AnalysisMode::Profile ? chart_->CanUndo() : factory_.Holder().HasUndo();
  Action(QStringLiteral("undo"))->setEnabled(analysed && canUndo);
  readouts_->setVisible(analysed);
  readouts_->SetFirstLabel(
      QString::fromStdString(AbscissaLetter(mode == AnalysisMode::Profile ? chart_->Direction() : viewer::kAlongX)));
  // The read-out bar and right column are hidden on the start page.
  rightColumn_->setVisible(analysed);
  // The object forms' six columns need more room than the map's tools; a
  // profile has no thumbnail to keep square.
  constexpr int kProfileColumnExtraPx = 44;
  rightColumn_->setFixedWidth(mode == AnalysisMode::Profile ? areaColumnWidthPx_ + kProfileColumnExtraPx
                                                            : areaColumnWidthPx_);
  thumbnail_->setVisible(mode == AnalysisMode::Area);
  pages_->ShowFor(mode);
  RefreshPointForms();
  // Page from mode: area gives kAreaPage, profile gives kProfilePage, and no job gives the start
  // page.
  stack_->setCurrentIndex(mode == AnalysisMode::Area ? kAreaPage : mode == AnalysisMode::Profile ? kProfilePage : kStartPage);
  // A profile cut from an area shows the map beside it; a line job has none.
  preview_->setVisible(mode == AnalysisMode::Profile && fromTopView_);
  toolBox2D_->BackTo3DAction()->setEnabled(mode == AnalysisMode::Profile && fromTopView_);
  toolBox2D_->TransformationAction()->setEnabled(mode == AnalysisMode::Profile && chart_->CurrentProfile() != nullptr);
  toolBox3D_->setVisible(mode == AnalysisMode::Area);
  toolBox2D_->setVisible(mode == AnalysisMode::Profile);
  // Distance and tolerance appear only for a profile job flagged as line data that has at least
  // one line result, and the first result is the one shown.
  const bool lineData = mode == AnalysisMode::Profile && (factory_.Job().DataFlags & jobfile::kDataLine) != 0 &&
                        !factory_.Job().LineData.empty();
  distance_->setVisible(lineData);
  tolerance_->setVisible(lineData);
  if (lineData) {
    const jobfile::LineResult& line = factory_.Job().LineData.front();
    distance_->setText(QStringLiteral("Distance: %1").arg(QString::fromStdString(FormatValue(6, static_cast<double>(line.Distance), factory_.Units()))));
    tolerance_->setText(QStringLiteral("Tolerance: %1").arg(QString::fromStdString(FormatValue(6, static_cast<double>(line.Tolerance), factory_.Units()))));
  }
}

// The point forms show the points of the analysis shown.
void TMainWindow::RefreshPointForms() {
  if (factory_.Mode() == AnalysisMode::Profile) {
    // Profile points are listed with the chart's direction, area points without it.
    pages_->ShowPoints(chart_->Marks().Points(), factory_.Units(), chart_->Direction());
  } else {
    pages_->ShowPoints(marks_->Points(), factory_.Units());
  }
}

void TMainWindow::ShowInfo(const QString& text) { info_->setText(text); }
QString TMainWindow::InfoText() const { return info_->text(); }
AnalysisMode TMainWindow::Mode() const { return factory_.Mode(); }

// Area mode renders a titled map picture: a job name that trims to empty leaves just the file
// name, and otherwise the title reads 'name (file)'. Profile mode grabs the chart at the requested
// size, and with no job the result is a null image.
QImage TMainWindow::RenderAnalysis(QSize size) {
  const jobfile::TJob& job = factory_.Job();
  switch (factory_.Mode()) {
    case AnalysisMode::Area: {
      const QString file = QFileInfo(QString::fromStdString(job.FileName)).fileName();
      const QString name = QString::fromStdString(job.Name).trimmed();
      const QString title = name.isEmpty() ? file : QStringLiteral("%1 (%2)").arg(name, file);
      return viewer_render::RenderMapPicture(factory_.Holder(), title, size, factory_.Units());
    }
    case AnalysisMode::Profile:
      return chart_->Plot()->toPixmap(size.width(), size.height()).toImage();
    default:
      return {};
  }
}

}  // namespace viewer_ui
