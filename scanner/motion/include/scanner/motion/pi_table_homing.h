// The start-up of a PI card table: the gains from "PI500.cfg", finding the
// board and its axes, driving into the negative end and defining home a
// millimetre (10000 counts) off it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scanner/motion/motion_clock.h"
#include "scanner/motion/qfl_wrapper.h"

namespace scanner {

// DP, DI, DD, DL, DF, SA in this order.
using PiGains = std::array<std::int32_t, 6>;
inline constexpr PiGains kDefaultPiGains = {30, 5, 200, 2000, 0, 1200};

// The first six whole numbers of the file, separated by blanks or line
// ends; the defaults for a missing file, one that holds fewer than six, or
// one where something else comes before the sixth.
PiGains ReadPiGains(const std::filesystem::path& file);

inline constexpr const char* kLimitSwitchText =
    "Found one or more limit switches pressed\r\nPlease, correct stage position.";

struct PiHomingOptions {
  std::int32_t BaseAddress = 0;
  PiGains Gains = kDefaultPiGains;
  // Card axes read while the carriages settle at the negative end: {1} or {1, 2}.
  bool BothAxes = false;
  // The error box of kLimitSwitchText; true for Abort. Empty counts as Abort.
  std::function<bool(const std::string&)> AskAbort;
  // The settling at the end has no limit of its own on the card; this one
  // ends it as a failure.
  std::int32_t SettleLimitMs = 30000;
};

// Opens the card at the options' address and detects its axes, asking
// about a pressed limit switch; then InitBoard(9). False with a text in
// failure when the card does not open, no board answers or the axes stay
// undetected.
bool FindPiCard(TQflWrapper& card, const PiHomingOptions& options, std::string& failure);

// Waits until two readings of the card axes, kSettlePollMs apart, agree:
// the servo keeps pushing for a while after the card says it stopped.
// False with a text in failure when they still differ after limitMs.
inline constexpr std::int32_t kSettlePollMs = 5;
bool WaitPiAxesAtRest(TQflWrapper& card, MotionClock& clock, const std::vector<std::uint8_t>& axes,
                      std::int32_t limitMs, std::string& failure);

// Runs the sequence up to the second "DH". False with a text in failure
// when the card does not open, no board answers at the address, or the
// axes cannot be detected (a limit switch still pressed after Abort), or
// the carriages never came to rest at the end.
bool HomePiCard(TQflWrapper& card, MotionClock& clock, const PiHomingOptions& options,
                std::string& failure);

}  // namespace scanner
