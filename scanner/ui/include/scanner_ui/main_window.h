// The scanner's main window: menus, tool bar, lens box, task list and
// status bar over the scanner factory. Every enable rule, the start-up,
// the command line's request and the save question's logic live in
// scanner/main_window_rules.h; this class shows them and asks.
//
// A run keeps the event loop served by nested event processing: the status
// list calls back at every change (each line of a scan), and the window
// repaints and lets pending events in there. The run, the probe library and
// the table are single-threaded and the operator's questions of a run are
// message boxes, which must open on this thread; a worker thread would
// have to hand every one of them back. Stop arrives inside that callback.
// Between two updates the table's waits repaint the window and run its
// timers (ServingClock), but keep clicks and the script's messages for the
// next update: a command then never cuts into an exchange with the table.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "scanner/main_window_rules.h"
#include "scanner/operator_messages.h"
#include "scanner/remote_commands.h"
#include "scanner/scanner_factory.h"
#include "scanner/serving_clock.h"
#include "scanner_ui/operator_boxes.h"
#include "scanner_ui/window_dialogs.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace scanner_ui {

class TJobPropertiesForm;
class THelpWindow;
class TStatusListView;

// How the window reaches other programs and the station's end; tests put
// recorders here.
struct MainFormPrograms {
  // Starts a program without waiting; false when it could not start.
  std::function<bool(const std::filesystem::path&, const std::vector<std::string>&)> Launch;
  // Runs a program to its end; its exit code, or nothing when it could not
  // start.
  std::function<std::optional<int>(const std::filesystem::path&, const std::vector<std::string>&)> RunToEnd;
  std::filesystem::path Viewer;
  // Takes the table and the probe out of service (closing, Reset).
  std::function<void()> ShutDown;
};

// The point-cloud program's folder lives under this key of scanner.ini.
inline constexpr const char* kPointMasterSection = "PointMaster";
inline constexpr const char* kPointMasterKey = "Path";
inline constexpr const char* kPointMasterProgram = "PMaster";

class TMainForm : public QMainWindow, public scanner::JobCommandsView, public scanner::RemoteCommands {
  Q_OBJECT

 public:
  TMainForm(scanner::TScannerFactory& factory, scanner::OperatorMessages& messages, FileBrowser& files,
            WindowDialogs& dialogs, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The first showing: the settings, the scan table, the start-up
  // sequence, the lens box, then what the command line (arguments without
  // the switches) asks. False when the window cannot go on (settings that
  // cannot be read, no table configured); the operator was told why.
  bool StartUp(const std::vector<std::string>& arguments);

  MainFormPrograms& Programs() { return programs_; }
  // Claims the probe port once the settings are read: nothing when this
  // scanner may go on, else why not (another scanner has the port). The
  // start-up ends after showing it. Unset, nothing is claimed.
  std::function<std::optional<std::string>(std::int32_t probePort)> ClaimProbePort;
  // The socket scripts drive this scanner through, once it listens; an
  // automation client named on the command line is started with it.
  std::filesystem::path AutomationSocket;
  // The clock of the factory's table: during a run its waits repaint the
  // window and run its timers between the task list's updates.
  void SetServingClock(scanner::ServingClock* clock) { servingClock_ = clock; }
  const scanner::TMainWindowRules& Rules() const { return rules_; }
  QAction* Action(scanner::WindowCommand command) const;
  QComboBox* LensBox() const { return lensBox_; }
  TStatusListView* StatusView() const { return statusView_; }
  THelpWindow& Help() const { return *help_; }
  TJobPropertiesForm& PropertiesForm() const { return *properties_; }
  // The folder the open and save dialogs start in.
  QString JobsFolder() const { return jobsFolder_; }

  // The commands, as the menus and tool buttons run them.
  void NewCommand();
  void OpenCommand();
  // True when the job was written; a failed or abandoned save keeps the
  // job open and unsaved.
  bool SaveCommand();
  bool SaveAsCommand();
  // Asks about unsaved changes and closes the job; false when it stays.
  bool CloseCommand();
  void RunCommand();
  void StopCommand();
  void ResetCommand();
  void PropertiesCommand();
  // The probe window, modal; "Running Probe" stands in the task list while
  // it is open.
  void ProbeCommand();
  void ViewerCommand();
  void PointMasterCommand();
  void ShowGraphCommand();
  void AboutCommand();
  // Opens path as the Open command does after its dialog.
  bool OpenJobFile(const QString& path);

  // scanner::JobCommandsView
  void SetJobCommandsEnabled(bool enabled) override;
  void SetPointCloudCommandEnabled(bool enabled) override;

  // scanner::RemoteCommands
  std::int64_t ShowWindow(bool show) override;
  std::int64_t OpenJob(const std::string& path) override;
  std::int64_t SaveJob() override;
  std::int64_t CloseJob() override;
  std::int64_t RunJob() override;
  std::int64_t StopJob() override;
  std::int64_t RunViewer(const std::string& argument) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  QAction* MakeAction(scanner::WindowCommand command, const QString& menuText, const QString& hint,
                      QKeySequence key = {});
  // Every control's enabled and visible state from the rules.
  void UpdateCommands();
  void DisableCommands();
  void RestoreCommands();
  void UpdateCaption();
  void FillLensBox();
  void LensChosen(int index);
  void ProcessMessages();
  // Keeps an unsaved job only when the operator wants it kept.
  bool MayReplaceJob();
  bool SaveTo(const QString& path);
  bool HasHeights() const;
  void LaunchOrSay(const std::filesystem::path& program, const std::vector<std::string>& arguments);

  scanner::TScannerFactory& factory_;
  scanner::OperatorMessages& messages_;
  FileBrowser& files_;
  WindowDialogs& dialogs_;
  scanner::TMainWindowRules rules_;
  MainFormPrograms programs_;
  std::vector<std::pair<scanner::WindowCommand, QAction*>> actions_;
  QToolBar* toolBar_ = nullptr;
  QLabel* lensLabel_ = nullptr;
  QComboBox* lensBox_ = nullptr;
  TStatusListView* statusView_ = nullptr;
  std::unique_ptr<THelpWindow> help_;
  TJobPropertiesForm* properties_ = nullptr;
  QString jobsFolder_;
  scanner::ServingClock* servingClock_ = nullptr;
  // A Stop that came inside a wait of the table, for the next update.
  bool stopPending_ = false;
  bool fillingLenses_ = false;
};

}  // namespace scanner_ui
