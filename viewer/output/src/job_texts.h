#pragma once

#include <string>

#include "jobfile/job.h"

namespace viewer_output::detail {

// The job's texts as the exports write them. Dates and times are written
// the same way on every machine (day.month.year, hours:minutes:seconds), so
// that a file does not change with the locale of the one who wrote it.
std::string DateText(double date);
std::string TimeText(double time);
std::string ScanModeName(std::uint8_t scanMode);

}  // namespace viewer_output::detail
