// The main window on the virtual station in this process, as the program
// makes it with --station=virtual:FILE: a 3000 THK table on the station's
// serial controller, its clock ten times real time, the settings in a
// folder of their own. The station library reads its configuration once
// per process, so one rig serves every test of a program.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scanner/fifo_wrapper.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/station_binding.h"
#include "scanner_ui/main_window.h"
#include "scanner_ui/window_dialogs.h"
#include "station_rig.h"

namespace scanner_ui::testing {

// Answers the window's questions from a queue, front first, and records every question asked.
// SaveFileName records the suggested name and returns `saveAs`. ChooseStart only counts how often
// it was shown and never picks a start.
class ScriptedWindowDialogs final : public WindowDialogs {
 public:
  scanner::SaveChangesAnswer AskSaveChanges(const QString& text) override {
    questions << text;
    // Once the queued answers run out, every further question is answered Cancel.
    if (answers.empty()) return scanner::SaveChangesAnswer::Cancel;
    const scanner::SaveChangesAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<QString> SaveFileName(const QString&, const QString& suggested, const QString&) override {
    suggestedNames << suggested;
    return saveAs;
  }
  std::optional<StartChoice> ChooseStart() override {
    ++startWithShown;
    return std::nullopt;
  }
  std::deque<scanner::SaveChangesAnswer> answers;
  QStringList questions;
  std::optional<QString> saveAs;
  QStringList suggestedNames;
  int startWithShown = 0;
};

// What the window asked of other programs.
struct ProgramCall {
  std::filesystem::path program;
  std::vector<std::string> arguments;
};

class WindowRig {
 public:
  WindowRig() : folder_(std::filesystem::temp_directory_path() / ("scanner-window-" + std::to_string(::getpid()))) {
    namespace fs = std::filesystem;
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "work" / "Jobs");
    fs::create_directories(folder_ / "data");
    ::setenv("SCANNER_DATA_DIR", (folder_ / "data").c_str(), 1);
    // The station file written here is what BindStation below reads. The data folder made above
    // has just been published through SCANNER_DATA_DIR, replacing any earlier value.
    const fs::path station = folder_ / "station.ini";
    std::ofstream(station) << "[Station]\nClock=Real\nClockSpeed=10\nStateFile=none\n[Stage]\nPulsesPerMm=2000\n"
                              "[Motion]\nController=AcsSb\nUnitsPerMm=-2000\nComPort=1\n";
    std::ofstream(folder_ / "scanner.ini", std::ios::binary)
        << "[OperatorSettings]\r\nProbePort=1\r\nType=3\r\nKind=0\r\nPort=1\r\nSwapAxis=0\r\nWorkingDir="
        << (folder_ / "work").string() << "/\r\n";
    // When binding fails, error_ holds the reason and the constructor stops here. factory_ then
    // stays empty, so Bound() is false and no window is made.
    binding_ = scanner::BindStation(scanner::StationChoice{true, station}, scanner::SerialPortMap{}, error_);
    if (!binding_) return;
    // The serving clock wraps the binding's table clock. The tables are a copy that uses it, and
    // because it sits behind a unique_ptr its address stays fixed for the tables and the window.
    clock_ = std::make_unique<scanner::ServingClock>(binding_->Tables().Clock);
    tables_.emplace(scanner::WithClock(binding_->Tables(), *clock_));
    // The factory keeps references to op_ and *tables_. Both are declared before factory_, so they
    // outlive it.
    factory_.emplace(folder_, op_, *tables_);
    MakeWindow();
  }
  ~WindowRig() {
    // The window goes first because it holds references to the factory, the operator and the
    // scripted dialogs. The table is shut down only when binding succeeded.
    window_.reset();
    if (factory_) factory_->ShutdownTable();
    factory_.reset();
    scanner::fifowrapper::FifoTerminate();
    std::filesystem::remove_all(folder_);
  }
  WindowRig(const WindowRig&) = delete;
  WindowRig& operator=(const WindowRig&) = delete;

  // A new window on the same factory; the old one's station is taken out
  // of service first when it was brought in.
  void MakeWindow() {
    // On the constructor's first call there is no window yet, so this is skipped. On later calls
    // the old window's table is shut down and the FIFO layer terminated before the new window
    // brings them up again.
    if (window_) {
      factory_->ShutdownTable();
      scanner::fifowrapper::FifoTerminate();
    }
    // The old window is destroyed before the new one is built, so two windows never share the
    // factory at once.
    window_.reset();
    window_ = std::make_unique<TMainForm>(*factory_, op_, files_, dialogs_);
    window_->SetServingClock(clock_.get());
    MainFormPrograms& programs = window_->Programs();
    // Both program hooks append to `launched` in call order. Launch answers with launchWorks, and
    // RunToEnd answers with exitCode as the program's exit status.
    programs.Launch = [this](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
      launched.push_back({program, arguments});
      return launchWorks;
    };
    programs.RunToEnd = [this](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
      launched.push_back({program, arguments});
      return std::optional<int>(exitCode);
    };
    programs.Viewer = "/opt/station/bin/viewer";
    // Each shutdown request the window makes adds one to shutDowns.
    programs.ShutDown = [this] { ++shutDowns; };
  }

  const std::string& Error() const { return error_; }
  // factory_ is set only after a successful binding. Factory(), Job() and Window() may be used
  // only while this is true.
  bool Bound() const { return factory_.has_value(); }
  scanner::TScannerFactory& Factory() { return *factory_; }
  scanner::TJob& Job() { return factory_->Job; }
  scanner::ScriptedOperator& Operator() { return op_; }
  ScriptedFiles& Files() { return files_; }
  ScriptedWindowDialogs& Dialogs() { return dialogs_; }
  TMainForm& Window() { return *window_; }
  std::filesystem::path Folder() const { return folder_; }
  std::filesystem::path JobsFolder() const { return folder_ / "work" / "Jobs"; }

  // Public, so tests can read what the window launched and choose what launching and running
  // programs report.
  std::vector<ProgramCall> launched;
  bool launchWorks = true;
  int exitCode = 0;
  int shutDowns = 0;

 private:
  std::filesystem::path folder_;
  std::string error_;
  scanner::ScriptedOperator op_;
  ScriptedFiles files_;
  ScriptedWindowDialogs dialogs_;
  // Destruction runs in reverse of this order: window, factory, tables, serving clock, then
  // binding. Each is torn down before whatever it was built on.
  std::unique_ptr<scanner::StationBinding> binding_;
  std::unique_ptr<scanner::ServingClock> clock_;
  std::optional<scanner::TableEnvironment> tables_;
  std::optional<scanner::TScannerFactory> factory_;
  std::unique_ptr<TMainForm> window_;
};

}  // namespace scanner_ui::testing
