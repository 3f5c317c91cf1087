// The scanner's probe window (offscreen) on the accelerated virtual
// station with the spectrum shown, the dearest graph: the cost of one
// polling tick (the measurement, the two raw reads, contrast and spectrum,
// the chart's and read-outs' repaint) against the 100 ms period, and how
// many of the ticks due while the window runs on the view's poll timer
// (which also paces the stage refresh) were served.
//
//   bench_probe_window [--ticks N] [--seconds S] [--clock-speed X]
//
// A tick counts as served when it read a measurement; a gap between two
// reads of k periods and more than half a period leaves k - 1 ticks
// missed. Both figures come from the same run, so they hold on any machine.
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "probeview/probe_source.h"
#include "probeview_ui/probe_measurement_view.h"
#include "probeview_ui/tick_timing.h"
#include "scanner_window_setup.h"
#include "scanner/fifo_wrapper.h"
#include "scanner/scanner_factory.h"
#include "scanner/scripted_operator.h"
#include "scanner/station_binding.h"
#include "scanner_ui/main_window.h"
#include "scanner_ui/probe_form.h"
#include "scanner_ui/window_dialogs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kPeriodMs = probeview_ui::ProbeMeasurementView::kPollPeriodMs;
constexpr int kSpectrumGraph = 7;

struct Options {
  int ticks = 200;
  int seconds = 60;
  int clockSpeed = 10;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--ticks") == 0 && hasValue && ReadInt(argv[i + 1], 1, 100000, options.ticks)) {
      ++i;
    } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue &&
               ReadInt(argv[i + 1], 1, 3600, options.seconds)) {
      ++i;
    } else if (std::strcmp(argv[i], "--clock-speed") == 0 && hasValue &&
               ReadInt(argv[i + 1], 1, 10000, options.clockSpeed)) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: bench_probe_window [--ticks N] [--seconds S (1..3600)] [--clock-speed X]\n");
      return std::nullopt;
    }
  }
  return options;
}

// The probe library, with the time of every measurement read.
class TimedSource final : public probeview::ProbeSource {
 public:
  explicit TimedSource(std::vector<Clock::time_point>& reads) : reads_(reads) {}
  bool ReadMeasurement(FifoMeasurement& record) override {
    const bool read = probe_.ReadMeasurement(record);
    if (read) reads_.push_back(Clock::now());
    return read;
  }
  bool ReadRaw(probeview::RawSignal signal, std::span<std::int16_t> samples, std::size_t& count) override {
    return probe_.ReadRaw(signal, samples, count);
  }
  bool SetPower(probeview::PowerChannel channel, std::uint16_t power) override {
    return probe_.SetPower(channel, power);
  }
  bool SetFrequency(std::int32_t hertz) override { return probe_.SetFrequency(hertz); }
  int ErrorCode() override { return probe_.ErrorCode(); }
  std::string ErrorText() override { return probe_.ErrorText(); }

 private:
  probeview::FifoProbeSource probe_;
  std::vector<Clock::time_point>& reads_;
};

double Ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

int Measure(scanner::TScannerFactory& factory, scanner_ui::TMainForm& window, scanner::OperatorMessages& messages,
            const Options& options) {
  scanner::TJob& job = factory.Job;
  job.NewJob(std::chrono::system_clock::now());
  job.Frequency = 100;
  factory.SetJobAvailable(true);

  std::vector<Clock::time_point> reads;
  scanner_ui::TProbeForm form(factory, messages, window.Help(), std::make_unique<TimedSource>(reads));
  form.Prepare();
  form.show();
  form.View().Stop();
  form.View().GraphTypeBox()->setCurrentIndex(kSpectrumGraph);

  // One tick by hand, repainted at once: its median against the period.
  std::vector<double> times = probeview_ui::TimeTicks(form.View(), options.ticks);
  std::sort(times.begin(), times.end());
  const double medianMs = times[times.size() / 2];
  const double worstMs = times.back();
  std::printf("one tick (read, raw A and B, contrast, spectrum, repaint): median %.2f ms, longest %.2f ms of %d\n",
              medianMs, worstMs, options.ticks);
  std::printf("tick / period: %.3f (goal <= 0.3)\n", medianMs / kPeriodMs);

  // The position refresh the window adds to a tick (both axes asked where
  // they stand; on this table at every tick).
  std::vector<double> refreshes;
  for (int i = 0; i < std::min(options.ticks, 50); ++i) {
    const Clock::time_point begin = Clock::now();
    form.RefreshPositions();
    refreshes.push_back(Ms(Clock::now() - begin));
  }
  std::sort(refreshes.begin(), refreshes.end());
  const double refreshMs = refreshes[refreshes.size() / 2];
  std::printf("position refresh: median %.2f ms every %d tick(s); (tick + refresh) / period: %.3f\n", refreshMs,
              form.Rules().RefreshEveryTicks(), (medianMs + refreshMs / form.Rules().RefreshEveryTicks()) / kPeriodMs);

  // The window on the view's poll, the stage refreshed from its ticks.
  reads.clear();
  form.View().Resume();
  QTimer end;
  end.setSingleShot(true);
  QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::quit(); });
  const Clock::time_point start = Clock::now();
  end.start(options.seconds * 1000);
  QCoreApplication::exec();
  const Clock::time_point stop = Clock::now();
  form.View().Stop();

  long missed = 0;
  double longestGapMs = 0;
  for (std::size_t i = 1; i < reads.size(); ++i) {
    const double gapMs = Ms(reads[i] - reads[i - 1]);
    longestGapMs = std::max(longestGapMs, gapMs);
    if (gapMs > 1.5 * kPeriodMs) missed += std::lround(gapMs / kPeriodMs) - 1;
  }
  const long due = std::lround(Ms(stop - start) / kPeriodMs);
  std::printf("over %d s: %zu ticks served of %ld due, %ld missed (goal: none), longest gap %.1f ms (%.2f periods)\n",
              options.seconds, reads.size(), due, missed, longestGapMs, longestGapMs / kPeriodMs);
  form.reject();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  return RunOnScannerWindow("bench_probe_window", argc, argv, options->clockSpeed,
                            [&](scanner::TScannerFactory& factory, scanner_ui::TMainForm& window,
                                [[maybe_unused]] scanner::ScriptedOperator& messages) {
                              std::printf("probe window (offscreen) on the virtual station, clock %d x real time, "
                                          "spectrum shown\n",
                                          options->clockSpeed);
                              return Measure(factory, window, messages, *options);
                            });
}
