// What a station consists of: the ini file named by STATION_CONFIG.
//
//   [Station]
//   Boards=0x378,0x278        ; port bases with an interface board, or "none"
//   Clock=Real                ; Real or Stepped
//   ClockSpeed=1              ; real-time scale of the Real clock
//   StateFile=path            ; where lenses and EEPROMs are kept, or "none"
//   [Part]
//   File=path                 ; a job file as the part (default: the demo part)
//   Shape=Demo                ; without File: Demo, or Steep (steep_part.h)
//   X=0                       ; where the job's first point sits (default:
//   Y=0                       ; where the job says); the demo part's corner
//                             ; (default 0, 0)
//   Hole=x0,y0,x1,y1          ; a rectangle cut through the part (mm, edges
//                             ; included): no surface there
//   [Stage]
//   PulsesPerMm=1000          ; encoder resolution of every axis
//   StartDelayMs=0            ; a drive starts a commanded move this much later
//   [Probe]
//   DoublePeak=0              ; 1: the controller offers double-peak analysis
//   LayerMm=0                 ; a transparent layer this thick over the part
//   [Motion]                  ; the table's controller, see motion_config.h
//   Controller=None
//   StallAfterMoves=-1        ; the drive takes this many moves, then stalls
//   [Encoder]                 ; a train table's encoder line, see encoder_config.h
//   Kind=None
//   [Faults]
//   CorruptReplyEvery=0       ; and CorruptReplyNext, DropReplyByteEvery/Next,
//   ...                       ; BadParityEvery/Next, CorruptCommandEvery/Next,
//                             ; LinkResetEvery/Next, ReplyDelayMs,
//                             ; MuteAfterCommands, NeverReady, RegisterTestFails,
//                             ; DropRecordEvery/Next, CorruptRecordEvery/Next,
//                             ; StallStreamAfter
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station/encoder_config.h"
#include "station/faults.h"
#include "station/holed_part.h"
#include "station/motion_config.h"
#include "station/sim_clock.h"

namespace station {

struct StationConfig {
  std::vector<int32_t> boardBases{0x378};  // where boards answer
  ClockMode clockMode = ClockMode::Real;
  double clockSpeed = 1.0;
  // The probe's memory: a config made in code keeps it in memory (empty);
  // one read from a file, and the process-wide station without a file,
  // keep it in DefaultProbeStatePath() unless told otherwise.
  std::string stateFile;
  std::string partFile;            // a job file as the part; empty: the demo part
  std::optional<double> partXMm;   // placement of the job's first point (demo part: its corner)
  std::optional<double> partYMm;
  std::optional<HoleRect> partHole;  // cut through whichever part it is
  double pulsesPerMm = 1000.0;
  int32_t startDelayMs = 0;        // every axis starts a commanded move this much later
  bool steepPart = false;          // the steep part instead of the demo part
  bool doublePeak = false;  // the controller offers double-peak analysis
  double layerMm = 0.0;     // a transparent layer over the part, 0 for none
  FaultPlan faults;  // applies to every board
  MotionConfig motion;  // the table's controller ([Motion], motion_config.h)
  EncoderConfig encoder;  // a train table's encoder line ([Encoder], encoder_config.h)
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

// STATION_CLOCK_SPEED, when set and not empty, replaces the ClockSpeed of
// the process-wide station's config, so that the station of any table runs
// faster than real time without an edited copy of its file.
inline constexpr const char* kClockSpeedVariable = "STATION_CLOCK_SPEED";
// Applies the variable's text to config; the reason, naming the variable
// and its value, when the text is no clock speed.
std::optional<std::string> OverrideClockSpeed(StationConfig& config, std::string_view text);

}  // namespace station
