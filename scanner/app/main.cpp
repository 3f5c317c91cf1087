// The scanner program. Without --batch it opens the main window. With
// --batch it runs headless: it brings the station into service step by step
// and prints the status list; given a job and "-r" it also runs the job,
// saves it and says whether the run completed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QMediaDevices>
#include <QTimer>

#include "cli/arguments.h"
#include "cli/program_guard.h"
#include "console_operator.h"
#include "jobfile/job_lock.h"
#include "scanner/fifo_failure.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/instance_lock.h"
#include "scanner/scan_plan.h"
#include "scanner/scanner_factory.h"
#include "scanner/serial_port_settings.h"
#include "scanner/station_binding.h"
#include "scanner/video/video_choice.h"
#include "scanner_ui/help_window.h"
#include "scanner_ui/main_window.h"
#include "scanner_ui/operator_boxes.h"
#include "scanner_ui/window_automation.h"
#include "scanner_ui/window_dialogs.h"
#include "userdirs/user_folders.h"

namespace {

constexpr const char* kWindowUsage =
    "usage: scanner [--station=hardware|virtual|virtual:FILE] [--config-dir=DIR] [FILE [-r]]\n"
    "  Opens the scanner's window, brings the station into service and then, for a\n"
    "  job file (.job), opens it (and with \"-r\" runs it at once); without a job\n"
    "  file it asks whether to start with a new job or an existing one.\n"
    "\n";

constexpr const char* kUsage =
    "usage: scanner --batch [--station=hardware|virtual|virtual:FILE] [--config-dir=DIR] [--double-peak]\n"
    "                       [JOB [-r]]\n"
    "       scanner --batch [--station=...] [--config-dir=DIR] --calibrate-lag [--max-lag-ms=MS] JOB\n"
    "  Brings the station into service (probe, scan table, video, lenses) without a\n"
    "  window and prints each step. Exits 0 when every step completed.\n"
    "  JOB        a job file (.job) to open after the start-up; exits 0 when it opened.\n"
    "  JOB -r     also runs the job: every question takes its default button, every\n"
    "             message goes to standard error. The job is saved back to JOB after\n"
    "             any run that started (a failed run keeps what it measured; the old\n"
    "             file stays until the new one is complete). Exits 0 only when the run\n"
    "             completed (every scan measured the whole grid) and the file was saved;\n"
    "             3 when it completed and was saved but records were lost or spoiled\n"
    "             between the probe and the job (their points are bad).\n"
    "  --calibrate-lag  scans the first line of JOB forwards and back in Time mode (the\n"
    "             job's region, points and frequency; the line must cross a step, a slope\n"
    "             or an edge) and stores how long after the probe's start the stage starts\n"
    "             moving in scanner.ini, section [TimeLag TYPE-KIND] of the table in service\n"
    "             (DelayUs; AccelerationMmPerS2, 500 unless set there, is the stage's).\n"
    "             From then on Time-mode lines put each record where the stage was when\n"
    "             it was taken. JOB is not changed. Exits 0 when a lag was found.\n"
    "  --max-lag-ms  the longest lag looked for, 1..10000 ms (default 1000).\n"
    "  --station  chooses the devices; without it the key Station of [General] in\n"
    "             scanner.ini does, and without that the hardware.\n"
    "  --config-dir  the settings folder (scanner.ini); without it $SCANNER_CONFIG_DIR,\n"
    "             else ~/.config/kestra-station/.\n"
    "  --double-peak  runs the job's lines through the probe's double-peak analysis\n"
    "             (the probe option \"DoublePeak Analysis\"); refused before anything\n"
    "             moves when the probe does not offer it or its analysis cannot start.\n"
    "  --help, -h prints this text.\n"
    "  On the hardware the probe port is held while the program runs: a second\n"
    "  scanner on the same port (window or batch) is refused before it starts.\n"
    "  Exit status: 0 done, 1 a start-up step, the job, the run or the save failed\n"
    "  (or another scanner runs on the probe port), 2 bad arguments, 3 the run\n"
    "  completed and was saved but lost records.\n";

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitLostRecords = 3;
constexpr const char* kNothingStarted = "scanner: nothing was started: mend the settings named above and start again\n";

struct Arguments {
  bool help = false;
  bool batch = false;
  std::optional<std::string> station;
  std::optional<std::filesystem::path> configDir;
  std::optional<std::filesystem::path> job;
  bool run = false;
  bool doublePeak = false;
  bool calibrateLag = false;
  std::int32_t maxLagMs = 1000;
};

// Opening a job makes its folder the current one, so a path given relative
// to where the program started must be fixed before that.
std::filesystem::path Absolute(std::string_view argument) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(argument), error);
  return error ? std::filesystem::path(argument) : path;
}

std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments arguments;
  const auto refuse = [&](std::string_view why, const char* argument) {
    std::fprintf(stderr, "scanner: %.*s \"%s\"\n%s", static_cast<int>(why.size()), why.data(), argument,
                 kUsage);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (cli::IsHelp(argument)) {
      arguments.help = true;
      return arguments;
    }
    if (argument == "--batch") {
      arguments.batch = true;
    } else if (argument.rfind(scanner::kStationSwitch, 0) == 0) {
      arguments.station = std::string(argument.substr(scanner::kStationSwitch.size()));
    } else if (argument.rfind("--config-dir=", 0) == 0) {
      if (argument.size() == 13) return refuse("a settings folder is missing after", argv[i]);
      arguments.configDir = Absolute(argument.substr(13));
    } else if (argument == "--double-peak") {
      arguments.doublePeak = true;
    } else if (argument == "--calibrate-lag") {
      arguments.calibrateLag = true;
    } else if (argument.rfind("--max-lag-ms=", 0) == 0) {
      const std::string value(argument.substr(13));
      char* end = nullptr;
      const long ms = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || ms < 1 || ms > 10000) {
        return refuse("the longest lag must be a whole number of milliseconds from 1 to 10000:", argv[i]);
      }
      arguments.maxLagMs = static_cast<std::int32_t>(ms);
    } else if (argument == "-r") {
      if (!arguments.job) return refuse("\"-r\" must follow the job file, not come before it:", argv[i]);
      if (arguments.run) return refuse("a second", argv[i]);
      arguments.run = true;
    } else if (!argument.empty() && argument[0] != '-' && !arguments.job) {
      if (!cli::IsJobFileName(argument)) {
        return refuse("not a job file (the name must end in .job):", argv[i]);
      }
      arguments.job = Absolute(argument);
    } else {
      return refuse("unknown argument", argv[i]);
    }
  }
  if (arguments.calibrateLag && (!arguments.job || arguments.run)) {
    std::fprintf(stderr, "scanner: --calibrate-lag needs a job file for its line and no \"-r\"\n%s", kUsage);
    return std::nullopt;
  }
  return arguments;
}

void PrintRows(const scanner::TStatusList& list) {
  for (const scanner::StatusRow& row : list.Rows()) {
    std::printf("%-44s %-32s %-10s %s\n", row.task.c_str(), row.information.c_str(), row.timeLeft.c_str(),
                row.status.c_str());
  }
  std::fflush(stdout);
}

// Shows on standard error how far a long scan is, every tenth of the way,
// so a batch run that takes minutes is seen to be alive.
class ProgressEcho {
 public:
  explicit ProgressEcho(const scanner::TStatusList& list) : list_(list) {}
  void operator()() {
    if (list_.Rows().empty()) return;
    const scanner::StatusRow& row = list_.Rows().back();
    if (list_.Rows().size() != rowCount_) {
      rowCount_ = list_.Rows().size();
      lastTenth_ = 0;
    }
    // A progress text is "12.5%" written over the status.
    if (row.status.empty() || row.status.back() != '%') return;
    const int tenth = static_cast<int>(std::strtod(row.status.c_str(), nullptr) / 10.0);
    if (tenth <= lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(stderr, "scanner: %s %s, time left %s\n", row.task.c_str(), row.status.c_str(),
                 row.timeLeft.c_str());
  }

 private:
  const scanner::TStatusList& list_;
  std::size_t rowCount_ = 0;
  int lastTenth_ = 0;
};

// Every scan row completed and no row failed: the run measured what it
// was asked to.
bool EveryScanCompleted(const scanner::TStatusList& list) {
  bool scanned = false;
  for (const scanner::StatusRow& row : list.Rows()) {
    if (row.image == scanner::TaskStatus::Failed) return false;
    if (row.task.rfind("Scanning", 0) == 0) {
      if (row.image != scanner::TaskStatus::Completed) return false;
      scanned = true;
    }
  }
  return scanned;
}

// Turns the probe's double-peak analysis on, as the configuration's
// "DoublePeak Analysis" box does; false (said on standard error) when the
// probe does not offer it or the analysis program does not start. A batch
// run asked for double-peak lines does not run without them.
bool StartDoublePeak(scanner::TScannerFactory& factory) {
  if ((factory.Capabilities & scanner::kCapabilityDoublePeak) == 0) {
    std::fputs("scanner: the probe does not offer double-peak analysis (its controller's firmware lacks "
               "it); nothing was run\n",
               stderr);
    return false;
  }
  if (scanner::fifowrapper::FifoInitDoublePeak() == 0) {
    std::fprintf(stderr, "scanner: %s\nscanner: nothing was run\n",
                 scanner::FifoFailureText("InitDoublePeak", scanner::FailureEnding::Nothing).c_str());
    return false;
  }
  factory.Probe.DoublePeakAnalysis = true;
  return true;
}

// Runs the loaded job and saves it back; the exit status.
int RunAndSave(scanner::TScannerFactory& factory, const std::filesystem::path& jobFile) {
  ProgressEcho echo(factory.StatusList);
  factory.StatusList.ProcessMessages = [&echo] { echo(); };
  const bool started = factory.Job.Run();
  factory.StatusList.ProcessMessages = nullptr;
  PrintRows(factory.StatusList);
  if (!started) {
    if (factory.Job.VelocityRefusal) {
      std::fprintf(stderr, "scanner: %s\n", scanner::VelocityExcessText(*factory.Job.VelocityRefusal).c_str());
    }
    std::fprintf(stderr, "scanner: the run of %s was refused; the file was not changed\n",
                 jobFile.string().c_str());
    return kExitFailed;
  }
  const bool completed =
      factory.Job.RunOutcome == scanner::TaskStatus::Completed && EveryScanCompleted(factory.StatusList);
  const bool saved = factory.Job.SaveToFile(jobFile);
  if (!saved) {
    std::fprintf(stderr, "scanner: the job could not be saved to %s; the file there is as it was\n",
                 jobFile.string().c_str());
    return kExitFailed;
  }
  if (!completed) {
    std::fprintf(stderr, "scanner: the run did not complete (%s); what it measured is saved in %s\n",
                 std::string(scanner::StatusText(factory.Job.RunOutcome)).c_str(), jobFile.string().c_str());
    return kExitFailed;
  }
  std::printf("Job saved: %s\n", jobFile.string().c_str());
  const scanner::ScanLosses& losses = factory.Job.RunLosses;
  if (losses.Any()) {
    std::fprintf(stderr,
                 "scanner: the run completed but did not measure the whole grid: %s; %lld points are bad "
                 "because of it; what it measured is saved in %s\n",
                 scanner::LossesText(losses).c_str(), static_cast<long long>(losses.BadPoints()),
                 jobFile.string().c_str());
    return kExitLostRecords;
  }
  return 0;
}

// The station the switches or the settings file choose, brought up; the
// exit status when it cannot be, with the reason on standard error.
std::optional<int> BindFromSettings(const Arguments& arguments, const std::filesystem::path& folder,
                                    const char* usage, std::unique_ptr<scanner::StationBinding>& binding) {
  const scanner::TZarventIniFile scannerIni(folder / "scanner.ini");
  const std::string stationText =
      arguments.station.value_or(scannerIni.ReadString("General", "Station", "hardware"));
  const std::optional<scanner::StationChoice> choice = scanner::ParseStationChoice(stationText);
  if (!choice) {
    // From the switch it is a usage error; from the settings file it is
    // the file that needs mending, so the message says where.
    const std::string where =
        arguments.station ? std::string() : " (key Station of [General] in " + (folder / "scanner.ini").string() + ")";
    std::fprintf(stderr, "scanner: \"%s\"%s is not a station: use hardware, virtual or virtual:FILE\n%s",
                 stationText.c_str(), where.c_str(), arguments.station ? usage : "");
    return arguments.station ? kExitUsage : kExitFailed;
  }
  // Every other setting comes from this file: one that is missing or cannot
  // be read (a FIFO, a folder, no permission) would quietly give every
  // default. Checked once the switches are known good.
  if (const std::optional<std::string> problem = scannerIni.ReadProblem()) {
    std::fprintf(stderr, "scanner: error: %s\n%s", problem->c_str(), kNothingStarted);
    return kExitFailed;
  }
  std::string error;
  binding = scanner::BindStation(*choice, scanner::ReadSerialPortMap(scannerIni), error);
  if (!binding) {
    std::fprintf(stderr, "scanner: %s\n", error.c_str());
    return kExitFailed;
  }
  return std::nullopt;
}

// The window's command line: the switches of a batch run and a file (any
// kind: only a job is opened, anything else leads to "Start with") with
// "-r" after it.
struct WindowArguments {
  Arguments common;
  std::vector<std::string> files;  // the file and "-r", in order
};

std::optional<WindowArguments> ParseWindowArguments(int argc, char** argv) {
  WindowArguments arguments;
  const auto refuse = [](std::string_view why, const char* argument) {
    std::fprintf(stderr, "scanner: %.*s \"%s\"\n%s", static_cast<int>(why.size()), why.data(), argument,
                 kWindowUsage);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (cli::IsHelp(argument)) {
      arguments.common.help = true;
      return arguments;
    }
    if (argument.rfind(scanner::kStationSwitch, 0) == 0) {
      arguments.common.station = std::string(argument.substr(scanner::kStationSwitch.size()));
    } else if (argument.rfind("--config-dir=", 0) == 0) {
      if (argument.size() == 13) return refuse("a settings folder is missing after", argv[i]);
      arguments.common.configDir = Absolute(argument.substr(13));
    } else if (argument == "-r") {
      if (arguments.files.size() != 1) return refuse("\"-r\" must follow the job file, not come before it:", argv[i]);
      arguments.files.emplace_back(argument);
    } else if (!argument.empty() && argument[0] != '-' && arguments.files.empty()) {
      arguments.files.emplace_back(argument);
    } else {
      return refuse("unknown argument", argv[i]);
    }
  }
  return arguments;
}

// Qt ends the program when its platform has no display; a clear refusal
// says what runs without one.
bool HasDisplay() {
  for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

int RunWindow(int argc, char** argv) {
  const std::optional<WindowArguments> arguments = ParseWindowArguments(argc, argv);
  if (!arguments) return kExitUsage;
  if (arguments->common.help) return cli::PrintHelp(std::string(kWindowUsage) + kUsage);
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "scanner: there is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                 "scanner --batch runs without one\n");
    return kExitFailed;
  }
  const std::filesystem::path folder = userdirs::SettingsFolder(arguments->common.configDir);
  std::unique_ptr<scanner::StationBinding> binding;
  if (const std::optional<int> refused = BindFromSettings(arguments->common, folder, kWindowUsage, binding)) {
    return *refused;
  }

  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("Scanner"));
  scanner_ui::QtOperatorBoxes boxes;
  scanner_ui::QtWindowDialogs dialogs;
  scanner::ServingClock clock(binding->Tables().Clock);
  scanner::TableEnvironment tables = scanner::WithClock(binding->Tables(), clock);
  // The capture outlives the factory that shows it in the probe window.
  std::unique_ptr<scanner::FrameCapture> capture;
  scanner::TScannerFactory factory(folder, boxes, tables);
  {
    scanner::VideoSetup video;
    video.onVirtualStation = binding->IsVirtual();
    if (const char* library = std::getenv("FIFO_STATION_LIBRARY"); video.onVirtualStation && library != nullptr) {
      video.stationLibrary = library;
    }
    if (!video.onVirtualStation) video.cameras = QMediaDevices::videoInputs();
    std::string videoError;
    capture = scanner::MakeVideoCapture(video, videoError);
    if (!videoError.empty()) std::fprintf(stderr, "scanner: no video: %s\n", videoError.c_str());
    scanner::AttachVideoCapture(factory, *capture);
  }
  scanner_ui::TMainForm window(factory, boxes, boxes, dialogs);
  window.SetServingClock(&clock);
  scanner_ui::TWindowAutomation automation(window);
  boxes.SetParent(&window);
  dialogs.SetParent(&window);
  dialogs.ShowHelp = [&window](const QString& topic) { window.Help().ShowTopic(topic); };
  window.show();
  // The start-up runs inside the event loop, so the window is on screen
  // while the station comes into service.
  QTimer::singleShot(0, &window, [&] {
    if (!window.StartUp(arguments->files)) {
      window.Programs().ShutDown();
      QCoreApplication::exit(kExitFailed);
    }
  });
  return QApplication::exec();
}

// The lag calibration over the loaded job's first line; the exit status.
int CalibrateLag(scanner::TScannerFactory& factory, std::int32_t maxLagMs) {
  const std::optional<double> lag = factory.Job.CalibrateLag(maxLagMs / 1000.0);
  PrintRows(factory.StatusList);
  if (!lag) {
    std::fprintf(stderr, "scanner: no lag was found; the settings were not changed\n");
    return kExitFailed;
  }
  std::printf("Time-mode lag of table %d-%d: %.1f ms, stored in [%s] of %s\n", factory.ScanTableSettings.Type,
              factory.ScanTableSettings.Kind, *lag * 1000.0,
              scanner::TTimeLag::SectionOf(factory.ScanTableSettings.Type, factory.ScanTableSettings.Kind).c_str(),
              factory.ScannerIni->FileName().string().c_str());
  return 0;
}

}  // namespace

namespace {

// The program; main runs it guarded.
int Run(int argc, char** argv) {
  bool batch = false;
  for (int i = 1; i < argc; ++i) batch = batch || std::string_view(argv[i]) == "--batch";
  if (!batch) return RunWindow(argc, argv);
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) return kExitUsage;
  if (arguments->help) return cli::PrintHelp(std::string(kWindowUsage) + kUsage);

  // A job that is run is held from before its loading to its saving:
  // another program writing it meanwhile would lose its work or the
  // scan's. Refused before anything is started or moved.
  std::optional<jobfile::JobLock> hold;
  if (arguments->job && arguments->run) {
    jobfile::Result<jobfile::JobLock> taken = jobfile::JobLock::Take(*arguments->job);
    if (!taken) {
      std::fprintf(stderr, "scanner: %s\nscanner: nothing was started; the job was not run\n",
                   taken.error().message.c_str());
      return kExitFailed;
    }
    hold.emplace(std::move(*taken));
  }

  const std::filesystem::path folder = userdirs::SettingsFolder(arguments->configDir);
  std::unique_ptr<scanner::StationBinding> binding;
  if (const std::optional<int> refused = BindFromSettings(*arguments, folder, kUsage, binding)) return *refused;

  scanner::ConsoleOperator console;
  scanner::TScannerFactory factory(folder, console, binding->Tables());
  if (!factory.LoadSettings()) {
    std::fputs(kNothingStarted, stderr);
    return kExitFailed;
  }
  // Two scanners on one probe port would fight over the probe and the
  // table, so the port is held as the window holds it. Every program on
  // the virtual station has a station of its own: nothing to fight over.
  std::optional<scanner::TInstanceLock> portHold;
  if (!binding->IsVirtual()) {
    std::string refusal;
    portHold = scanner::TInstanceLock::Take(factory.Probe.ProbePort, refusal);
    if (!portHold) {
      std::fprintf(stderr, "scanner: %s\nscanner: nothing was started\n", refusal.c_str());
      return kExitFailed;
    }
  }
  factory.CreateScanTable();
  const bool ready = factory.InitProbe() && factory.InitTable() && factory.InitVideo() &&
                     factory.LoadLenses() && (!arguments->doublePeak || StartDoublePeak(factory));
  int status = ready ? 0 : kExitFailed;
  if (!ready || !arguments->job) {
    PrintRows(factory.StatusList);
  } else if (!factory.Job.LoadFromFile(*arguments->job)) {
    PrintRows(factory.StatusList);
    std::fprintf(stderr, "scanner: the job %s could not be opened\n", arguments->job->string().c_str());
    status = kExitFailed;
  } else if (arguments->calibrateLag) {
    factory.SetJobAvailable(true);
    status = CalibrateLag(factory, arguments->maxLagMs);
  } else if (arguments->run) {
    factory.SetJobAvailable(true);
    status = RunAndSave(factory, *arguments->job);
  } else {
    factory.SetJobAvailable(true);
    PrintRows(factory.StatusList);
    std::printf("Job opened: %s (%d x %d points)\n", arguments->job->string().c_str(), factory.Job.PointsX,
                factory.Job.PointsY);
  }
  factory.ShutdownTable();
  if (factory.Probe.DoublePeakAnalysis) scanner::fifowrapper::FifoTerminateDoublePeak();
  scanner::fifowrapper::FifoTerminate();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return cli::GuardedMain("scanner", [&] { return Run(argc, argv); });
}
