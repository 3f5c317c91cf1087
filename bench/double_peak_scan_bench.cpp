// A double-peak scan on the virtual station: what the scanner and the
// analysis program spend a point, as a fraction of the probe's period at
// the scan's frequency (the goal is the other methods': at most a tenth).
//
//   bench_double_peak_scan [--lines N] [--points N] [--clock-speed S]
//
// The CPU time counted is the scanner process's (every thread: the scan
// engine, the probe library, the station with its double-peak output and
// the table controller's thread) and, once the bridge has ended it, the
// analysis program's, so the figure is an upper bound of the bridge's
// cost. A double-peak line runs at most at 1000 Hz: 1000 points over 40 mm
// at 1000 Hz, 40 mm/s. The station runs on a clock S times real time
// (default 50). Both figures are measured in the same run.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "scan_bench_setup.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/station_binding.h"

namespace {

namespace fs = std::filesystem;

double CpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Options {
  int lines = 100;
  int points = 1000;
  int clockSpeed = 50;
};


std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--lines") == 0 && hasValue && ReadInt(argv[i + 1], 2, 100000, options.lines)) {
      ++i;
    } else if (std::strcmp(argv[i], "--points") == 0 && hasValue && ReadInt(argv[i + 1], 2, 4095, options.points)) {
      ++i;
    } else if (std::strcmp(argv[i], "--clock-speed") == 0 && hasValue &&
               ReadInt(argv[i + 1], 1, 10000, options.clockSpeed)) {
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: bench_double_peak_scan [--lines N] [--points N (up to 4095)] [--clock-speed S]\n");
      return std::nullopt;
    }
  }
  return options;
}

// The scan and the bridge's end; false when either failed.
bool RunScan(scanner::TScannerFactory& factory, const Options& options) {
  scanner::TJob& job = factory.Job;
  job.Close();
  job.NewJob(std::chrono::system_clock::now());
  job.StartX = 40.0f;
  job.LengthX = 40.0f;
  job.StartY = 30.0f;
  job.WidthY = 30.0f;
  job.SetPointsX(options.points);
  job.SetPointsY(options.lines);
  job.Frequency = std::min(1000, static_cast<int>(40.0 * options.points / 40.0));
  job.ScanMode = jobfile::kScanModeTime;
  job.DeliveryMode = jobfile::kDeliveryBuffer;
  job.ScanPath = jobfile::kScanPathSaw;
  factory.SetJobAvailable(true);
  factory.StatusList.Clear();

  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();
  const double childrenStart = ChildrenCpuSeconds();
  const bool started = job.Run();
  const double cpu = CpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // Ending the bridge collects the analysis program, whose time then counts.
  const bool ended = scanner::fifowrapper::FifoTerminateDoublePeak() != 0;
  const double analysis = ChildrenCpuSeconds() - childrenStart;
  if (!started || job.RunOutcome != scanner::TaskStatus::Completed || !ended) {
    std::fprintf(stderr, "the double-peak run did not complete:\n");
    for (const scanner::StatusRow& row : factory.StatusList.Rows()) {
      std::fprintf(stderr, "  %s | %s | %s\n", row.task.c_str(), row.information.c_str(), row.status.c_str());
    }
    return false;
  }
  const double points = static_cast<double>(options.points) * options.lines;
  const double periodUs = std::ceil(1e6 / job.Frequency);
  std::printf("double peak %d x %d points at %d Hz (period %.0f us), %.1f s wall\n", options.points,
              options.lines, job.Frequency, periodUs, wall);
  std::printf("        CPU per point, scanner and analysis: %8.2f us = %.4f of the period (goal <= 0.1)\n",
              (cpu + analysis) / points * 1e6, (cpu + analysis) / points * 1e6 / periodUs);
  std::printf("        of which the analysis program:       %8.2f us = %.4f of the period\n",
              analysis / points * 1e6, analysis / points * 1e6 / periodUs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  const fs::path folder = fs::temp_directory_path() / ("bench-double-peak-" + std::to_string(::getpid()));
  WriteScanBenchSettings(folder, options->clockSpeed, "[Probe]\nDoublePeak=1\nLayerMm=0.03\n");
  ::setenv("FIFO_DOUBLE_PEAK_PROGRAM", LYRANT_SIM_PROGRAM, 0);
  ::setenv("FIFO_DOUBLE_PEAK_SESSION", ("bench-" + std::to_string(::getpid())).c_str(), 1);

  int status = 1;
  {
    std::string error;
    const std::unique_ptr<scanner::StationBinding> binding =
        scanner::BindStation(scanner::StationChoice{true, folder / "station.ini"}, scanner::SerialPortMap{}, error);
    if (!binding) {
      std::fprintf(stderr, "bench_double_peak_scan: %s\n", error.c_str());
    } else {
      scanner::ScriptedOperator console;
      scanner::TScannerFactory factory(folder, console, binding->Tables());
      const bool loaded = factory.LoadSettings();
      factory.CreateScanTable();
      if (!(loaded && factory.InitProbe() && factory.InitTable() && factory.InitVideo() && factory.LoadLenses())) {
        std::fprintf(stderr, "bench_double_peak_scan: the virtual station did not come into service\n");
      } else if (scanner::fifowrapper::FifoInitDoublePeak() == 0) {
        std::fprintf(stderr, "bench_double_peak_scan: the analysis program did not start\n");
      } else {
        factory.Probe.DoublePeakAnalysis = true;
        std::printf("double-peak scan on the virtual station, clock %d x real time\n", options->clockSpeed);
        status = RunScan(factory, *options) ? 0 : 1;
      }
      factory.ShutdownTable();
      scanner::fifowrapper::FifoTerminate();
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
