// One polling tick of the live probe view on the virtual station through
// libfifo: the measurement, the two raw reads, the contrast and spectrum and
// the view's repaint, as a share of the 100 ms polling period (goal at most
// 0.3).  The model's part without the repaint is printed beside it, so the
// two ratios come from the same run.
//
//   bench_probe_tick [--ticks N] [--station-config FILE]
//
// The default station's clock moves only with port accesses: the figure is
// the work of a tick, not the probe's own measurement time.
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fifo/fifo.h"
#include "median_time.h"
#include "probeview/probe_model.h"
#include "probeview_ui/probe_measurement_view.h"
#include "probeview_ui/tick_timing.h"

namespace {

constexpr double kPollPeriodMs = probeview_ui::ProbeMeasurementView::kPollPeriodMs;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times.empty() ? 0.0 : times[times.size() / 2];
}

double Largest(const std::vector<double>& times) {
  return times.empty() ? 0.0 : *std::max_element(times.begin(), times.end());
}

}  // namespace

int main(int argc, char** argv) {
  int ticks = 200;
  std::string stationConfig = STATION_CONFIG_PATH;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--ticks") == 0 && hasValue) {
      ticks = std::atoi(argv[++i]);
      if (ticks < 1 || ticks > 100000) {
        std::fprintf(stderr, "bench_probe_tick: --ticks takes a number from 1 to 100000\n");
        return 2;
      }
    } else if (std::strcmp(argv[i], "--station-config") == 0 && hasValue) {
      stationConfig = argv[++i];
    } else {
      std::fprintf(stderr, "usage: bench_probe_tick [--ticks N] [--station-config FILE]\n");
      return 2;
    }
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("FIFO_BACKEND", "virtual", 1);
  ::setenv("FIFO_STATION_LIBRARY", STATION_LIBRARY_PATH, 1);
  ::setenv("STATION_CONFIG", stationConfig.c_str(), 1);
  QApplication application(argc, argv);

  if (FifoInit(0x378) == 0) {
    std::fprintf(stderr, "bench_probe_tick: the virtual probe did not come up (error %u: %s)\n", FifoGetError(),
                 FifoGetErrorString());
    return 1;
  }
  FifoLens lens{};
  const int32_t active = FifoGetActiveLensIndex();
  if (active < 0 || FifoGetLens(static_cast<uint8_t>(active), &lens) == 0) {
    std::fprintf(stderr, "bench_probe_tick: the active lens could not be read (error %u)\n", FifoGetError());
    return 1;
  }

  std::printf("one polling tick on the virtual station, %d ticks, median (largest) against the %.0f ms period\n",
              ticks, kPollPeriodMs);
  std::printf("  %-22s %18s %24s\n", "graph", "model alone", "model + repaint");
  int failures = 0;
  for (const probeview::GraphType type : {probeview::GraphType::RawAAndB, probeview::GraphType::Frequency}) {
    probeview::FifoProbeSource source;
    probeview::ProbeSetup setup;
    setup.Lens = probeview::LensWords::Of(lens);
    setup.ExtendedStatistics = true;
    setup.ExtendedGraph = true;
    setup.InitialGraph = type;
    probeview::ProbeModel model(source, setup);
    probeview_ui::ProbeMeasurementView view(model);
    view.resize(780, 570);
    view.show();
    QApplication::processEvents();

    std::vector<double> modelMs;
    for (int i = 0; i < ticks; ++i) {
      const double start = NowMs();
      const probeview::ProbeFrame frame = model.Tick();
      modelMs.push_back(NowMs() - start);
      if (frame.Outcome != probeview::TickOutcome::Shown) ++failures;
    }
    const std::vector<double> tickMs = probeview_ui::TimeTicks(view, ticks);
    if (view.LastFrame().Outcome != probeview::TickOutcome::Shown) ++failures;
    const std::string name = type == probeview::GraphType::Frequency ? "Frequency (spectrum)" : "Raw A & B";
    std::printf("  %-22s %7.3f (%6.3f) ms %10.3f (%6.3f) ms = %.4f of the period\n", name.c_str(),
                Median(modelMs), Largest(modelMs), Median(tickMs), Largest(tickMs), Median(tickMs) / kPollPeriodMs);
  }
  FifoTerminate();
  if (failures > 0) {
    std::fprintf(stderr, "bench_probe_tick: %d ticks read nothing from the probe\n", failures);
    return 1;
  }
  return 0;
}
