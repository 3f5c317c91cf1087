// What the scanner window's benchmarks share: the window, offscreen, started
// up on an accelerated virtual station with no one at its dialogs.
#pragma once

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "scan_bench_setup.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/serving_clock.h"
#include "scanner/station_binding.h"
#include "scanner_ui/main_window.h"
#include "scanner_ui/window_dialogs.h"

class NoDialogs final : public scanner_ui::WindowDialogs {
 public:
  scanner::SaveChangesAnswer AskSaveChanges(const QString&) override { return scanner::SaveChangesAnswer::No; }
  std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
  std::optional<scanner_ui::StartChoice> ChooseStart() override { return std::nullopt; }
};

class NoFiles final : public scanner_ui::FileBrowser {
 public:
  std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

// Calls measure(factory, window, messages) once the window is up on a
// station whose clock runs `clockSpeed` times real time, and returns what
// it returns; 1, with the reason on standard error under `name`, when the
// station does not come into service. The station's folder goes at the end.
template <class Measure>
int RunOnScannerWindow(const char* name, int argc, char** argv, int clockSpeed, Measure measure) {
  namespace fs = std::filesystem;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const fs::path folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  WriteScanBenchSettings(folder, clockSpeed);

  int status = 1;
  {
    std::string error;
    const std::unique_ptr<scanner::StationBinding> binding =
        scanner::BindStation(scanner::StationChoice{true, folder / "station.ini"}, scanner::SerialPortMap{}, error);
    if (!binding) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    } else {
      scanner::ScriptedOperator messages;
      NoDialogs dialogs;
      NoFiles files;
      scanner::ServingClock clock(binding->Tables().Clock);
      scanner::TableEnvironment tables = scanner::WithClock(binding->Tables(), clock);
      scanner::TScannerFactory factory(folder, messages, tables);
      {
        scanner_ui::TMainForm window(factory, messages, files, dialogs);
        window.SetServingClock(&clock);
        window.show();
        if (!window.StartUp({}) || factory.Lenses.empty()) {
          std::fprintf(stderr, "%s: the virtual station did not come into service\n", name);
        } else {
          status = measure(factory, window, messages);
        }
        for (const scanner::ShownBox& box : messages.Shown()) {
          std::fprintf(stderr, "%s: the window said: %s\n", name, box.text.c_str());
        }
      }
      factory.ShutdownTable();
      scanner::fifowrapper::FifoTerminate();
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
