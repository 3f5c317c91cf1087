#include "station/serial/faulhaber_controller.h"

#include <cmath>
#include <cstdio>

#include "station/serial/command_numbers.h"

namespace station::serial {

// Simulates a single-axis drive driven by text commands. SP, LA and LR only set the velocity and
// target, and M starts the move. Positions are read back in counts, and speed in rpm, derived from
// where the axis will be 1 ms ahead. A zero scale is replaced by 1 so that the divisions stay
// finite.
FaulhaberController::FaulhaberController(StageAxis& axis, SimClock& clock, double countsPerMm)
    : axis_(axis),
      clock_(clock), countsPerMm_(countsPerMm == 0.0 ? 1.0 : countsPerMm) {}

std::string FaulhaberController::Receive(std::string_view bytes) {
  std::string reply;
  lines_.Feed(bytes, [&](const std::string& line) { reply += Execute(line); });
  return reply;
}

double FaulhaberController::SpeedRpm() const {
  if (stalledMove_) return 3000.0;  // the drive believes it turns
  const int64_t nowUs = clock_.NowUs();
  // Over the coming millisecond: a drive that was just stopped reads 0 at once.
  const double mmPerS = (axis_.PositionAtUs(nowUs + 1000) - axis_.PositionAtUs(nowUs)) * 1000.0;
  // Converts mm/s to counts/s, then to revolutions per second, then multiplies by 60 to get rpm.
  return mmPerS * countsPerMm_ / kCountsPerRevolution * 60.0;
}

std::string FaulhaberController::Execute(const std::string& line) {
  char text[40];
  if (line == "POS") {
    std::snprintf(text, sizeof text, "%ld\r\n", std::lround(axis_.PositionMm() * countsPerMm_));
    return text;
  }
  if (line == "GN") {
    std::snprintf(text, sizeof text, "%ld\r\n", std::lround(SpeedRpm()));
    return text;
  }
  if (line == "GMOTTYP") return "1\r\n";
  // SOR0 is accepted and gets no reply.
  if (line == "SOR0") return {};
  if (line == "M") {
    if (StallsNow()) {
      // A stall counts as a move only when the target is more than half a count away from the
      // current position.
      stalledMove_ = std::fabs(targetMm_ - axis_.PositionMm()) > 0.5 / countsPerMm_;
    } else {
      axis_.MoveTo(targetMm_, velocityMmPerS_);
    }
    return {};
  }
  const std::string_view view(line);
  if (view.size() > 2) {
    const auto value = ParseNumber(view.substr(2));
    // SP is in rpm and is converted to mm/s. SP0 falls through and, since no other prefix matches,
    // is answered with "?".
    if (value && view.rfind("SP", 0) == 0 && *value != 0.0) {
      velocityMmPerS_ = std::fabs(*value * kCountsPerRevolution / 60.0 / countsPerMm_);
      return {};
    }
    if (value && view.rfind("LA", 0) == 0) {
      // LA is an absolute position in counts, and LR at 746 is relative to the current position.
      targetMm_ = *value / countsPerMm_;
      return {};
    }
    if (value && view.rfind("LR", 0) == 0) {
      targetMm_ = axis_.PositionMm() + *value / countsPerMm_;
      return {};
    }
  }
  return "?\r\n";
}

}  // namespace station::serial
