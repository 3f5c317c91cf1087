/*
 * Simulates one motor axis as a timeline of motion segments in segments_. Each segment is a move
 * from one position to another, starting at a station time, with a trapezoidal or triangular
 * velocity profile from rest to rest. MoveTo, Stop and PlaceAtMm drop segments that have not begun
 * yet and then append a new one. Position, limit switches, encoder counts and travel are all found
 * by locating the segment active at a time and evaluating its profile. At most kRememberedMoves
 * segments are kept, so times before the oldest kept segment read that segment's start.
 */
#include "station/stage_axis.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace station {
namespace {

constexpr double kUsPerS = 1e6;

// Rejects NaN, infinities, zero and negatives.
bool Positive(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

StageAxis::StageAxis(SimClock& clock, AxisSettings settings) : clock_(clock), settings_(settings) {
  // Written as !(min < max) so that a NaN limit also fails.
  if (!(settings.minMm < settings.maxMm) || !std::isfinite(settings.minMm) || !std::isfinite(settings.maxMm)) {
    throw std::invalid_argument("an axis needs its low limit below its high limit");
  }
  if (!(settings.startMm >= settings.minMm && settings.startMm <= settings.maxMm)) {
    throw std::invalid_argument("an axis must start between its limits");
  }
  if (!Positive(settings.maxVelocityMmPerS) || !Positive(settings.accelerationMmPerS2) ||
      !Positive(settings.pulsesPerMm)) {
    throw std::invalid_argument("an axis needs a velocity, an acceleration and an encoder resolution above 0");
  }
  // The first segment is a standstill at startMm. DropPending keeps at least one segment, so
  // segments_ is not left empty by it and segments_.back() and SegmentAt have something to read.
  segments_.push_back(Segment{clock_.NowUs(), settings.startMm, settings.startMm, 0.0, 0.0, 0.0});
}

bool StageAxis::MoveTo(double targetMm, double velocityMmPerS) {
  if (!std::isfinite(targetMm)) throw std::invalid_argument("an axis target must be finite");
  if (!Positive(velocityMmPerS)) throw std::invalid_argument("an axis velocity must be above 0");
  // Reports whether the target was inside the limits; an outside target still moves, but only as
  // far as the nearest limit.
  const bool withinLimits = targetMm >= settings_.minMm && targetMm <= settings_.maxMm;
  const double toMm = std::clamp(targetMm, settings_.minMm, settings_.maxMm);
  const int64_t commandUs = clock_.NowUs();
  DropPending(commandUs);
  // The move begins startDelayUs after the command, and a negative delay counts as none. The
  // starting point is where the current segment will be at that moment, so a running move carries
  // on through the delay.
  const int64_t nowUs = commandUs + std::max<int64_t>(settings_.startDelayUs, 0);
  const double fromMm = PositionAtUs(nowUs);
  const double velocity = std::min(velocityMmPerS, settings_.maxVelocityMmPerS);
  const double accel = settings_.accelerationMmPerS2;
  const double distance = std::abs(toMm - fromMm);

  Segment segment{nowUs, fromMm, toMm, 0.0, 0.0, 0.0};
  if (distance > 0.0) {
    // Trapezoid when the axis reaches its velocity, triangle when the move
    // is too short for that.
    const double rampDistance = velocity * velocity / accel;  // both ramps together
    if (distance >= rampDistance) {
      segment.peakVelocityMmPerS = velocity;
      segment.rampUs = velocity / accel * kUsPerS;
      segment.durationUs = 2.0 * segment.rampUs + (distance - rampDistance) / velocity * kUsPerS;
    } else {
      segment.peakVelocityMmPerS = std::sqrt(distance * accel);
      segment.rampUs = segment.peakVelocityMmPerS / accel * kUsPerS;
      segment.durationUs = 2.0 * segment.rampUs;
    }
  }
  Begin(segment);
  return withinLimits;
}

// Halts at once where the axis is, with no deceleration.
void StageAxis::Stop() {
  const int64_t nowUs = clock_.NowUs();
  DropPending(nowUs);
  const double here = PositionAtUs(nowUs);
  Begin(Segment{nowUs, here, here, 0.0, 0.0, 0.0});
}

// Moves the carriage instantly, clamped to the limits, with no motion profile.
void StageAxis::PlaceAtMm(double positionMm) {
  if (!std::isfinite(positionMm)) throw std::invalid_argument("an axis position must be finite");
  const double at = std::clamp(positionMm, settings_.minMm, settings_.maxMm);
  DropPending(clock_.NowUs());
  Begin(Segment{clock_.NowUs(), at, at, 0.0, 0.0, 0.0});
}

double StageAxis::PositionMm() const { return PositionAtUs(clock_.NowUs()); }

double StageAxis::PositionAtUs(int64_t timeUs) const { return PositionIn(SegmentAt(timeUs), timeUs); }

bool StageAxis::IsMoving() const { return clock_.NowUs() < ArrivalUs(); }

// Rounded up so that IsMoving stays true until the final position is reached.
int64_t StageAxis::ArrivalUs() const {
  const Segment& last = segments_.back();
  return last.startUs + static_cast<int64_t>(std::ceil(last.durationUs));
}

bool StageAxis::AtLowLimit() const { return PositionMm() <= settings_.minMm; }
bool StageAxis::AtHighLimit() const { return PositionMm() >= settings_.maxMm; }
// The home switch reads as closed anywhere at or below homeMm, not just at it.
bool StageAxis::HomeSwitch() const { return PositionMm() <= settings_.homeMm; }

int64_t StageAxis::EncoderCounts() const { return Counts(PositionMm()); }

int64_t StageAxis::EncoderCountsAtUs(int64_t timeUs) const { return Counts(PositionAtUs(timeUs)); }

// Sums the count change of each segment separately, so motion back and forth is counted both ways.
// At 1000 pulses/mm, a move from 0 to 1 mm and back gives 2000, whereas the end counts minus the
// start counts would give 0.
int64_t StageAxis::TravelCountsBetween(int64_t fromUs, int64_t toUs) const {
  if (toUs <= fromUs) return 0;
  int64_t travel = 0;
  // Each segment is monotonic, so its travel is the change of the count
  // between its ends (clipped to the interval).
  for (std::size_t i = SegmentIndexAt(fromUs); i < segments_.size(); ++i) {
    const Segment& segment = segments_[i];
    if (segment.startUs >= toUs) break;
    const int64_t beginUs = std::max(fromUs, segment.startUs);
    int64_t endUs = toUs;
    if (i + 1 < segments_.size()) endUs = std::min(endUs, segments_[i + 1].startUs);
    // Skips a segment whose span inside the interval is empty.
    if (endUs <= beginUs) continue;
    travel += std::abs(Counts(PositionIn(segment, endUs)) - Counts(PositionIn(segment, beginUs)));
  }
  return travel;
}

// Standstills from Stop or PlaceAtMm have a duration of 0 and are skipped; only a segment that
// actually moves counts.
std::optional<int64_t> StageAxis::FirstMoveStartFrom(int64_t timeUs) const {
  for (const Segment& segment : segments_) {
    if (segment.startUs >= timeUs && segment.durationUs > 0.0) return segment.startUs;
  }
  return std::nullopt;
}

// Removes only segments scheduled to start after nowUs, which are delayed starts not yet reached,
// and always keeps at least one.
void StageAxis::DropPending(int64_t nowUs) {
  while (segments_.size() > 1 && segments_.back().startUs > nowUs) segments_.pop_back();
}

void StageAxis::Begin(Segment segment) {
  segments_.push_back(segment);
  while (segments_.size() > kRememberedMoves) segments_.pop_front();
}

// Binary search over startUs, which is ordered because pending segments are dropped before a
// segment starting at the same time or later is appended. With starts 0, 100 and 250, time 120
// gives index 1, and time -5 gives 0.
std::size_t StageAxis::SegmentIndexAt(int64_t timeUs) const {
  // The last segment that has started by then; the oldest for earlier times.
  const auto after = std::upper_bound(segments_.begin(), segments_.end(), timeUs,
                                      [](int64_t t, const Segment& s) { return t < s.startUs; });
  if (after == segments_.begin()) return 0;
  return static_cast<std::size_t>(after - segments_.begin()) - 1;
}

const StageAxis::Segment& StageAxis::SegmentAt(int64_t timeUs) const { return segments_[SegmentIndexAt(timeUs)]; }

// The profile has three phases: ½at² while accelerating, the peak velocity while cruising, and the
// mirror of the ramp counted back from the end. For a triangle the cruise phase has zero length,
// and the clamp absorbs rounding at the phase borders.
double StageAxis::PositionIn(const Segment& segment, int64_t timeUs) const {
  const double tUs = static_cast<double>(timeUs - segment.startUs);
  if (tUs <= 0.0 || segment.durationUs <= 0.0) return segment.fromMm;
  if (tUs >= segment.durationUs) return segment.toMm;
  const double direction = segment.toMm >= segment.fromMm ? 1.0 : -1.0;
  const double accel = settings_.accelerationMmPerS2;
  const double distance = std::abs(segment.toMm - segment.fromMm);
  double covered = 0.0;
  if (tUs < segment.rampUs) {
    const double t = tUs / kUsPerS;
    covered = 0.5 * accel * t * t;
  } else if (tUs <= segment.durationUs - segment.rampUs) {
    const double ramp = segment.rampUs / kUsPerS;
    covered = 0.5 * accel * ramp * ramp + segment.peakVelocityMmPerS * (tUs - segment.rampUs) / kUsPerS;
  } else {
    const double left = (segment.durationUs - tUs) / kUsPerS;
    covered = distance - 0.5 * accel * left * left;
  }
  return segment.fromMm + direction * std::clamp(covered, 0.0, distance);
}

// llround rounds halves away from zero: 0.0015 mm at 1000 pulses/mm gives 1.5 and then 2, and
// -0.0015 gives -2.
int64_t StageAxis::Counts(double positionMm) const { return std::llround(positionMm * settings_.pulsesPerMm); }

}  // namespace station
