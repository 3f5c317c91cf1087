/*
 * Simulates a stepper controller that echoes each accepted line and answers queries for position
 * and status. Plain numbers are relative moves in steps. F homes to the axis's configured home
 * position, and a trailing '@' or ESC stops everything. A zero steps-per-mm value is replaced by 1
 * so that the divisions stay finite.
 */
#include "station/serial/ims_controller.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "station/serial/command_numbers.h"

namespace station::serial {

ImsController::ImsController(StageAxis& axis, double stepsPerMm)
    : axis_(axis), stepsPerMm_(stepsPerMm == 0.0 ? 1.0 : stepsPerMm) {}

std::string ImsController::Receive(std::string_view bytes) {
  std::string reply;
  lines_.Feed(bytes, [&](const std::string& line) { reply += Execute(line); });
  return reply;
}

// A stalled move keeps reporting as moving until a stop clears it.
bool ImsController::Moving() const { return stalledMove_ || axis_.IsMoving(); }

void ImsController::StartMove(double targetMm, double velocityMmPerS) {
  if (StallsNow()) {
    stalledMove_ = true;
    return;
  }
  axis_.MoveTo(targetMm, velocityMmPerS);
}

std::string ImsController::Execute(const std::string& line) {
  if (line.empty()) return {};
  const std::string echo = line + "\r\n";
  // A stop may arrive with the attention blank or other noise in front.
  if (line.back() == '@' || line.back() == '\x1b') {
    axis_.Stop();
    stalledMove_ = false;
    homing_ = false;
    return echo;
  }
  if (line == "#") return echo;
  if (line == "O") {
    // The Z query reports the step count measured from this origin.
    originMm_ = axis_.PositionMm();
    return echo;
  }
  if (line == "Z") {
    const long steps = std::lround((axis_.PositionMm() - originMm_) * stepsPerMm_);
    char text[32];
    std::snprintf(text, sizeof text, "Z %10ld\r\n", steps);
    return text;
  }
  if (line == "^") {
    // Homing is cleared at the first status query after the motion ends. Status bits are 1 for
    // moving and 2 for homing, so "^   3" means the axis is still travelling home.
    if (homing_ && !Moving()) homing_ = false;
    const int status = (Moving() ? 1 : 0) | (homing_ ? 2 : 0);
    char text[16];
    std::snprintf(text, sizeof text, "^%4d\r\n", status);
    return text;
  }
  if (line.front() == 'V') {
    const auto steps = ParseNumber(std::string_view(line).substr(1));
    if (!steps || *steps == 0.0) return "?\r\n";
    velocityMmPerS_ = std::fabs(*steps / stepsPerMm_);
    return echo;
  }
  if (line.front() == 'F') {
    const auto steps = ParseNumber(FirstWord(std::string_view(line).substr(1)));
    if (!steps || *steps == 0.0) return "?\r\n";
    homing_ = true;
    // The number after F is a speed in steps/s, and the target is the axis's configured home
    // position.
    StartMove(axis_.Settings().homeMm, std::fabs(*steps / stepsPerMm_));
    return echo;
  }
  // Any other bare number is a relative move in steps at the velocity last set with V.
  if (const auto steps = ParseNumber(line)) {
    StartMove(axis_.PositionMm() + *steps / stepsPerMm_, velocityMmPerS_);
    return echo;
  }
  return "?\r\n";
}

}  // namespace station::serial
