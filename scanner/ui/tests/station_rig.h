// The scanner's factory on the virtual station's settings, as the program
// makes it from a shipped table configuration: the settings read, the
// table made (not opened), the probe brought into service through the
// probe library for its capabilities and frequency limits.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "scanner/fifo_wrapper.h"
#include "scanner/motion/motion_clock.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner_ui/operator_boxes.h"

namespace scanner_ui::testing {

// A FileBrowser for tests. It records the folder and filter of each request in order and returns
// whatever `answer` holds. That is an empty optional until a test sets one.
class ScriptedFiles final : public FileBrowser {
 public:
  std::optional<QString> OpenFileName(const QString&, const QString& folder, const QString& filter) override {
    askedFolders << folder;
    askedFilters << filter;
    return answer;
  }
  std::optional<QString> answer;
  QStringList askedFolders;
  QStringList askedFilters;
};

class StationRig {
 public:
  // configName: a file of scanner/motion/configs.
  explicit StationRig(const std::string& configName)
      : folder_(std::filesystem::temp_directory_path() /
                ("scanner-ui-" + std::to_string(::getpid()) + "-" + configName)) {
    ::setenv("FIFO_BACKEND", "virtual", 1);
    ::setenv("FIFO_STATION_LIBRARY", STATION_LIBRARY_PATH, 1);
    ::setenv("STATION_CONFIG", STATION_CONFIG_PATH, 1);
    // Clears leftovers from an earlier run with the same process id and configuration name. Then
    // it makes the work and Macros folders the settings will point at.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "work" / "Macros");
    std::ifstream shipped(std::string(CONFIG_DIR) + "/" + configName, std::ios::binary);
    std::stringstream settings;
    // The shipped configuration is copied byte for byte, and one WorkingDir line with a CRLF
    // ending is added after it. That line points the factory at this rig's own work folder, with a
    // trailing slash.
    settings << shipped.rdbuf() << "WorkingDir=" << (folder_ / "work").string() << "/\r\n";
    std::ofstream(folder_ / "scanner.ini", std::ios::binary) << settings.str();
    factory_.emplace(folder_, op_, tables_);
    loaded_ = factory_->LoadSettings();
    factory_->CreateScanTable();
    // Ready needs all three steps. Because && stops at the first false, InitProbe is never called
    // when the settings failed to load or no table was made.
    ready_ = loaded_ && factory_->ScanTable != nullptr && factory_->InitProbe();
  }
  ~StationRig() {
    // The factory goes first, while the FIFO layer it was built on is still running; only then is
    // that layer terminated and the folder removed.
    factory_.reset();
    scanner::fifowrapper::FifoTerminate();
    std::filesystem::remove_all(folder_);
  }
  StationRig(const StationRig&) = delete;
  StationRig& operator=(const StationRig&) = delete;

  bool Ready() const { return ready_; }
  scanner::TScannerFactory& Factory() { return *factory_; }
  scanner::ScriptedOperator& Operator() { return op_; }
  std::filesystem::path WorkingDir() const { return folder_ / "work"; }

 private:
  std::filesystem::path folder_;
  scanner::ScriptedOperator op_;
  // Members are built in declaration order, so clock_ exists before tables_ is made from it.
  // factory_, declared after op_ and tables_, is destroyed before them.
  scanner::SteadyMotionClock clock_;
  scanner::TableEnvironment tables_{clock_};
  std::optional<scanner::TScannerFactory> factory_;
  bool loaded_ = false;
  bool ready_ = false;
};

}  // namespace scanner_ui::testing
