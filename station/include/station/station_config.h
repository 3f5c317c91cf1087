// What a station consists of: the ini file named by STATION_CONFIG.
//
//   [Station]
//   Boards=0x378,0x278        ; port bases with an interface board, or "none"
//   Clock=Real                ; Real or Stepped
//   ClockSpeed=1              ; real-time scale of the Real clock
//   [Faults]
//   CorruptReplyEvery=0       ; and CorruptReplyNext, DropReplyByteEvery/Next,
//   ...                       ; BadParityEvery/Next, CorruptCommandEvery/Next,
//                             ; LinkResetEvery/Next, ReplyDelayMs,
//                             ; MuteAfterCommands, NeverReady, RegisterTestFails
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "station/faults.h"
#include "station/sim_clock.h"

namespace station {

struct StationConfig {
  std::vector<int32_t> boardBases{0x378};  // where boards answer
  ClockMode clockMode = ClockMode::Real;
  double clockSpeed = 1.0;
  FaultPlan faults;  // applies to every board
};

// Either a config or the reason there is none.
struct ConfigResult {
  StationConfig config;  // meaningful only when error is empty
  // One sentence naming the origin, section, key and value, e.g.
  // "station.ini: [Faults] ReplyDelayMs=abc: expected a whole number from 0 to 600000".
  std::string error;

  explicit operator bool() const { return error.empty(); }
};

// Reads the text of a config file; `origin` names it in error messages.
// Keys left out keep their defaults. Unknown sections and keys are errors,
// so that a misspelt fault never silently stays off.
ConfigResult ParseStationConfig(std::string_view text, std::string_view origin = "station config");
// Reads the file at path; a file that cannot be read is an error.
ConfigResult LoadStationConfig(const std::string& path);

}  // namespace station
