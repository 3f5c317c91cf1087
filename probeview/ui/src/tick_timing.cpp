#include "probeview_ui/tick_timing.h"

namespace probeview_ui {

std::vector<double> TimeTicks(ProbeMeasurementView&, int) { return {}; }

}  // namespace probeview_ui
