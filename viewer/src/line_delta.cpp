#include "viewer/line_delta.h"

#include <cmath>
#include <cstdint>

#include "viewer/value_format.h"

namespace viewer {

namespace {
constexpr int kDeltaWidth = 6;
constexpr int kWideAngleWidth = 7;
constexpr double kWideAngleDeg = 100;
// Angles are stored in single precision: a difference meant as a whole
// number of seconds may come out a hair below it, and truncation would then
// drop a whole second.
constexpr double kSecondsSlack = 1e-6;
constexpr double kHalfTurnDeg = 180;
constexpr double kQuarterTurnDeg = 90;

// A line has no head: 179.999° and 0.001° are the same direction barely
// tilted, so the difference an engineer reads is the smaller angle between
// the two, never one near a half turn.
double AngleBetweenLines(double differenceDeg) {
  double reduced = std::fmod(differenceDeg, kHalfTurnDeg);
  if (reduced > kQuarterTurnDeg) reduced -= kHalfTurnDeg;
  if (reduced <= -kQuarterTurnDeg) reduced += kHalfTurnDeg;
  return reduced;
}
}  // namespace

double LineDelta(double toAngleDeg, double toSlope, double fromAngleDeg, double fromSlope, LineDeltaKind kind) {
  return kind == LineDeltaKind::Angle ? AngleBetweenLines(toAngleDeg - fromAngleDeg) : toSlope - fromSlope;
}

double LineDelta(const TProfileLineObject& to, const TProfileLineObject& from, LineDeltaKind kind) {
  return LineDelta(to.Angle, to.Slope, from.Angle, from.Slope, kind);
}

std::string LineDeltaText(double delta, LineDeltaKind kind, bool sexagesimal) {
  if (kind == LineDeltaKind::Slope) return FormatPlain(kDeltaWidth, delta);
  if (sexagesimal) return SexagesimalText(delta);
  return FormatPlain(std::fabs(delta) > kWideAngleDeg ? kWideAngleWidth : kDeltaWidth, delta);
}

std::string SexagesimalText(double degrees) {
  if (!std::isfinite(degrees)) return FormatPlain(kDeltaWidth, degrees);
  const auto seconds = static_cast<std::int64_t>(std::floor(std::fabs(degrees) * 3600.0 + kSecondsSlack));
  const std::string sign = degrees < 0 && seconds > 0 ? "-" : "";
  return sign + std::to_string(seconds / 3600) + "°" + std::to_string(seconds % 3600 / 60) + "'" +
         std::to_string(seconds % 60) + "\"";
}

std::string LineDeltaCorner(LineDeltaKind kind) { return kind == LineDeltaKind::Angle ? "°" : ""; }

}  // namespace viewer
