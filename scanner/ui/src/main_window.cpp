/*
 * The scanner program's main window: it builds one action per menu entry, each tagged with a
 * window command, and places those actions in the menus and the tool bar. UpdateCommands then sets
 * every control's enabled and visible state from rules_. Long commands sit between DisableCommands
 * and RestoreCommands and keep the task list painted through the factory's ProcessMessages hook. A
 * Stop that arrives while the serving clock is serving is held in stopPending_ until the next
 * ProcessMessages. The std::int64_t methods at the end check the same rules before reaching the
 * menu commands, so a script is refused whatever the operator could not do.
 */
#include "scanner_ui/main_window.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "jobfile/job.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/job_properties.h"
#include "scanner/point_cloud_file.h"
#include "scanner/program_launch.h"
#include "scanner/scan_plan.h"
#include "scanner_ui/about_box.h"
#include "scanner_ui/help_window.h"
#include "scanner_ui/job_properties_dialog.h"
#include "scanner_ui/probe_form.h"
#include "scanner_ui/status_list_view.h"
#include "userdirs/user_folders.h"

namespace scanner_ui {
namespace {

namespace fs = std::filesystem;
using scanner::WindowCommand;

// Lower bounds for the window size in the constructor; the real size grows with the tool bar and
// the task list's columns.
constexpr int kDefaultWidth = 785;
constexpr int kDefaultHeight = 480;
// Floor for the minimum height, so the window can never be shrunk below this even if Qt's minimum
// size hint is smaller.
constexpr int kLeastHeight = 80;
// Shared by the Open and Save As dialogs; Save As adds ".job" itself when the chosen name has no
// suffix.
const QString kJobFilter = QStringLiteral("Job file (*.job);;All files (*)");
// Shared by every command that needs scanned heights in the job (viewer, PointMaster, the viewer
// script call).
constexpr const char* kPerformScan = "Please perform a scan in order to complete this operation.";

// Converts through QFile's local 8-bit file name encoding, so a path survives the round trip
// between QString and std::filesystem unchanged.
fs::path PathOf(const QString& name) { return fs::path(QFile::encodeName(name).toStdString()); }
QString NameOf(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

// Returns the program's exit code only after a normal exit; std::nullopt when it could not be
// started or crashed. Its output goes straight to this process's own channels.
std::optional<int> RunProgramToEnd(const fs::path& program, const std::vector<std::string>& arguments) {
  QStringList list;
  for (const std::string& argument : arguments) list << QString::fromStdString(argument);
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(NameOf(program), list);
  if (!process.waitForStarted()) return std::nullopt;
  // Waiting in an event loop keeps the window painted and a script's Stop
  // served while the viewer is open; the caller keeps commands disabled.
  QEventLoop wait;
  QObject::connect(&process, &QProcess::finished, &wait, &QEventLoop::quit);
  // The state test matters because finished is connected only after start: a program that had
  // already ended would never emit it again, and exec would never return.
  if (process.state() != QProcess::NotRunning) wait.exec();
  if (process.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return process.exitCode();
}

// Why a program cannot be started, in the system's words.
std::string StartFailure(const fs::path& program) {
  // When access succeeds, errno says nothing about the failure, so EINVAL is used instead; a
  // missing file, for example, is reported with ENOENT's text.
  const int error = ::access(program.c_str(), X_OK) != 0 ? errno : EINVAL;
  return "The program " + program.string() + " could not be started: " + std::strerror(error) + ".";
}

// The name of a command's controls: "Run" gives RunAction and RunToolButton.
const char* CommandName(WindowCommand command) {
  switch (command) {
    case WindowCommand::New: return "New";
    case WindowCommand::Open: return "Open";
    case WindowCommand::Save: return "Save";
    case WindowCommand::SaveAs: return "SaveAs";
    case WindowCommand::Close: return "Close";
    case WindowCommand::Print: return "Print";
    case WindowCommand::Exit: return "Exit";
    case WindowCommand::Run: return "Run";
    case WindowCommand::Stop: return "Stop";
    case WindowCommand::Reset: return "Reset";
    case WindowCommand::Properties: return "Properties";
    case WindowCommand::Toolbar: return "Toolbar";
    case WindowCommand::StatusBar: return "StatusBar";
    case WindowCommand::Probe: return "Probe";
    case WindowCommand::Viewer: return "Viewer";
    case WindowCommand::PointMaster: return "PointMaster";
    case WindowCommand::Configuration: return "Configuration";
    case WindowCommand::Preferences: return "Preferences";
    case WindowCommand::Help: return "Help";
    case WindowCommand::About: return "About";
    case WindowCommand::ShowGraph: return "ShowGraph";
    case WindowCommand::LensBox: return "LensBox";
  }
  return "";
}

}  // namespace

// The order matters: actions must exist before the menus and tool bar, which look them up in
// actions_, and the hooks go into the factory only once the status view they refresh exists.
TMainForm::TMainForm(scanner::TScannerFactory& factory, scanner::OperatorMessages& messages, FileBrowser& files,
                     WindowDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), factory_(factory), messages_(messages), files_(files), dialogs_(dialogs) {
  setObjectName(QStringLiteral("MainForm"));
  programs_.Launch = scanner::LaunchProgram;
  programs_.RunToEnd = RunProgramToEnd;
  programs_.Viewer = scanner::ProgramBeside("viewer");
  // Shuts the table down, then ends the fifo wrapper; Reset and closing the window both use it, so
  // any change here affects both.
  programs_.ShutDown = [&factory] {
    factory.ShutdownTable();
    scanner::fifowrapper::FifoTerminate();
  };

  statusView_ = new TStatusListView(this);
  setCentralWidget(statusView_);
  help_ = std::make_unique<THelpWindow>();
  properties_ = new TJobPropertiesForm(messages_, files_, this);
  connect(properties_, &TJobPropertiesForm::HelpRequested, help_.get(), &THelpWindow::ShowTopic);

  BuildActions();
  BuildMenus();
  BuildToolBar();
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->showMessage(QStringLiteral("Ready"));

  // The factory calls back into this window through these three hooks; the destructor clears them
  // again.
  factory_.JobCommands = this;
  factory_.StatusList.ProcessMessages = [this] { ProcessMessages(); };
  factory_.Beep = [] { QApplication::beep(); };

  // The width of the task list's columns; a wider font may need more to
  // show the tool bar whole.
  const int width =
      std::max({kDefaultWidth, toolBar_->sizeHint().width() + 8, statusView_->ColumnsWidth() + 2 * statusView_->frameWidth() + 4});
  const int height = std::max(kDefaultHeight, sizeHint().height());
  // The width is fixed; the height may shrink down to the minimum but never grow past the starting
  // height.
  setFixedWidth(width);
  setMinimumHeight(std::max(kLeastHeight, minimumSizeHint().height()));
  setMaximumHeight(height);
  resize(width, height);
  UpdateCaption();
  UpdateCommands();
}

// Clearing the hooks keeps the factory, which outlives the window, from calling into a destroyed
// object.
TMainForm::~TMainForm() {
  factory_.JobCommands = nullptr;
  factory_.StatusList.ProcessMessages = nullptr;
  factory_.Beep = nullptr;
}

// Several actions can share one command (Print twice, Help three times); only the first gets an
// object name, so names stay unique, such as "PrintAction" for Print... and none for Print Setup.
QAction* TMainForm::MakeAction(WindowCommand command, const QString& menuText, const QString& hint, QKeySequence key) {
  auto* action = new QAction(menuText, this);
  if (Action(command) == nullptr) action->setObjectName(QLatin1String(CommandName(command)) + QStringLiteral("Action"));
  QString tip = hint;
  // A command that comes later gets the shared tip appended, as "Print: " followed by it, or that
  // tip alone when there is no hint.
  if (scanner::ComesLater(command)) {
    const QString later = QString::fromUtf8(scanner::kComesLaterTip.data(), scanner::kComesLaterTip.size());
    tip = tip.isEmpty() ? later : tip + QStringLiteral(": ") + later;
  }
  if (!tip.isEmpty()) {
    action->setToolTip(tip);
    action->setStatusTip(tip);
  }
  if (!key.isEmpty()) action->setShortcut(key);
  // Registration order here is the order UpdateCommands and BuildMenus see; Action returns the
  // first entry of a command.
  actions_.emplace_back(command, action);
  return action;
}

// Linear search over actions_; nullptr when the command has no action yet, which MakeAction relies
// on to name only the first.
QAction* TMainForm::Action(WindowCommand command) const {
  for (const auto& [c, action] : actions_) {
    if (c == command) return action;
  }
  return nullptr;
}

void TMainForm::BuildActions() {
  QStyle* s = style();
  const auto icon = [s](QStyle::StandardPixmap pixmap) { return s->standardIcon(pixmap); };
  MakeAction(WindowCommand::New, QStringLiteral("&New"), QStringLiteral("New job"))->setIcon(icon(QStyle::SP_FileIcon));
  connect(Action(WindowCommand::New), &QAction::triggered, this, &TMainForm::NewCommand);
  MakeAction(WindowCommand::Open, QStringLiteral("&Open..."), QStringLiteral("Open job (F3)"), Qt::Key_F3)
      ->setIcon(icon(QStyle::SP_DialogOpenButton));
  connect(Action(WindowCommand::Open), &QAction::triggered, this, &TMainForm::OpenCommand);
  MakeAction(WindowCommand::Save, QStringLiteral("&Save"), QStringLiteral("Save job (F2)"), Qt::Key_F2)
      ->setIcon(icon(QStyle::SP_DialogSaveButton));
  // The lambdas drop SaveCommand's bool result, which only callers in code use.
  connect(Action(WindowCommand::Save), &QAction::triggered, this, [this] { SaveCommand(); });
  MakeAction(WindowCommand::SaveAs, QStringLiteral("Save &As..."), {});
  connect(Action(WindowCommand::SaveAs), &QAction::triggered, this, [this] { SaveAsCommand(); });
  MakeAction(WindowCommand::Close, QStringLiteral("&Close"), QStringLiteral("Close job"))
      ->setIcon(icon(QStyle::SP_DialogCloseButton));
  connect(Action(WindowCommand::Close), &QAction::triggered, this, [this] { CloseCommand(); });
  MakeAction(WindowCommand::Print, QStringLiteral("&Print..."), QStringLiteral("Print"))
      ->setIcon(icon(QStyle::SP_FileDialogDetailedView));
  MakeAction(WindowCommand::Print, QStringLiteral("P&rint Setup..."), {});
  MakeAction(WindowCommand::Exit, QStringLiteral("E&xit"), {});
  // Exit goes through QWidget::close so that closeEvent's running, busy and unsaved-job checks
  // also apply to it.
  connect(Action(WindowCommand::Exit), &QAction::triggered, this, &QWidget::close);

  MakeAction(WindowCommand::Run, QStringLiteral("&Run"), QStringLiteral("Run (F5)"), Qt::Key_F5)
      ->setIcon(icon(QStyle::SP_MediaPlay));
  connect(Action(WindowCommand::Run), &QAction::triggered, this, &TMainForm::RunCommand);
  MakeAction(WindowCommand::Stop, QStringLiteral("&Stop"), QStringLiteral("Stop"))->setIcon(icon(QStyle::SP_MediaStop));
  connect(Action(WindowCommand::Stop), &QAction::triggered, this, &TMainForm::StopCommand);
  MakeAction(WindowCommand::Reset, QStringLiteral("R&eset"), {});
  connect(Action(WindowCommand::Reset), &QAction::triggered, this, &TMainForm::ResetCommand);
  MakeAction(WindowCommand::Properties, QStringLiteral("&Properties..."), QStringLiteral("Job properties (F4)"),
             Qt::Key_F4)
      ->setIcon(icon(QStyle::SP_FileDialogInfoView));
  connect(Action(WindowCommand::Properties), &QAction::triggered, this, &TMainForm::PropertiesCommand);

  // Both view toggles start checked because the tool bar and the status bar start out visible.
  QAction* toolbar = MakeAction(WindowCommand::Toolbar, QStringLiteral("&Toolbar"), {});
  toolbar->setCheckable(true);
  toolbar->setChecked(true);
  connect(toolbar, &QAction::toggled, this, [this](bool on) { toolBar_->setVisible(on); });
  QAction* bar = MakeAction(WindowCommand::StatusBar, QStringLiteral("Status &Bar"), {});
  bar->setCheckable(true);
  bar->setChecked(true);
  connect(bar, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

  MakeAction(WindowCommand::Probe, QStringLiteral("&Probe..."), QStringLiteral("Probe (F8)"), Qt::Key_F8)
      ->setIcon(icon(QStyle::SP_ComputerIcon));
  connect(Action(WindowCommand::Probe), &QAction::triggered, this, &TMainForm::ProbeCommand);
  MakeAction(WindowCommand::Viewer, QStringLiteral("&Viewer..."), QStringLiteral("Viewer (F9)"), Qt::Key_F9)
      ->setIcon(icon(QStyle::SP_DesktopIcon));
  connect(Action(WindowCommand::Viewer), &QAction::triggered, this, &TMainForm::ViewerCommand);
  MakeAction(WindowCommand::PointMaster, QStringLiteral("Point&Master..."), QStringLiteral("PointMaster (F10)"),
             Qt::Key_F10)
      ->setIcon(icon(QStyle::SP_DirHomeIcon));
  connect(Action(WindowCommand::PointMaster), &QAction::triggered, this, &TMainForm::PointMasterCommand);
  MakeAction(WindowCommand::Configuration, QStringLiteral("&Configuration..."), QStringLiteral("Configuration"))
      ->setIcon(icon(QStyle::SP_DriveHDIcon));
  MakeAction(WindowCommand::Preferences, QStringLiteral("Pre&ferences..."), QStringLiteral("Preferences"))
      ->setIcon(icon(QStyle::SP_FileDialogListView));
  MakeAction(WindowCommand::ShowGraph, QStringLiteral("Show Graph"), QStringLiteral("Show Graph"))
      ->setIcon(icon(QStyle::SP_FileDialogContentsView));
  connect(Action(WindowCommand::ShowGraph), &QAction::triggered, this, &TMainForm::ShowGraphCommand);

  MakeAction(WindowCommand::Help, QStringLiteral("&Contents"), QStringLiteral("Help"))
      ->setIcon(icon(QStyle::SP_DialogHelpButton));
  // Contents is the first Help action, so it is the one Action(Help) returns and the tool bar
  // shows; the other two appear only in the menu.
  connect(Action(WindowCommand::Help), &QAction::triggered, this, [this] { help_->ShowTopic(QStringLiteral("Contents")); });
  connect(MakeAction(WindowCommand::Help, QStringLiteral("&Search for Help On..."), {}), &QAction::triggered, this,
          [this] { help_->ShowTopic(QStringLiteral("Index")); });
  connect(MakeAction(WindowCommand::Help, QStringLiteral("&How to Use Help"), {}), &QAction::triggered, this,
          [this] { help_->ShowTopic(QStringLiteral("How_To_Use_Help")); });
  MakeAction(WindowCommand::About, QStringLiteral("&About..."), {});
  connect(Action(WindowCommand::About), &QAction::triggered, this, &TMainForm::AboutCommand);
}

void TMainForm::BuildMenus() {
  // Collects every action of a command in creation order, for Print and Help, which have more than
  // one.
  const auto all = [this](WindowCommand command) {
    QList<QAction*> list;
    for (const auto& [c, action] : actions_) {
      if (c == command) list << action;
    }
    return list;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  for (WindowCommand c : {WindowCommand::New, WindowCommand::Open, WindowCommand::Save, WindowCommand::SaveAs,
                          WindowCommand::Close}) {
    file->addAction(Action(c));
  }
  file->addSeparator();
  file->addActions(all(WindowCommand::Print));
  file->addSeparator();
  file->addAction(Action(WindowCommand::Exit));
  QMenu* job = menuBar()->addMenu(QStringLiteral("&Job"));
  job->addActions({Action(WindowCommand::Run), Action(WindowCommand::Stop), Action(WindowCommand::Reset)});
  job->addSeparator();
  job->addAction(Action(WindowCommand::Properties));
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->addActions({Action(WindowCommand::Toolbar), Action(WindowCommand::StatusBar)});
  QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
  tools->addActions({Action(WindowCommand::Probe), Action(WindowCommand::Viewer), Action(WindowCommand::PointMaster)});
  tools->addSeparator();
  tools->addActions({Action(WindowCommand::Configuration), Action(WindowCommand::Preferences)});
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addActions(all(WindowCommand::Help));
  help->addSeparator();
  help->addAction(Action(WindowCommand::About));
  // Without this, menus hide tool tips, and with them the tips of commands that come later.
  for (QMenu* menu : {file, job, view, tools, help}) menu->setToolTipsVisible(true);
}

// Adds only the first action of each command; each button is named after its command, as
// "RunToolButton", for lookup by object name.
void TMainForm::BuildToolBar() {
  toolBar_ = addToolBar(QStringLiteral("Tool bar"));
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  const auto add = [this](WindowCommand command) {
    QAction* action = Action(command);
    toolBar_->addAction(action);
    // widgetForAction can return null, so naming is skipped rather than dereferencing it.
    if (QWidget* button = toolBar_->widgetForAction(action)) {
      button->setObjectName(QLatin1String(CommandName(command)) + QStringLiteral("ToolButton"));
    }
  };
  for (WindowCommand c : {WindowCommand::New, WindowCommand::Open, WindowCommand::Save, WindowCommand::Close}) add(c);
  toolBar_->addSeparator();
  add(WindowCommand::Print);
  toolBar_->addSeparator();
  for (WindowCommand c : {WindowCommand::Properties, WindowCommand::Run, WindowCommand::Stop}) add(c);
  toolBar_->addSeparator();
  for (WindowCommand c : {WindowCommand::Probe, WindowCommand::Viewer, WindowCommand::PointMaster,
                          WindowCommand::ShowGraph}) {
    add(c);
  }
  toolBar_->addSeparator();
  for (WindowCommand c : {WindowCommand::Configuration, WindowCommand::Preferences, WindowCommand::Help}) add(c);
  toolBar_->addSeparator();
  // The lens combo box has no action; UpdateCommands enables it through the LensBox command.
  lensLabel_ = new QLabel(QStringLiteral(" Lens: "));
  lensLabel_->setObjectName(QStringLiteral("LensLabel"));
  lensBox_ = new QComboBox;
  lensBox_->setObjectName(QStringLiteral("LensComboBox"));
  lensBox_->setMinimumContentsLength(12);
  lensBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lensLabel_->setBuddy(lensBox_);
  toolBar_->addWidget(lensLabel_);
  toolBar_->addWidget(lensBox_);
  // Only the user's choices should reach the probe; LensChosen ignores changes made while
  // fillingLenses_ is set.
  connect(lensBox_, &QComboBox::activated, this, &TMainForm::LensChosen);
}

// Applies to shared actions as well, so both Print entries or all three Help entries always change
// together.
void TMainForm::UpdateCommands() {
  for (const auto& [command, action] : actions_) {
    action->setEnabled(rules_.Enabled(command));
    action->setVisible(rules_.Visible(command));
  }
  const bool lens = rules_.Enabled(WindowCommand::LensBox);
  lensLabel_->setEnabled(lens);
  lensBox_->setEnabled(lens);
  // A long command disables the menus as a whole; a run is stopped from
  // the tool bar.
  menuBar()->setEnabled(!rules_.Busy() && !rules_.Running());
}

// Each long command calls this before and RestoreCommands after; both refresh the controls at
// once.
void TMainForm::DisableCommands() {
  rules_.DisableCommands();
  UpdateCommands();
}

void TMainForm::RestoreCommands() {
  rules_.RestoreCommands();
  UpdateCommands();
}

// With no job available the caption is built from an empty file name, even if the job still holds
// an old one.
void TMainForm::UpdateCaption() {
  const bool open = rules_.JobAvailable();
  setWindowTitle(QString::fromStdString(scanner::WindowCaption(open ? factory_.Job.FileName : std::string())));
}

// Called through the factory's status list during long operations; processing events may run
// StopCommand, which only sets stopPending_, and the stop is sent here after the events, between
// exchanges with the devices.
void TMainForm::ProcessMessages() {
  statusView_->Show(factory_.StatusList);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (stopPending_) {
    stopPending_ = false;
    factory_.Job.Stop();
  }
}

// Returns false only when the program should not go on: settings not loaded, probe port refused,
// or no scan table. A failed start-up still returns true, with the window shown but no job opened.
bool TMainForm::StartUp(const std::vector<std::string>& arguments) {
  if (!factory_.LoadSettings()) return false;
  // ClaimProbePort is optional; a returned text is the reason the port cannot be used.
  if (ClaimProbePort) {
    if (const std::optional<std::string> refusal = ClaimProbePort(factory_.Probe.ProbePort)) {
      messages_.ShowError(*refusal);
      return false;
    }
  }
  // Default folder for the job dialogs; opening a job moves it to that job's folder.
  jobsFolder_ = NameOf(factory_.WorkingDir / "Jobs");
  factory_.CreateScanTable();
  if (factory_.ScanTable == nullptr) {
    messages_.ShowError("The scan table is not configured: set Type and Kind of section OperatorSettings in " +
                        factory_.OperatorSettingsPath.string() +
                        " (the configuration wizard comes in a later version), then start the scanner again.");
    return false;
  }
  // The rules need the table type and the double-peak capability before RestoreCommands applies
  // them.
  rules_.SetTableType(factory_.ScanTableSettings.Type);
  DisableCommands();
  factory_.StatusList.Clear();
  const bool started = scanner::RunStartUp(factory_);
  rules_.SetDoublePeak((factory_.Capabilities & scanner::kCapabilityDoublePeak) != 0);
  rules_.SetStartedUp(started);
  statusView_->Show(factory_.StatusList);
  if (started) FillLensBox();
  RestoreCommands();
  if (!started) return true;

  std::error_code ignored;
  // A failing current_path gives an empty path; the error itself is ignored.
  const scanner::StartRequest request = scanner::DecideStart(arguments, fs::current_path(ignored), PathOf(jobsFolder_));
  if (request.kind == scanner::StartRequest::Kind::OpenJob) {
    jobsFolder_ = NameOf(request.job.parent_path());
    // The job runs only when the request asks for it and the file was actually loaded.
    if (OpenJobFile(NameOf(request.job)) && request.run) RunCommand();
    return true;
  }
  if (request.kind == scanner::StartRequest::Kind::StartClient) {
    // The client is started with the automation socket's path as its only argument, so it cannot
    // start without one.
    if (AutomationSocket.empty()) {
      messages_.ShowError("The program " + request.client.string() +
                          " was not started: the scanner's automation socket is not open.");
    } else if (!programs_.Launch(request.client, {AutomationSocket.string()})) {
      messages_.ShowError(StartFailure(request.client));
    }
    return true;
  }
  // With no request from the arguments the operator chooses; cancelling that choice leaves the
  // window with no job.
  if (const std::optional<StartChoice> choice = dialogs_.ChooseStart()) {
    activateWindow();
    if (*choice == StartChoice::NewJob) {
      NewCommand();
    } else {
      OpenCommand();
    }
  }
  return true;
}

// ActiveLens counts from 1 and the box from 0, so lens 1 selects row 0; an ActiveLens of 0 gives
// index -1 and no selection.
void TMainForm::FillLensBox() {
  fillingLenses_ = true;
  lensBox_->clear();
  for (const std::string& name : scanner::LensBoxEntries(factory_)) lensBox_->addItem(QString::fromStdString(name));
  lensBox_->setCurrentIndex(factory_.ActiveLens - 1);
  fillingLenses_ = false;
}

// Index -1 comes from an empty box and is ignored; row 2 asks the factory for lens 3.
void TMainForm::LensChosen(int index) {
  if (fillingLenses_ || index < 0) return;
  factory_.SelectLens(static_cast<std::uint8_t>(index + 1));
  if (factory_.ActiveLens != index + 1) {
    // The probe refused the lens (the operator was told): the box shows
    // the lens still in use.
    fillingLenses_ = true;
    lensBox_->setCurrentIndex(factory_.ActiveLens - 1);
    fillingLenses_ = false;
  }
}

// Records whether a job is available in rules_, then refreshes the controls and the caption that
// both depend on it.
void TMainForm::SetJobCommandsEnabled(bool enabled) {
  rules_.SetJobAvailable(enabled);
  UpdateCommands();
  UpdateCaption();
}

// The flag is ignored: rules_ decides on its own whether the point cloud command is enabled.
void TMainForm::SetPointCloudCommandEnabled(bool) { UpdateCommands(); }

// True when the current job may be dropped: either it is saved, or the operator's answer to the
// save question, possibly followed by a save, allows it.
bool TMainForm::MayReplaceJob() {
  return scanner::DecideCloseJob(
             factory_.Job.Saved,
             [this] { return dialogs_.AskSaveChanges(QString::fromUtf8(scanner::kSaveChangesQuestion.data())); },
             [this] { return SaveCommand(); })
      .mayClose;
}

// Returns false when the operator keeps the job, so callers such as NewCommand and closeEvent stop
// there.
bool TMainForm::CloseCommand() {
  if (!MayReplaceJob()) return false;
  factory_.Job.Close();
  UpdateCaption();
  return true;
}

// A cancelled properties dialog marks the fresh job saved, so it never triggers a save question
// later.
void TMainForm::NewCommand() {
  if (!CloseCommand()) return;
  scanner::TJob& job = factory_.Job;
  job.NewJob(std::chrono::system_clock::now());
  properties_->Load(job, scanner::PropertiesStationOf(factory_));
  if (properties_->exec() == QDialog::Accepted) {
    job.Saved = false;
    factory_.SetJobAvailable(true);
    UpdateCaption();
    // The probe opens only after the job is accepted and made available, so it works on the new
    // job's settings.
    if (factory_.Preferences.AutoRunProbe) ProbeCommand();
  } else {
    // Nothing was made that could be lost.
    job.Saved = true;
  }
  UpdateCaption();
}

void TMainForm::OpenCommand() {
  if (!MayReplaceJob()) return;
  const std::optional<QString> name = files_.OpenFileName(QStringLiteral("Open"), jobsFolder_, kJobFilter);
  if (!name) return;
  // The folder follows the chosen file even if loading it then fails.
  jobsFolder_ = QFileInfo(*name).absolutePath();
  OpenJobFile(*name);
}

bool TMainForm::OpenJobFile(const QString& path) {
  // A file that cannot be read leaves the job on show as it was.
  if (!factory_.Job.LoadFromFile(PathOf(path))) return false;
  UpdateCaption();
  return true;
}

// False when Save As is cancelled or writing fails; MayReplaceJob and the viewer depend on that
// result.
bool TMainForm::SaveCommand() {
  if (factory_.Job.FileName.empty()) return SaveAsCommand();
  return SaveTo(NameOf(factory_.Job.FileName));
}

bool TMainForm::SaveAsCommand() {
  // For example, job Name "Part7" in folder /home/x/Jobs suggests /home/x/Jobs/Part7, saved as
  // Part7.job; a name such as "Part7.5" already has a suffix and gets no ".job".
  const QString suggested = QDir(jobsFolder_).filePath(QString::fromStdString(factory_.Job.Name));
  std::optional<QString> name = dialogs_.SaveFileName(QStringLiteral("Save As"), suggested, kJobFilter);
  if (!name) return false;
  if (QFileInfo(*name).suffix().isEmpty()) *name += QStringLiteral(".job");
  return SaveTo(*name);
}

// The caption is refreshed even after a failed write, since the job's file name may have changed.
bool TMainForm::SaveTo(const QString& path) {
  const bool saved = factory_.Job.SaveToFile(PathOf(path));
  UpdateCaption();
  return saved;
}

// Run is the one command marked running, which keeps Stop usable in the tool bar while the menus
// are off.
void TMainForm::RunCommand() {
  scanner::TJob& job = factory_.Job;
  DisableCommands();
  rules_.SetRunning(true);
  UpdateCommands();
  statusBar()->showMessage(QStringLiteral("Running the job"));
  factory_.StatusList.Clear();
  statusView_->Show(factory_.StatusList);
  // While the serving clock waits, the task list stays painted and timers and paint events are
  // processed, but user input and socket notifiers are not.
  if (servingClock_ != nullptr) {
    servingClock_->Serve = [this] {
      statusView_->Show(factory_.StatusList);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    };
  }
  const bool started = job.Run();
  if (servingClock_ != nullptr) servingClock_->Serve = nullptr;
  // A Stop still pending when the run ends is dropped, so it cannot reach a later ProcessMessages
  // call.
  stopPending_ = false;
  rules_.SetRunning(false);
  UpdateCommands();
  statusBar()->showMessage(QStringLiteral("Ready"));
  // A run that did not start reports only a velocity refusal here; any other reason is left to the
  // job.
  if (!started) {
    if (job.VelocityRefusal) messages_.ShowWarning(scanner::VelocityExcessText(*job.VelocityRefusal));
  } else {
    switch (scanner::AfterRunAction(job.RunOutcome, factory_.Preferences.AutoSaveJob)) {
      case scanner::AfterRun::Save:
        SaveCommand();
        break;
      case scanner::AfterRun::AskToSave:
        // The question defaults to No, so an unfinished run is kept unsaved unless the operator
        // chooses otherwise.
        if (messages_.AskYesNo(scanner::SaveUnfinishedRunQuestion(job.RunOutcome), scanner::Answer::No) ==
            scanner::Answer::Yes) {
          SaveCommand();
        }
        break;
      case scanner::AfterRun::Nothing:
        break;
    }
    if (scanner::ViewerAfterRun(job.RunOutcome, factory_.Preferences.AutoRunViewer)) ViewerCommand();
  }
  RestoreCommands();
}

void TMainForm::StopCommand() {
  // Stopping sends to the table and the probe, which must not happen in
  // the middle of an exchange with them; a timer's Stop waits for the
  // task list's next update, within the line.
  if (servingClock_ != nullptr && servingClock_->Serving()) {
    stopPending_ = true;
    return;
  }
  factory_.Job.Stop();
}

// Shuts the devices down and runs start-up again; the list is cleared twice so the operator first
// sees it empty, then only start-up's tasks.
void TMainForm::ResetCommand() {
  DisableCommands();
  factory_.StatusList.Clear();
  statusView_->Show(factory_.StatusList);
  programs_.ShutDown();
  factory_.StatusList.Clear();
  const bool started = scanner::RunStartUp(factory_);
  rules_.SetStartedUp(started);
  statusView_->Show(factory_.StatusList);
  if (started) FillLensBox();
  RestoreCommands();
}

// The job is marked changed only when the dialog is accepted.
void TMainForm::PropertiesCommand() {
  properties_->Load(factory_.Job, scanner::PropertiesStationOf(factory_));
  if (properties_->exec() == QDialog::Accepted) factory_.Job.Saved = false;
}

void TMainForm::ProbeCommand() {
  scanner::TJob& job = factory_.Job;
  DisableCommands();
  factory_.StatusList.Clear();
  statusView_->Show(factory_.StatusList);
  // A probe that refused the job's power or frequency is not shown live:
  // the operator would set up the part with other settings than the scan's.
  if (job.ApplyPower() == scanner::StepOutcome::Done && job.ApplyFrequency() == scanner::StepOutcome::Done) {
    factory_.StatusList.AddTask(scanner::kProbeTaskName, scanner::TaskStatus::Executing);
    statusView_->Show(factory_.StatusList);
    // The form runs modally; an accepted form marks the job changed.
    TProbeForm form(factory_, messages_, *help_, nullptr, this);
    if (form.Run() == QDialog::Accepted) job.Saved = false;
    factory_.StatusList.SetStatus(scanner::TaskStatus::Completed);
    statusView_->Show(factory_.StatusList);
  }
  UpdateCaption();
  RestoreCommands();
}

// True only when the job's data flags include Z values, that is, after a scan.
bool TMainForm::HasHeights() const { return (factory_.Job.DataFlags & jobfile::kDataZ) != 0; }

void TMainForm::LaunchOrSay(const fs::path& program, const std::vector<std::string>& arguments) {
  if (!programs_.Launch(program, arguments)) messages_.ShowError(StartFailure(program));
}

// Returns silently when the job is still without a file name after the save step.
void TMainForm::ViewerCommand() {
  if (!HasHeights()) {
    messages_.ShowError(kPerformScan);
    return;
  }
  // The viewer reads the file: a save that failed would show it an older
  // job under this one's name.
  if (!factory_.Job.Saved && !SaveCommand()) return;
  if (factory_.Job.FileName.empty()) return;
  LaunchOrSay(programs_.Viewer, {factory_.Job.FileName});
}

// Checks run in order: installed, heights present, at least two Y points; the first failure is
// shown and ends the command.
void TMainForm::PointMasterCommand() {
  const std::string folder = factory_.ScannerIni->ReadString(kPointMasterSection, kPointMasterKey, "");
  const scanner::TJob& job = factory_.Job;
  if (folder.empty()) {
    messages_.ShowError("PointMaster software is not installed on this machine.");
    return;
  }
  if (!HasHeights()) {
    messages_.ShowError(kPerformScan);
    return;
  }
  if (job.PointsY < 2) {
    messages_.ShowError("Points Y value is invalid.\r\nPoints Y value should be > 1 in order to complete this operation.");
    return;
  }
  const fs::path dataFolder = userdirs::ProgramFilesFolder();
  std::error_code error;
  // Errors from creating the folder and removing the old file are ignored; a failure shows up in
  // the exists check.
  fs::create_directories(dataFolder, error);
  const fs::path heights = dataFolder / std::string(scanner::kPointCloudFileName);
  // An export that fails must not hand the program the previous job's
  // heights.
  fs::remove(heights, error);
  factory_.Job.ExportPointCloud(heights);
  // When the export wrote nothing, the command ends without a message and without starting the
  // program.
  if (!fs::exists(heights, error)) return;
  LaunchOrSay(fs::path(folder) / kPointMasterProgram, {heights.string()});
}

void TMainForm::ShowGraphCommand() {
  scanner::TJob& job = factory_.Job;
  // Needs both scanned heights and the probe's double-peak capability.
  if (!HasHeights() || (factory_.Capabilities & scanner::kCapabilityDoublePeak) == 0) {
    messages_.ShowError("Please activate Double Peak Analysis and perform a scan in order to complete this operation.");
    return;
  }
  // The graph is shown even when this save fails or is cancelled.
  if (!job.Saved) SaveCommand();
  // For example, LengthX 10 over PointsX 11 gives a step of 1.0; with one point or none the step
  // is the whole length.
  const float step = job.PointsX > 1 ? job.LengthX / static_cast<float>(job.PointsX - 1) : job.LengthX;
  scanner::fifowrapper::FifoShowDoublePeakGraph(job.StartX, step);
}

void TMainForm::AboutCommand() {
  TAboutForm about(this);
  about.exec();
}

// A running or busy scanner refuses to close; an unsaved job the operator keeps also refuses it.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (rules_.Running() || rules_.Busy()) {
    messages_.ShowWarning(rules_.Running() ? "A scan is running. Stop it before closing the scanner."
                                           : "The scanner is busy. Close it when the command has ended.");
    event->ignore();
    return;
  }
  if (!CloseCommand()) {
    event->ignore();
    return;
  }
  // The devices are shut down only after the job has been closed.
  programs_.ShutDown();
  help_->close();
  event->accept();
}

// The script calls below return 1 on success and 0 when refused or failed; this one always returns
// 0.
std::int64_t TMainForm::ShowWindow(bool show) {
  setVisible(show);
  return 0;
}

// The path uses the local file name encoding; MayReplaceJob may put a save question in front of
// the operator.
std::int64_t TMainForm::OpenJob(const std::string& path) {
  if (!rules_.Enabled(WindowCommand::Open) || !MayReplaceJob()) return 0;
  return OpenJobFile(QFile::decodeName(QByteArray::fromStdString(path))) ? 1 : 0;
}

std::int64_t TMainForm::SaveJob() {
  if (!rules_.Enabled(WindowCommand::Save)) return 0;
  return SaveCommand() ? 1 : 0;
}

std::int64_t TMainForm::CloseJob() {
  if (!rules_.Enabled(WindowCommand::Close)) return 0;
  return CloseCommand() ? 1 : 0;
}

// Returns 1 once the run was attempted, whatever its outcome.
std::int64_t TMainForm::RunJob() {
  if (!rules_.Enabled(WindowCommand::Run)) return 0;
  RunCommand();
  return 1;
}

// Returns 1 even when the stop is only held until the next ProcessMessages.
std::int64_t TMainForm::StopJob() {
  if (!rules_.Enabled(WindowCommand::Stop)) return 0;
  StopCommand();
  return 1;
}

// Waits for the viewer to exit and returns its exit code; a refusal returns 0, so a refused call
// and a viewer exiting with 0 give the same result.
std::int64_t TMainForm::RunViewer(const std::string& argument) {
  if (!rules_.Enabled(WindowCommand::Viewer) || !HasHeights()) return 0;
  if (!factory_.Job.Saved && !SaveCommand()) return 0;
  if (factory_.Job.FileName.empty()) return 0;
  DisableCommands();
  // The job file comes first and the script's argument second.
  const std::optional<int> code = programs_.RunToEnd(programs_.Viewer, {factory_.Job.FileName, argument});
  RestoreCommands();
  if (!code) {
    messages_.ShowError(StartFailure(programs_.Viewer));
    return 0;
  }
  return *code;
}

}  // namespace scanner_ui
