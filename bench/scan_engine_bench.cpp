// A scan of 1000 x 1000 points on the virtual station, in stream and in
// buffer mode: what the scanner spends a point, as a fraction of the
// probe's period at the scan's frequency, and the heap the run needs
// beyond what it had, as a multiple of the job's point arrays.
//
//   bench_scan_engine [--lines N] [--points N] [--clock-speed S]
//
// The CPU time counted is the process's (every thread: the scan engine,
// the probe library, the station's emulated probe controller that makes
// each record inside the library's port accesses, and the emulated table
// controller's thread, and the polling while the stage moves), so the
// figure is an upper bound of the engine's own cost. The station runs on a
// clock S times real time (default 50): the 1000 lines take about 3300 s
// of station time, a little over a minute per mode on a release build.
// Much faster clocks outrun the emulation on a small machine and the
// table's waits time out. Both figures are measured in the same run, so
// they hold on any machine.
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

#include "allocation_counter.h"
#include "scan_bench_setup.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/station_binding.h"

namespace {

namespace fs = std::filesystem;

double CpuSeconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Options {
  std::int32_t lines = 1000;
  std::int32_t points = 1000;
  int clockSpeed = 50;
};


std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--lines") == 0 && hasValue && ReadInt(argv[i + 1], 2, 100000, options.lines)) {
      ++i;
    } else if (std::strcmp(argv[i], "--points") == 0 && hasValue &&
               ReadInt(argv[i + 1], 2, 7000, options.points)) {
      ++i;
    } else if (std::strcmp(argv[i], "--clock-speed") == 0 && hasValue &&
               ReadInt(argv[i + 1], 1, 10000, options.clockSpeed)) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: bench_scan_engine [--lines N] [--points N (up to 7000)] [--clock-speed S]\n");
      return std::nullopt;
    }
  }
  return options;
}

// One run of the scan; false when the run did not complete.
bool RunScan(scanner::TScannerFactory& factory, const Options& options, std::uint8_t delivery) {
  scanner::TJob& job = factory.Job;
  job.Close();
  job.NewJob(std::chrono::system_clock::now());
  // The 3000 THK table runs both axes towards their low ends: the region
  // X 0..40, Y 0..30 starts at its far corner.
  job.StartX = 40.0f;
  job.LengthX = 40.0f;
  job.StartY = 30.0f;
  job.WidthY = 30.0f;
  job.SetPointsX(options.points);
  job.SetPointsY(options.lines);
  // 48 mm/s along a line, under the X motor's 50.
  job.Frequency = static_cast<std::int32_t>(48.0 * options.points / 40.0);
  job.ScanMode = jobfile::kScanModeTime;
  job.DeliveryMode = delivery;
  job.ScanPath = jobfile::kScanPathSaw;
  factory.SetJobAvailable(true);
  factory.StatusList.Clear();

  const double arrayBytes = static_cast<double>(options.points) * options.lines * (4 + 1 + 2);
  const std::size_t before = bench::ResetPeak();
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const bool started = job.Run();
  const double threadCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
  const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double peak = static_cast<double>(bench::PeakBytes() - before);
  if (!started || job.RunOutcome != scanner::TaskStatus::Completed) {
    std::fprintf(stderr, "the %s run did not complete:\n", delivery == jobfile::kDeliveryStream ? "stream" : "buffer");
    for (const scanner::StatusRow& row : factory.StatusList.Rows()) {
      std::fprintf(stderr, "  %s | %s | %s\n", row.task.c_str(), row.information.c_str(), row.status.c_str());
    }
    return false;
  }
  const double points = static_cast<double>(options.points) * options.lines;
  const double periodUs = std::ceil(1e6 / job.Frequency);
  std::printf("%-7s %d x %d points at %d Hz (period %.0f us), %.1f s wall\n",
              delivery == jobfile::kDeliveryStream ? "stream" : "buffer", options.points, options.lines,
              job.Frequency, periodUs, wall);
  std::printf("        CPU per point, whole process:  %8.2f us = %.4f of the period (goal <= 0.1)\n",
              cpu / points * 1e6, cpu / points * 1e6 / periodUs);
  std::printf("        CPU per point, scanning thread: %7.2f us = %.4f of the period\n", threadCpu / points * 1e6,
              threadCpu / points * 1e6 / periodUs);
  std::printf("        peak heap above the start: %.1f MB = %.2f x the job's arrays (%.1f MB; the job's\n"
              "        arrays and one scan's copy make 2)\n",
              peak / 1e6, peak / arrayBytes, arrayBytes / 1e6);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  const fs::path folder = fs::temp_directory_path() / ("bench-scan-engine-" + std::to_string(::getpid()));
  WriteScanBenchSettings(folder, options->clockSpeed);

  int status = 1;
  {
    std::string error;
    const std::unique_ptr<scanner::StationBinding> binding =
        scanner::BindStation(scanner::StationChoice{true, folder / "station.ini"}, scanner::SerialPortMap{}, error);
    if (!binding) {
      std::fprintf(stderr, "bench_scan_engine: %s\n", error.c_str());
    } else {
      scanner::ScriptedOperator console;
      scanner::TScannerFactory factory(folder, console, binding->Tables());
      const bool loaded = factory.LoadSettings();
      factory.CreateScanTable();
      if (!(loaded && factory.InitProbe() && factory.InitTable() && factory.InitVideo() && factory.LoadLenses())) {
        std::fprintf(stderr, "bench_scan_engine: the virtual station did not come into service\n");
      } else {
        std::printf("scan engine on the virtual station, clock %d x real time\n", options->clockSpeed);
        const bool stream = RunScan(factory, *options, jobfile::kDeliveryStream);
        const bool buffer = RunScan(factory, *options, jobfile::kDeliveryBuffer);
        status = stream && buffer ? 0 : 1;
      }
      factory.ShutdownTable();
      scanner::fifowrapper::FifoTerminate();
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
