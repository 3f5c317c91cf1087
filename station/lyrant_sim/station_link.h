// The virtual station's double-peak output seen from the analysis
// program: where the records of a run come from when the program runs for
// a host that has the station in it (the socket and its requests are
// described in station/double_peak_link.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "analysis_responder.h"

namespace lyrantsim {

// The station's output in process pid, or nothing when that process has
// no station offering double-peak analysis.
std::unique_ptr<RecordSource> ConnectStation(int64_t pid);

}  // namespace lyrantsim
