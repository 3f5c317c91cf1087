#include "scanner/main_window_rules.h"

#include <unistd.h>

#include <system_error>

#include "scanner/scanner_factory.h"

namespace scanner {

namespace fs = std::filesystem;

bool ComesLater(WindowCommand command) {
  return command == WindowCommand::Configuration || command == WindowCommand::Preferences;
}

void TMainWindowRules::RestoreCommands() {
  if (busy_ > 0) --busy_;
  if (busy_ == 0) graphShown_ = doublePeak_;
}

bool TMainWindowRules::Enabled(WindowCommand command) const {
  if (command == WindowCommand::Stop) return running_;
  if (Busy() || running_) return false;
  if (ComesLater(command)) return false;
  switch (command) {
    case WindowCommand::Print:
      return false;
    case WindowCommand::Exit:
    case WindowCommand::Toolbar:
    case WindowCommand::StatusBar:
    case WindowCommand::Help:
    case WindowCommand::About:
      return true;
    case WindowCommand::New:
    case WindowCommand::Open:
    case WindowCommand::LensBox:
      return startedUp_;
    case WindowCommand::PointMaster:
      return jobAvailable_ && tableType_ > 2;
    case WindowCommand::ShowGraph:
      return jobAvailable_ && graphShown_;
    default:
      return jobAvailable_;
  }
}

bool TMainWindowRules::Visible(WindowCommand command) const {
  return command != WindowCommand::ShowGraph || graphShown_;
}

bool RunStartUp(TScannerFactory& factory) {
  return factory.InitProbe() && factory.InitTable() && factory.InitVideo() && factory.LoadLenses();
}

std::vector<std::string> LensBoxEntries(const TScannerFactory& factory) {
  std::vector<std::string> entries;
  entries.reserve(factory.Lenses.size());
  for (int i = 0; i < static_cast<int>(factory.Lenses.size()); ++i) entries.push_back(factory.LensName(i));
  return entries;
}

StartRequest DecideStart(const std::vector<std::string>& arguments, const fs::path& currentFolder,
                         const fs::path& jobsFolder) {
  if (arguments.empty()) return {};
  const fs::path named(arguments.front());
  if (named.extension() != ".job") {
    const fs::path program = named.is_absolute() ? named : currentFolder / named;
    std::error_code error;
    if (fs::is_regular_file(program, error) && ::access(program.c_str(), X_OK) == 0) {
      StartRequest request;
      request.kind = StartRequest::Kind::StartClient;
      request.client = program;
      return request;
    }
    return {};
  }
  StartRequest request;
  request.kind = StartRequest::Kind::OpenJob;
  request.run = arguments.size() > 1 && arguments[1] == "-r";
  if (named.has_parent_path()) {
    request.job = named.is_absolute() ? named : currentFolder / named;
  } else {
    // A job typed in a shell is in the folder the shell is in; a job named
    // by another program without a folder is one of the jobs folder.
    std::error_code error;
    request.job = fs::exists(currentFolder / named, error) ? currentFolder / named : jobsFolder / named;
  }
  return request;
}

CloseJobDecision DecideCloseJob(bool saved, const std::function<SaveChangesAnswer()>& ask,
                                const std::function<bool()>& save) {
  if (saved) return {true, std::nullopt};
  const SaveChangesAnswer answer = ask();
  switch (answer) {
    case SaveChangesAnswer::Cancel:
      return {false, answer};
    case SaveChangesAnswer::Yes:
      // A save that failed or whose file dialog was cancelled must not
      // cost the operator the job it was meant to keep.
      return {save(), answer};
    case SaveChangesAnswer::No:
      break;
  }
  return {true, answer};
}

AfterRun AfterRunAction(TaskStatus outcome, bool autoSaveJob) {
  if (!autoSaveJob) return AfterRun::Nothing;
  // A stopped run leaves no data and a failed one part of it: writing that
  // over the job's file unasked could throw away an earlier good scan.
  return outcome == TaskStatus::Completed ? AfterRun::Save : AfterRun::AskToSave;
}

std::string SaveUnfinishedRunQuestion(TaskStatus outcome) {
  const std::string how = outcome == TaskStatus::Stopped ? "was stopped" : "failed";
  return "The run " + how + ", so the job was not saved on its own.\r\nSave the job now?";
}

bool ViewerAfterRun(TaskStatus outcome, bool autoRunViewer) {
  return autoRunViewer && outcome == TaskStatus::Completed;
}

std::string WindowCaption(const std::string& jobFileName) {
  if (jobFileName.empty()) return "Scanner";
  return "Scanner - " + fs::path(jobFileName).filename().string();
}

}  // namespace scanner
