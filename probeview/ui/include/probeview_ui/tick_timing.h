// The cost of one polling tick as the operator gets it: the measurement, the
// raw reads, the contrast and spectrum, and the view's repaint.
#pragma once

#include <vector>

namespace probeview_ui {

class ProbeMeasurementView;

// Runs ticks ticks on the view (PollOnce, each repainted at once) and gives
// each tick's time in milliseconds.
std::vector<double> TimeTicks(ProbeMeasurementView& view, int ticks);

}  // namespace probeview_ui
