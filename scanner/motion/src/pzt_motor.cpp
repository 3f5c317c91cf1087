/*
 * Drives a piezo stage over the serial line with text commands and plain-number replies. Init
 * records Origin as the reading at the high end of the usable range. Positions everywhere are
 * Origin minus a device reading, so logical zero is that high end.
 */
#include "scanner/motion/pzt_motor.h"

#include <cmath>

#include "scanner/motion/number_text.h"
#include "scanner/motion/reply_parsers.h"

namespace scanner {

TPZTMotor::TPZTMotor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
                     float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
                     float maxVelocity, std::uint16_t edges, std::int32_t loLimit,
                     std::int32_t hiLimit)
    : SerialMotor(context, axis, delayMs, pulsesPerMM, stepsPerMM, stageSize, minVelocity,
                  workVelocity, maxVelocity, edges, loLimit, hiLimit) {
  MotorType = TMotorType::mtPZT;
}

std::optional<float> TPZTMotor::Ask(std::string_view query) {
  return Query(query, ParsePlainNumber);
}

bool TPZTMotor::Init(bool home) {
  Initialized = true;
  if (!home) return Initialized;
  Send("DEV:CONT REM\r\n");
  const bool remote = Query("DEV:CONT?\r\n", [](std::string_view text) -> std::optional<bool> {
                        if (text.find("Remote: Interface commands") == std::string_view::npos) {
                          return std::nullopt;
                        }
                        return true;
                      }).value_or(false);
  Initialized = remote;
  if (!Initialized) return false;
  const auto high = Ask("POS:LIM:HIGH?\r\n");
  const auto low = Ask("POS:LIM:LOW?\r\n");
  if (!high || !low) return Initialized = false;
  // Each limit is pulled inward by HiLimit or LoLimit: with limits 100 and 0 and 5 on each side,
  // HighPosition is 95, LowPosition 5 and StageSize 90. Any missing reply leaves Initialized
  // false.
  HighPosition = static_cast<std::int32_t>(std::lround(*high)) - HiLimit;
  LowPosition = static_cast<std::int32_t>(std::lround(*low)) + LoLimit;
  StageSize = static_cast<float>(HighPosition - LowPosition);
  Send("POS " + FloatToStrIndep(HighPosition) + "\r\n");
  const auto origin = Ask("POS?\r\n");
  if (!origin) return Initialized = false;
  Origin = *origin;
  return Initialized;
}

float TPZTMotor::AbsolutePosition() {
  const auto reply = Ask("POS?\r\n");
  return reply ? Origin - *reply : 0.0F;
}

void TPZTMotor::SetVelocity(float) {}

// The stage reports no motion, so waits on it end at once.
bool TPZTMotor::Busy() { return false; }

// Absolute targets map to Origin - x, while relative ones add x to the current logical position:
// with Origin 95, at 10, a relative 2 sends 83 and CheckArrival gets 12.
void TPZTMotor::Move(float x, TMotorRefers refers, bool wait) {
  const float p = refers == TMotorRefers::mrRelative ? Origin - AbsolutePosition() - x : Origin - x;
  Send("POS " + FloatToStrIndep(static_cast<double>(p)) + "\r\n");
  if (wait) CheckArrival(Origin - p);
}

void TPZTMotor::Stop() {}

}  // namespace scanner
