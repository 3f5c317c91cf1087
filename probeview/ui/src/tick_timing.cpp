#include "probeview_ui/tick_timing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <qcustomplot.h>

#include "probeview_ui/probe_measurement_view.h"

namespace probeview_ui {

std::vector<double> TimeTicks(ProbeMeasurementView& view, int ticks) {
  std::vector<double> timesMs;
  timesMs.reserve(static_cast<std::size_t>(std::max(ticks, 0)));
  QElapsedTimer clock;
  for (int i = 0; i < ticks; ++i) {
    clock.start();
    view.PollOnce();
    // The operator sees the tick only once the chart and the read-outs are
    // painted, so the repaint belongs to the tick's cost.
    view.Chart()->replot(QCustomPlot::rpImmediateRefresh);
    view.repaint();
    timesMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  return timesMs;
}

}  // namespace probeview_ui
