// One axis of the stage: a carriage that moves in station time with a
// trapezoidal velocity profile, between two limit switches, with a home
// switch and an incremental encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "station/sim_clock.h"

namespace station {

struct AxisSettings {
  double minMm = -10.0;                  // low limit switch
  double maxMm = 210.0;                  // high limit switch
  double homeMm = 0.0;                   // the home switch is made at and below this position
  double maxVelocityMmPerS = 100.0;
  double accelerationMmPerS2 = 500.0;    // also the deceleration
  double pulsesPerMm = 1000.0;           // encoder resolution
  double startMm = 0.0;                  // where the carriage stands when the station starts
  // A commanded move begins this long after the command (a drive's
  // reaction time); the carriage goes on as it was meanwhile.
  int64_t startDelayUs = 0;
};

class StageAxis {
 public:
  // std::invalid_argument for settings no axis can have (limits reversed, a
  // start outside them, a velocity, acceleration or resolution not above 0).
  // The clock must outlive the axis.
  StageAxis(SimClock& clock, AxisSettings settings);

  const AxisSettings& Settings() const { return settings_; }

  // Starts a move from wherever the carriage is now (mid-move too: the new
  // move starts from rest at the present position, so a controller that
  // retargets a moving axis sees it pause for an instant). velocity is
  // capped at the axis's maximum. A target beyond a limit switch makes the
  // carriage run to that switch and stop there; the result is false then.
  // std::invalid_argument for a velocity not above 0 or a target that is
  // not finite.
  bool MoveTo(double targetMm, double velocityMmPerS);
  // Stops at once where the carriage is (an abort, not a ramp down).
  void Stop();
  // Puts the carriage at a position instantly, without travel: for tests
  // and set-up. The encoder follows the position; no pulses are counted as
  // travel for the jump. Clamped to the limits.
  void PlaceAtMm(double positionMm);

  // Position now / at any station time since the axis was made. Times
  // before the oldest remembered move read that move's start position.
  double PositionMm() const;
  double PositionAtUs(int64_t timeUs) const;
  bool IsMoving() const;
  // When the current (or last) move ends.
  int64_t ArrivalUs() const;

  bool AtLowLimit() const;
  bool AtHighLimit() const;
  bool HomeSwitch() const;

  // round(position * pulsesPerMm), signed; a controller reporting it in 16
  // bits shows it modulo 65536.
  int64_t EncoderCounts() const;
  int64_t EncoderCountsAtUs(int64_t timeUs) const;
  // Encoder pulses travelled between two times, in either direction (a
  // trigger divider counts edges, not the signed count): the sum over the
  // moves in between of how far each changed the count.
  int64_t TravelCountsBetween(int64_t fromUs, int64_t toUs) const;
  // Start of the first move that begins at or after timeUs and goes
  // somewhere; nothing when none has started yet.
  std::optional<int64_t> FirstMoveStartFrom(int64_t timeUs) const;

  // How many moves the axis remembers for looking back in time.
  static constexpr std::size_t kRememberedMoves = 256;

 private:
  // One motion from rest to rest, or a stand-still (from == to). It lasts
  // until the next segment starts.
  struct Segment {
    int64_t startUs = 0;
    double fromMm = 0.0;
    double toMm = 0.0;
    double peakVelocityMmPerS = 0.0;
    double rampUs = 0.0;      // acceleration phase, and the same for braking
    double durationUs = 0.0;  // whole move
  };

  void Begin(Segment segment);
  // Forgets a move that was commanded but has not begun by nowUs.
  void DropPending(int64_t nowUs);
  const Segment& SegmentAt(int64_t timeUs) const;
  std::size_t SegmentIndexAt(int64_t timeUs) const;
  double PositionIn(const Segment& segment, int64_t timeUs) const;
  int64_t Counts(double positionMm) const;

  SimClock& clock_;
  AxisSettings settings_;
  std::deque<Segment> segments_;  // never empty, oldest first
};

}  // namespace station
