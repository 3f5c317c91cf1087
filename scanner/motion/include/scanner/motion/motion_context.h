// What every motor of one table shares: the clock, the axis names used in
// commands and the transports the table opened. One object per table
// instead of process-wide variables, so two tables (or two tests) never
// see each other's line.
#pragma once

#include <array>
#include <cstdint>

#include "scanner/motion/motion_clock.h"

namespace scanner {

class TTerminal;
class TPortEx;

enum class TAxis : std::uint8_t { aX = 0, aY = 1 };

inline std::size_t AxisIndex(TAxis axis) { return static_cast<std::size_t>(axis); }

struct MotionContext {
  explicit MotionContext(MotionClock& clock) : Clock(clock) {}

  MotionClock& Clock;
  std::array<char, 2> AxisName{'X', 'Y'};          // letters in text commands
  std::array<std::uint8_t, 2> AxisID{1, 2};        // axis numbers of the PI card
  std::array<char, 2> AxisIDName{'1', '2'};        // axis digits in text commands
  // The open transports; not owned by the motors: the table that opened
  // them closes them and resets these.
  TTerminal* Term = nullptr;
  std::array<TPortEx*, 2> Port{};
  std::int32_t ACSHandle = 0;

  // How long a query may go unanswered before the driver gives up, on Clock.
  std::int32_t ReplyTimeoutMs = 3000;
};

}  // namespace scanner
