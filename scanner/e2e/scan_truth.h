// The truth a scan of the virtual station must give back: where each grid
// point of a job was measured in the world, what the part's height is
// there, and the comparison of a measured job with it.
//
// Where a point was measured follows from how a run stores its records:
// line i lies at Y = StartY + YDirection * i * WidthY / (PointsY - 1);
// a line runs from its start towards XDirection (a snake path turns the
// direction after every line and starts each line where the last ended);
// the record with index a (from 0) of a line is stored in column
// PointsX - 1 - a when the line runs towards +X, in column a otherwise.
// Pulse mode takes record a at (a + 1) pulse periods from the line's start,
// to within a pulse and the stage's travel during one exposure. Time mode
// takes it at (a + 1) probe periods after the probe started, while the
// stage is still getting under way: its position is only known to within
// a window (see TimeWindowOf).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jobfile/job.h"
#include "station/part_model.h"

namespace e2e {

// What decides the geometry of a scan beyond the job itself.
struct ScanGeometry {
  double startXMm = 0;
  double lengthXMm = 0;
  double startYMm = 0;
  double widthYMm = 0;
  std::int32_t pointsX = 0;
  std::int32_t pointsY = 0;
  int xDirection = -1;  // of the first line
  int yDirection = -1;
  bool snake = false;
  bool pointByPoint = false;  // raw signals: the stage stands at each point
  // Pulse mode: records every pulsesPerPoint encoder pulses.
  std::optional<std::int32_t> pulsesPerPoint;
  double encoderPulsesPerMm = 0;
  // How far a time-mode record may lie behind its nominal place (towards
  // the line's start) and ahead of it, mm.
  double timeBehindMm = 0;
  double timeAheadMm = 0;
  // How far a pulse-mode record, or one taken with the stage standing at
  // the point, may lie from its place either way, mm.
  double pulseWindowMm = 0;
  // How far a line may lie from its place in Y either way, mm: the Y move
  // ends within an encoder step of its target.
  double yWindowMm = 0;
  // Time modes with the stage's motion known: every line's records are
  // placed on the first line's grid, from its start to its end in
  // PointsX - 1 steps, each within this far of its place either way, mm.
  std::optional<double> placedWindowMm;
};

// The region, grid and path of job; directions, mode and windows left to
// the caller.
ScanGeometry GeometryOfJob(const jobfile::TJob& job, int xDirection, int yDirection);

// The ranges a grid point was measured over.
struct PointPlace {
  double xLowMm = 0;
  double xHighMm = 0;
  double yMm = 0;
  double yWindowMm = 0;  // either way
};

PointPlace PlaceOf(const ScanGeometry& geometry, std::int32_t line, std::int32_t column);

// The pulse-mode window: the counter is read to within a pulse either way
// and the stage goes on moving while the record's exposure ends.
double PulseWindowMm(double velocityMmPerS, double encoderPulsesPerMm);

// The time-mode window. The probe starts its records at once; the stage
// starts after the move command crossed the serial line and the controller
// took it (latencyS, station time, which on an accelerated real clock
// includes the host's scheduling), and reaches the line velocity v only
// after v^2 / (2 a) of travel (a the axis acceleration): a record lies
// behind its nominal place by up to v * latencyS + v^2 / (2 a). Its
// exposure spans one period, up to half a point step either way.
struct TimeWindow {
  double behindMm = 0;
  double aheadMm = 0;
};
TimeWindow TimeWindowOf(double velocityMmPerS, double accelerationMmPerS2, double latencyS, double stepMm);

// The probe's noise over a place: sigma from the station's noise model
// with the job's lens span and power.
struct NoiseModel {
  double spanMm = 1.0;
  double power = 40.0;  // Power + FinePower / 64
  double SigmaAt(const station::PartModel& part, double xMm, double yMm) const;
};

// The part's heights over a place.
struct PlaceTruth {
  bool allHole = true;  // no surface anywhere in the place
  bool anyHole = false;
  double minMm = 0;
  double maxMm = 0;
  double sigmaMm = 0;  // the largest over the place
};

PlaceTruth TruthOver(const station::PartModel& part, const NoiseModel& noise, const PointPlace& place);

// A measured job against the truth.
struct Comparison {
  std::int64_t goodPoints = 0;          // measured (not bad)
  std::int64_t goodWithin = 0;          // of those, within 3 sigma of the truth's range
  std::int64_t measurablePoints = 0;    // surface all over the place
  std::int64_t measurableLost = 0;      // of those, stored bad
  std::int64_t holePoints = 0;          // no surface anywhere in the place
  std::int64_t inventedPoints = 0;      // of those, stored with a height
  double worstSigmas = 0;               // largest distance outside the range, in sigmas
  // The first few points that failed, said in full: heights over the hole
  // first, then heights beyond 3 sigma, then points lost.
  std::vector<std::string> firstFaults;

  double GoodWithinFraction() const {
    return goodPoints == 0 ? 0.0 : static_cast<double>(goodWithin) / static_cast<double>(goodPoints);
  }
};

Comparison CompareWithTruth(const jobfile::TJob& job, const ScanGeometry& geometry,
                            const station::PartModel& part, const NoiseModel& noise);

}  // namespace e2e
