// Where the stage was when each record of a Time-mode line was taken, and
// the lag that makes a line run forwards and backwards agree.
//
// The probe takes record k (from 0) k + 1 periods after its run started;
// the stage starts the line lagS later and runs a trapezoid: up to the
// line velocity at its acceleration, on at that velocity, and down to rest
// at the line's end (a triangle when the line is too short to reach the
// velocity). Records taken before the stage starts lie at the line's
// start, those after it stopped at its end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace scanner {

struct LineMotion {
  double lagS = 0;
  double velocityMmPerS = 0;
  double accelerationMmPerS2 = 0;
  double travelMm = 0;
  double periodS = 0;  // between two records
};

// How far along the line the stage is sinceProbeStartS after the probe
// started, mm from the line's start (0 .. travelMm).
double TravelAt(const LineMotion& motion, double sinceProbeStartS);
// Where record `record` (from 0) was taken, mm from the line's start.
double RecordTravelMm(const LineMotion& motion, std::int32_t record);
// The records the probe must take for the last one to come once the stage
// stands at the line's end.
std::int32_t RecordsToCover(const LineMotion& motion);
// For each place (mm from the line's start), the one of records
// 0 .. records - 1 taken nearest it; nothing but -1 without records.
std::vector<std::int32_t> NearestRecords(const LineMotion& motion, std::int32_t records,
                                         std::span<const double> placesMm);

// The lag (seconds, 0 .. maxLagS) at which the heights of a line run
// forwards and of the same line run backwards from its far end agree best
// (a record's height is NaN when it is bad; motion.lagS is not used).
// Nothing when the line shows no feature to match (its heights vary by
// less than minReliefMm where both runs measured it) or the runs overlap
// too little.
std::optional<double> LagOfLines(const LineMotion& motion, std::span<const double> forward,
                                 std::span<const double> backward, double maxLagS, double minReliefMm);

}  // namespace scanner
