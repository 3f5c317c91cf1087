// The main window's rules without widgets: which command is enabled in
// which state, the start-up sequence, what the command line asks for, the
// save question before a job is thrown away, and what follows a run. The
// window shows these answers and asks the operator; it decides nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/status_list.h"

namespace scanner {

class TScannerFactory;

enum class WindowCommand {
  New,
  Open,
  Save,
  SaveAs,
  Close,
  Print,
  Exit,
  Run,
  Stop,
  Reset,
  Properties,
  Toolbar,
  StatusBar,
  Probe,
  Viewer,
  PointMaster,
  Configuration,
  Preferences,
  Help,
  About,
  ShowGraph,
  LensBox,
};

// Commands whose windows are not built yet; their controls say so.
inline constexpr std::string_view kComesLaterTip = "This command comes in a later version of the scanner.";
bool ComesLater(WindowCommand command);

class TMainWindowRules {
 public:
  // After the start-up sequence: New, Open and the lens box are only
  // usable once it has fully succeeded.
  void SetStartedUp(bool succeeded) { startedUp_ = succeeded; }
  void SetJobAvailable(bool available) { jobAvailable_ = available; }
  // The scan-table type: the point-cloud export needs two axes (type 3 or 4).
  void SetTableType(int type) { tableType_ = type; }
  // The probe offers double-peak analysis; Show Graph is shown from the
  // next RestoreCommands on.
  void SetDoublePeak(bool offered) { doublePeak_ = offered; }

  // A long command runs between these: every command is disabled, and a
  // nested long command (the probe window after New) keeps them so until
  // the outermost one ends.
  void DisableCommands() { ++busy_; }
  void RestoreCommands();
  // A run: only Stop is enabled, and the window may not close.
  void SetRunning(bool running) { running_ = running; }

  bool Enabled(WindowCommand command) const;
  bool Visible(WindowCommand command) const;
  bool Busy() const { return busy_ > 0; }
  bool Running() const { return running_; }
  bool JobAvailable() const { return jobAvailable_; }

 private:
  bool startedUp_ = false;
  bool jobAvailable_ = false;
  int tableType_ = 0;
  bool doublePeak_ = false;
  bool graphShown_ = false;
  int busy_ = 0;
  bool running_ = false;
};

// Probe, table, video and lenses in this order, stopping at the first step
// that fails (its row in the status list says why). True when all came
// into service.
bool RunStartUp(TScannerFactory& factory);

// The lens box's entries: the first is named "Default", the others by
// their lens; entry i stands for lens i + 1.
std::vector<std::string> LensBoxEntries(const TScannerFactory& factory);

// What the command line asks once the station is in service.
struct StartRequest {
  enum class Kind { StartWith, OpenJob, StartClient };
  Kind kind = Kind::StartWith;
  std::filesystem::path job;     // OpenJob: the file to open
  bool run = false;              // OpenJob: run it at once ("-r" after it)
  std::filesystem::path client;  // StartClient: the program to start
};

// arguments: the program's arguments without the switches. A job named
// without a folder is looked for in currentFolder, then in jobsFolder. A
// program (an executable file that is not a job) is an automation client:
// it is started with the scanner's socket to drive it through.
StartRequest DecideStart(const std::vector<std::string>& arguments, const std::filesystem::path& currentFolder,
                         const std::filesystem::path& jobsFolder);

inline constexpr std::string_view kSaveChangesQuestion = "Save changes to this job?";

enum class SaveChangesAnswer { Yes, No, Cancel };

// Whether the job may be thrown away. An unsaved job asks first: Cancel
// keeps it, Yes saves it and keeps it when the save failed or was
// abandoned, No lets it go. A saved job goes without a question.
struct CloseJobDecision {
  bool mayClose = false;
  std::optional<SaveChangesAnswer> answer;  // nothing when nothing was asked
};
CloseJobDecision DecideCloseJob(bool saved, const std::function<SaveChangesAnswer()>& ask,
                                const std::function<bool()>& save);

// What follows a run that started (Run returned true).
enum class AfterRun {
  Nothing,    // the job waits, unsaved, for the operator
  Save,       // saved on its own: the run completed and the preference asks for it
  AskToSave,  // the preference asks for saving, but the run did not complete
};
AfterRun AfterRunAction(TaskStatus outcome, bool autoSaveJob);
// The question of AskToSave.
std::string SaveUnfinishedRunQuestion(TaskStatus outcome);
// Whether the viewer starts on its own after the run.
bool ViewerAfterRun(TaskStatus outcome, bool autoRunViewer);

// The window's caption: "Scanner", or "Scanner - " and the job's file name.
std::string WindowCaption(const std::string& jobFileName);

}  // namespace scanner
