// The C stage functions on the process-wide station: what an emulated
// controller in a library of its own sees of the world.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "station/stage_api.h"
#include "station/station.h"

namespace station {
namespace {

// Each test gets a fresh process-wide station on a stepped clock with boardBases cleared. TearDown
// discards it, so the next test starts anew.
class StageApi : public ::testing::Test {
 protected:
  void SetUp() override {
    StationConfig config;
    config.boardBases.clear();
    config.clockMode = ClockMode::Stepped;
    Station::ResetInstance(config);
  }
  void TearDown() override { Station::DiscardInstance(); }
  // Sleeping on the station clock is how these tests move stepped time.
  static void Advance(int64_t us) { StationClockSleepUs(us); }
};

TEST_F(StageApi, MovesTheWorldsAxesInStationTime) {
  World& world = Station::Instance().World();
  // Axis 1 is the world's Y axis and axis 2 its Z. A started move returns 1.
  ASSERT_EQ(StationStageMoveTo(1, 20.0, 40.0), 1);
  EXPECT_EQ(StationStageIsMoving(1), 1);
  EXPECT_EQ(StationStageIsMoving(0), 0);
  Advance(200000);
  const double midway = StationStagePositionMm(1);
  EXPECT_GT(midway, 0.0);
  EXPECT_LT(midway, 20.0);
  EXPECT_DOUBLE_EQ(midway, world.Y().PositionMm());
  // After a stop the position stays where it was, even a second later.
  StationStageStop(1);
  Advance(1000000);
  EXPECT_EQ(StationStageIsMoving(1), 0);
  EXPECT_DOUBLE_EQ(StationStagePositionMm(1), midway);

  StationStagePlaceMm(2, 5.0);
  EXPECT_DOUBLE_EQ(world.Z().PositionMm(), 5.0);
}

TEST_F(StageApi, LimitsAndRefusals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    int32_t axis;
    double targetMm, velocity;
    int32_t result;
    int32_t limitAfter;
  };
  // A target past travel returns 0, yet the axis still moves to the switch, read as 1 high and -1
  // low. A bad axis, zero velocity or a NaN target returns -1 and moves nothing.
  const Case cases[] = {
      {"past the high switch", 0, 500.0, 100.0, 0, 1},
      {"past the low switch", 0, -500.0, 100.0, 0, -1},
      {"within travel", 0, 50.0, 100.0, 1, 0},
      {"no such axis", 3, 10.0, 10.0, -1, 0},
      {"negative axis", -1, 10.0, 10.0, -1, 0},
      {"velocity zero", 0, 10.0, 0.0, -1, 0},
      {"target not a number", 0, nan, 10.0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StationStagePlaceMm(0, 0.0);
    EXPECT_EQ(StationStageMoveTo(c.axis, c.targetMm, c.velocity), c.result);
    // 20 s is enough for any of these moves to end before the switch is read.
    Advance(20000000);
    EXPECT_EQ(StationStageAtLimit(0), c.limitAfter);
  }
  // Queries on an unknown axis answer 0.
  EXPECT_EQ(StationStagePositionMm(7), 0.0);
  EXPECT_EQ(StationStageIsMoving(7), 0);
  EXPECT_EQ(StationStageAtLimit(7), 0);
}

}  // namespace
}  // namespace station
