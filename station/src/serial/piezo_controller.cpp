/*
 * Emulates a piezo controller's text command set. Incoming bytes are split into lines, each line
 * is answered by Execute, and the answers are joined into one reply. Positions are converted
 * between stage millimetres and controller units through unitsPerMm_, and a POS move is honoured
 * only in remote mode and while not stalled.
 */
#include "station/serial/piezo_controller.h"

#include <algorithm>
#include <cstdio>

#include "station/serial/command_numbers.h"

namespace station::serial {
namespace {

// Three decimals followed by CRLF, so 12.5 becomes "12.500\r\n".
std::string Number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3f\r\n", value);
  return text;
}

}  // namespace

// A zero scale is replaced by 1 so that the division in the POS command cannot divide by zero.
PiezoController::PiezoController(StageAxis& axis, double unitsPerMm, double rangeUnits)
    : axis_(axis), unitsPerMm_(unitsPerMm == 0.0 ? 1.0 : unitsPerMm), rangeUnits_(rangeUnits) {}

std::string PiezoController::Receive(std::string_view bytes) {
  std::string reply;
  lines_.Feed(bytes, [&](const std::string& line) { reply += Execute(line); });
  return reply;
}

std::string PiezoController::Execute(const std::string& line) {
  if (line == "DEV:CONT REM") {
    remote_ = true;
    return {};
  }
  if (line == "DEV:CONT?") return remote_ ? "Remote: Interface commands\r\n" : "Local: Front panel\r\n";
  if (line == "POS:LIM:HIGH?") return Number(rangeUnits_);
  if (line == "POS:LIM:LOW?") return Number(0.0);
  if (line == "POS?") return Number(axis_.PositionMm() * unitsPerMm_);
  if (line.rfind("POS ", 0) == 0) {
    const auto target = ParseNumber(std::string_view(line).substr(4));
    if (target && remote_ && !stalled_) {
      // A target outside 0 to rangeUnits_ is clamped, not refused, and a target that does not
      // parse is ignored; neither case sends an answer.
      const double clamped = std::clamp(*target, 0.0, rangeUnits_);
      axis_.PlaceAtMm(clamped / unitsPerMm_);
    }
    return {};
  }
  // Unknown lines get an empty answer.
  return {};
}

}  // namespace station::serial
