/*
 * Checks how a line's timing places records along it: where the stage stands a given time after
 * the start, moving in a trapezoid of speed, or a triangle on short moves, that begins only after
 * a lag; how many records at a fixed period cover the move; and which record lies nearest each
 * place. It also checks that the lag is recovered by comparing a forward run with a backward run
 * over a plate with a step and a slope. Every case builds its motion with Line, so the numbers in
 * its comment hold throughout.
 */
#include "scanner/time_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace scanner {
namespace {

// 24 mm at 5 mm/s, 500 mm/s^2 (10 ms of ramp, 25 um each end), a record
// every 40 ms.
LineMotion Line(double lagS) {
  LineMotion motion;
  motion.lagS = lagS;
  motion.velocityMmPerS = 5;
  motion.accelerationMmPerS2 = 500;
  motion.travelMm = 24;
  motion.periodS = 0.04;
  return motion;
}

TEST(TimePlacementTest, TheStageRunsItsTrapezoidAfterTheLag) {
  const LineMotion motion = Line(0.1);
  struct Case {
    const char* name;
    double sinceStartS;
    double travelMm;
  };
  // The ramp takes 5/500 = 10 ms and covers 25 um, and the cruise covers 23.95 mm in 4.79 s, so
  // the move ends 4.81 s after the 0.1 s lag. 5 ms into a ramp the stage has gone 500 * 0.005^2 /
  // 2 = 6.25 um.
  const Case cases[] = {
      {"before the stage starts", 0.05, 0},
      {"at its start", 0.1, 0},
      {"half-way up the ramp", 0.105, 0.00625},
      {"at speed", 0.11 + 1.0, 0.025 + 5.0},
      {"braking, 5 ms before the end", 0.1 + 4.81 - 0.005, 24 - 0.00625},
      {"at rest at the end", 0.1 + 4.81 + 1, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(TravelAt(motion, c.sinceStartS), c.travelMm, 1e-9);
  }
  // Too short to reach the velocity: a triangle, at rest at its end.
  LineMotion shortLine = motion;
  shortLine.travelMm = 0.01;
  // Each half of 0.01 mm is reached in sqrt(0.01/500) ≈ 4.47 ms of acceleration, which is short of
  // 5 mm/s.
  EXPECT_NEAR(TravelAt(shortLine, 0.1 + 2 * std::sqrt(0.01 / 500)), 0.01, 1e-12);
  EXPECT_NEAR(TravelAt(shortLine, 0.1 + std::sqrt(0.01 / 500)), 0.005, 1e-12);
}

TEST(TimePlacementTest, TheRecordsCoverTheLineAndEachPlaceTakesTheNearest) {
  const LineMotion motion = Line(0.1);
  const std::int32_t records = RecordsToCover(motion);
  // (0.1 s + 4.81 s) / 40 ms, rounded up: the last record after the stop.
  EXPECT_EQ(records, 123);
  // The last record must see the stage at rest at the line's end.
  EXPECT_DOUBLE_EQ(RecordTravelMm(motion, records - 1), 24.0);
  const std::vector<double> places = {0.0, 0.1, 12.0, 24.0};
  const std::vector<std::int32_t> nearest = NearestRecords(motion, records, places);
  ASSERT_EQ(nearest.size(), places.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(places[i]);
    const double at = RecordTravelMm(motion, nearest[i]);
    for (std::int32_t k = 0; k < records; ++k) {
      EXPECT_LE(std::abs(at - places[i]), std::abs(RecordTravelMm(motion, k) - places[i]) + 1e-12);
    }
  }
  // With no records, every place gets -1.
  EXPECT_EQ(NearestRecords(motion, 0, places), std::vector<std::int32_t>(places.size(), -1));
}

// A plate with a 0.15 mm step from 10 to 13 mm and a slope of 0.05 from
// 16 to 20 mm.
double Height(double xMm) {
  double h = 0.1;
  if (xMm >= 10 && xMm <= 13) h += 0.15;
  if (xMm >= 16 && xMm <= 20) h += 0.05 * (xMm - 16);
  return h;
}

std::vector<double> HeightsOfRun(const LineMotion& motion, bool backwards, std::int32_t records) {
  std::vector<double> heights;
  for (std::int32_t k = 0; k < records; ++k) {
    const double travel = RecordTravelMm(motion, k);
    // A backward run crosses the plate from the far end, so its travel is mirrored.
    heights.push_back(Height(backwards ? motion.travelMm - travel : travel));
  }
  return heights;
}

TEST(TimePlacementTest, TheLagIsWhereTheRunsForwardsAndBackAgree) {
  for (const double lagS : {0.0, 0.03, 0.155, 0.4}) {
    SCOPED_TRACE(lagS);
    const LineMotion truth = Line(lagS);
    // Line(1.0) has the largest lag tried, so its record count covers every lag's full move.
    const std::int32_t records = RecordsToCover(Line(1.0));
    std::vector<double> backward = HeightsOfRun(truth, true, records);
    // The lag must still be found, within 5 ms, one eighth of the period.
    backward[20] = std::numeric_limits<double>::quiet_NaN();  // a bad record
    const std::optional<double> found = LagOfLines(truth, HeightsOfRun(truth, false, records), backward, 1.0, 0.005);
    ASSERT_TRUE(found.has_value());
    EXPECT_NEAR(*found, lagS, truth.periodS / 8);
  }
}

TEST(TimePlacementTest, AFlatLineGivesNoLag) {
  const LineMotion motion = Line(0.1);
  // A plate without features gives runs that agree at every lag, so no lag can be chosen; empty
  // runs give none either.
  const std::vector<double> flat(120, 0.1);
  EXPECT_EQ(LagOfLines(motion, flat, flat, 1.0, 0.005), std::nullopt);
  EXPECT_EQ(LagOfLines(motion, {}, {}, 1.0, 0.005), std::nullopt);
}

}  // namespace
}  // namespace scanner
