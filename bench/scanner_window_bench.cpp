// The scanner's main window (offscreen) during a 1000 x 1000 scan on the
// accelerated virtual station: how long the event loop goes without
// serving events, against the period at which the task list updates the
// scan's row, and how many lines the scan measures after Stop was pressed
// on the tool bar.
//
//   bench_scanner_window [--lines N] [--points N] [--clock-speed S] [--stop-at PERCENT]
//
// A zero-time timer fires at every pass of the event loop, so the longest
// time between two of its firings while the scan runs is the longest time
// a repaint or a timer waited. Clicks are let in only at the task list's
// updates (between them the table may be in the middle of an exchange), so
// their longest wait is printed too. The task list's period is the median
// time between two changes of the scan's progress. Stop is pressed
// once the scan has done PERCENT of its lines (default 50); the run ends
// there. Both ratios come from the same run, so they hold on any machine.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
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
#include <vector>

#include "scanner_window_setup.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/station_binding.h"
#include "scanner_ui/main_window.h"
#include "scanner_ui/window_dialogs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int lines = 1000;
  int points = 1000;
  int clockSpeed = 50;
  int stopAt = 50;
};


std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--lines") == 0 && hasValue && ReadInt(argv[i + 1], 4, 100000, options.lines)) {
      ++i;
    } else if (std::strcmp(argv[i], "--points") == 0 && hasValue && ReadInt(argv[i + 1], 2, 7000, options.points)) {
      ++i;
    } else if (std::strcmp(argv[i], "--clock-speed") == 0 && hasValue &&
               ReadInt(argv[i + 1], 1, 10000, options.clockSpeed)) {
      ++i;
    } else if (std::strcmp(argv[i], "--stop-at") == 0 && hasValue && ReadInt(argv[i + 1], 1, 99, options.stopAt)) {
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: bench_scanner_window [--lines N] [--points N (up to 7000)] [--clock-speed S] "
                   "[--stop-at PERCENT (1..99)]\n");
      return std::nullopt;
    }
  }
  return options;
}

// The window's own questions are never asked in this run.
// The lines a scan row's progress says are done.
int LinesDone(const scanner::StatusRow& row, int pointsY) {
  if (row.task.rfind("Scanning", 0) != 0 || row.status.empty() || row.status.back() != '%') return -1;
  return static_cast<int>(std::lround(std::strtod(row.status.c_str(), nullptr) * pointsY / 100.0));
}

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

int Measure(scanner::TScannerFactory& factory, scanner_ui::TMainForm& window, const Options& options) {
  scanner::TJob& job = factory.Job;
  job.Close();
  job.NewJob(std::chrono::system_clock::now());
  // The 3000 THK table runs both axes towards their low ends: the region
  // X 0..40, Y 0..30 starts at its far corner.
  job.StartX = 40.0F;
  job.LengthX = 40.0F;
  job.StartY = 30.0F;
  job.WidthY = 30.0F;
  job.SetPointsX(options.points);
  job.SetPointsY(options.lines);
  // 48 mm/s along a line, under the X motor's 50.
  job.Frequency = static_cast<std::int32_t>(48.0 * options.points / 40.0);
  job.ScanMode = jobfile::kScanModeTime;
  job.DeliveryMode = jobfile::kDeliveryBuffer;
  factory.SetJobAvailable(true);

  // The task list's updates (every change of the scan's progress) and the
  // longest time between two passes that let clicks in.
  std::vector<Clock::time_point> updates;
  Clock::duration longestInputWait{};
  std::optional<Clock::time_point> lastFullPass;
  std::string lastProgress;
  int linesAtStop = -1;
  int linesAfterStop = -1;
  const std::function<void()> windowUpdate = factory.StatusList.ProcessMessages;
  factory.StatusList.ProcessMessages = [&] {
    const auto& rows = factory.StatusList.Rows();
    if (!rows.empty()) {
      const int lines = LinesDone(rows.back(), job.PointsY);
      if (lines >= 0 && linesAtStop < 0) {
        const Clock::time_point now = Clock::now();
        if (lastFullPass) longestInputWait = std::max(longestInputWait, now - *lastFullPass);
        lastFullPass = now;
      }
      if (lines >= 0 && rows.back().status != lastProgress) {
        lastProgress = rows.back().status;
        if (linesAtStop < 0) updates.push_back(Clock::now());
        linesAfterStop = std::max(linesAfterStop, lines);
      }
    }
    windowUpdate();
  };

  // The event loop's passes while the scan runs, up to Stop.
  Clock::duration longestGap{};
  int longestGapLine = -1;
  std::optional<Clock::time_point> lastPass;
  QTimer pass;
  pass.setInterval(0);
  QObject::connect(&pass, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    const auto& rows = factory.StatusList.Rows();
    const int lines = rows.empty() ? -1 : LinesDone(rows.back(), job.PointsY);
    if (lines < 0 || linesAtStop >= 0) {
      lastPass.reset();
      return;
    }
    if (lastPass && now - *lastPass > longestGap) {
      longestGap = now - *lastPass;
      longestGapLine = lines;
    }
    lastPass = now;
    if (lines * 100 >= options.stopAt * job.PointsY) {
      linesAtStop = lines;
      linesAfterStop = lines;
      window.findChild<QToolButton*>(QStringLiteral("StopToolButton"))->click();
    }
  });
  pass.start();
  const Clock::time_point start = Clock::now();
  window.RunCommand();
  const double wallS = std::chrono::duration<double>(Clock::now() - start).count();
  pass.stop();
  factory.StatusList.ProcessMessages = windowUpdate;

  if (linesAtStop < 0 || updates.size() < 3 || job.RunOutcome != scanner::TaskStatus::Stopped) {
    std::fprintf(stderr, "bench_scanner_window: the scan did not run to the Stop:\n");
    for (const scanner::StatusRow& row : factory.StatusList.Rows()) {
      std::fprintf(stderr, "  %s | %s | %s\n", row.task.c_str(), row.information.c_str(), row.status.c_str());
    }
    return 1;
  }
  std::vector<double> periods;
  for (std::size_t i = 1; i < updates.size(); ++i) periods.push_back(Ms(updates[i] - updates[i - 1]));
  std::nth_element(periods.begin(), periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2), periods.end());
  const double periodMs = periods[periods.size() / 2];
  std::printf("%d x %d points at %d Hz, Stop pressed after %d lines, %.1f s wall\n", options.points, options.lines,
              job.Frequency, linesAtStop, wallS);
  std::printf("  task list's update period: %.1f ms (median time between two changes of the scan's progress)\n",
              periodMs);
  std::printf("  longest wait of the event loop (repaints, timers): %.1f ms = %.2f x the update period (goal <= 1),\n"
              "    ending after line %d\n",
              Ms(longestGap), Ms(longestGap) / periodMs, longestGapLine);
  std::printf("  longest wait of a click (served at the task list's updates): %.1f ms = %.2f x the update period\n",
              Ms(longestInputWait), Ms(longestInputWait) / periodMs);
  std::printf("  Stop's latency: %d line(s) measured after Stop (goal <= 1)\n", linesAfterStop - linesAtStop);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  return RunOnScannerWindow("bench_scanner_window", argc, argv, options->clockSpeed,
                            [&](scanner::TScannerFactory& factory, scanner_ui::TMainForm& window,
                                [[maybe_unused]] scanner::ScriptedOperator& messages) {
                              std::printf("scanner window (offscreen) on the virtual station, clock %d x real time\n",
                                          options->clockSpeed);
                              return Measure(factory, window, *options);
                            });
}
