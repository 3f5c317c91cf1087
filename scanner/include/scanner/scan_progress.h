// The texts a scan shows in its status row while it runs.
#pragma once

#include <cstdint>
#include <string>

namespace scanner {

// The time the rest of a scan will take at the pace so far: elapsedMs over
// linesDone lines, linesTotal in all; "HH:MM:SS" with hours not limited to
// two digits. The estimate is truncated to whole milliseconds and shown in
// whole seconds. No line done yet (or none left): "00:00:00".
std::string TimeLeftText(std::int64_t elapsedMs, std::int32_t linesDone, std::int32_t linesTotal);

// linesDone x 100 / linesTotal with three significant digits and "%":
// "33.3%", "50%", "100%". No lines: "0%".
std::string ProgressText(std::int32_t linesDone, std::int32_t linesTotal);

// The information of a line's row: the records obtained, never more than
// the line has nor fewer than none, "480 at line 3" (lines from 1).
std::string LineCountText(std::int32_t count, std::int32_t pointsX, std::int32_t lineNumber);

}  // namespace scanner
