// A stage axis moving in station time.
#include "station/stage_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace station {
namespace {

// The axis of these tests: 500 mm/s^2, at most 100 mm/s, 1000 pulses/mm.
AxisSettings TestAxis() {
  // Travel runs from -10 to 100 mm with home at 0. At 500 mm/s^2, a ramp to 100 mm/s takes 0.2 s
  // and covers 10 mm.
  AxisSettings axis;
  axis.minMm = -10.0;
  axis.maxMm = 100.0;
  axis.homeMm = 0.0;
  axis.maxVelocityMmPerS = 100.0;
  axis.accelerationMmPerS2 = 500.0;
  axis.pulsesPerMm = 1000.0;
  return axis;
}

// A request of 1000 mm/s is held at the axis's 100 mm/s, so at 0.35 s the axis stands at 25 mm, as
// in the cruising case. At 10 mm/s the ramp lasts 0.02 s and covers 0.1 mm, and the rest is
// cruising.
TEST(StageAxis, FollowsATrapezoidalOrTriangularProfile) {
  struct Case {
    const char* name;
    double fromMm;
    double toMm;
    double velocityMmPerS;
    int64_t atUs;
    double expectedMm;
  };
  // 0 -> 50 at 100 mm/s: 0.2 s and 10 mm of ramp each end, 0.3 s cruising.
  // 0 -> 5 at 100 mm/s never gets there: a triangle peaking at
  // sqrt(5 * 500) = 50 mm/s after 0.1 s.
  const Case cases[] = {
      {"ramping up", 0.0, 50.0, 100.0, 100000, 0.5 * 500.0 * 0.1 * 0.1},
      {"end of the ramp", 0.0, 50.0, 100.0, 200000, 10.0},
      {"cruising", 0.0, 50.0, 100.0, 350000, 10.0 + 100.0 * 0.15},
      {"braking", 0.0, 50.0, 100.0, 600000, 50.0 - 0.5 * 500.0 * 0.1 * 0.1},
      {"arrived", 0.0, 50.0, 100.0, 700000, 50.0},
      {"long after", 0.0, 50.0, 100.0, 5000000, 50.0},
      {"backwards, braking", 50.0, 0.0, 100.0, 600000, 0.5 * 500.0 * 0.1 * 0.1},
      {"short move at its peak", 0.0, 5.0, 100.0, 100000, 2.5},
      {"short move braking", 0.0, 5.0, 100.0, 150000, 5.0 - 0.5 * 500.0 * 0.05 * 0.05},
      {"velocity capped at the axis maximum", 0.0, 50.0, 1000.0, 350000, 25.0},
      {"slow move", 0.0, 50.0, 10.0, 1000000, 0.5 * 500.0 * 0.02 * 0.02 + 10.0 * (1.0 - 0.02)},
  };
  // Each case checks the predicted position for that instant before time moves, then the position
  // once the clock is there, then the encoder at 1000 counts per millimetre, rounded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimClock clock(ClockMode::Stepped);
    StageAxis axis(clock, TestAxis());
    axis.PlaceAtMm(c.fromMm);
    const int64_t startUs = clock.NowUs();
    EXPECT_TRUE(axis.MoveTo(c.toMm, c.velocityMmPerS));
    EXPECT_NEAR(axis.PositionAtUs(startUs + c.atUs), c.expectedMm, 1e-9);
    clock.AdvanceUs(c.atUs);
    EXPECT_NEAR(axis.PositionMm(), c.expectedMm, 1e-9);
    EXPECT_EQ(axis.EncoderCounts(), std::llround(c.expectedMm * 1000.0));
  }
}

TEST(StageAxis, IsBusyUntilItArrives) {
  SimClock clock(ClockMode::Stepped);
  StageAxis axis(clock, TestAxis());
  EXPECT_FALSE(axis.IsMoving());
  axis.MoveTo(50.0, 100.0);
  // 0.2 s up, 0.3 s at 100 mm/s and 0.2 s down give arrival at 0.7 s on a clock that starts at 0.
  EXPECT_EQ(axis.ArrivalUs(), 700000);
  // One microsecond before arrival the axis still moves; at arrival the position is exactly the
  // target.
  clock.AdvanceUs(699999);
  EXPECT_TRUE(axis.IsMoving());
  clock.AdvanceUs(1);
  EXPECT_FALSE(axis.IsMoving());
  EXPECT_EQ(axis.PositionMm(), 50.0);
}

TEST(StageAxis, StopsWhereItIsAndRetargetsFromThere) {
  SimClock clock(ClockMode::Stepped);
  StageAxis axis(clock, TestAxis());
  axis.MoveTo(50.0, 100.0);
  clock.AdvanceUs(350000);
  // Stopped while cruising at 25 mm, and the stop holds it there.
  axis.Stop();
  clock.AdvanceUs(1000000);
  EXPECT_NEAR(axis.PositionMm(), 25.0, 1e-9);
  EXPECT_FALSE(axis.IsMoving());
  // The earlier course stays readable after the stop.
  EXPECT_NEAR(axis.PositionAtUs(200000), 10.0, 1e-9);

  axis.MoveTo(20.0, 100.0);  // 5 mm back: a triangle of 0.2 s
  clock.AdvanceUs(100000);
  // Halfway through the triangle, 0.1 s in at its 50 mm/s peak, the axis has covered 2.5 mm.
  EXPECT_NEAR(axis.PositionMm(), 22.5, 1e-9);
}

TEST(StageAxis, LimitsHomeSwitchAndEncoder) {
  SimClock clock(ClockMode::Stepped);
  StageAxis axis(clock, TestAxis());
  EXPECT_TRUE(axis.HomeSwitch());
  // A target past the limit is refused with false, yet the axis runs to the limit and stops there.
  EXPECT_FALSE(axis.MoveTo(300.0, 100.0)) << "beyond the high limit";
  clock.AdvanceUs(3000000);
  EXPECT_EQ(axis.PositionMm(), 100.0);
  EXPECT_TRUE(axis.AtHighLimit());
  EXPECT_FALSE(axis.HomeSwitch());
  EXPECT_FALSE(axis.MoveTo(-50.0, 100.0));
  clock.AdvanceUs(3000000);
  EXPECT_TRUE(axis.AtLowLimit());
  // The home switch reads on at 0 and at the low limit, and off at the high one.
  EXPECT_TRUE(axis.HomeSwitch());
  EXPECT_EQ(axis.EncoderCounts(), -10000);
  // -10000 counts read as a 16-bit value give 65536 - 10000.
  EXPECT_EQ(static_cast<uint16_t>(axis.EncoderCounts()), 55536) << "reported modulo 65536";

  // Zero velocity, a NaN target and a minimum above the maximum all throw.
  EXPECT_THROW(axis.MoveTo(1.0, 0.0), std::invalid_argument);
  EXPECT_THROW(axis.MoveTo(std::nan(""), 10.0), std::invalid_argument);
  AxisSettings reversed = TestAxis();
  reversed.minMm = 200.0;
  EXPECT_THROW(StageAxis(clock, reversed), std::invalid_argument);
}

// A trigger divider counts encoder edges in either direction; a jump made
// with PlaceAtMm is no travel.
TEST(StageAxis, CountsTravelInEitherDirection) {
  SimClock clock(ClockMode::Stepped);
  StageAxis axis(clock, TestAxis());
  const int64_t startUs = clock.NowUs();
  axis.MoveTo(10.0, 50.0);
  clock.AdvanceUs(axis.ArrivalUs() - clock.NowUs());
  const int64_t turnUs = clock.NowUs();
  axis.MoveTo(4.0, 50.0);
  clock.AdvanceUs(axis.ArrivalUs() - clock.NowUs());
  axis.PlaceAtMm(30.0);
  clock.AdvanceUs(10);
  // 10 mm out and 6 mm back add up to 16000 counts, although the axis ends only 4 mm from the
  // start. The 26 mm jump to 30 adds none, while the encoder does follow it.
  EXPECT_EQ(axis.TravelCountsBetween(startUs, turnUs), 10000);
  EXPECT_EQ(axis.TravelCountsBetween(startUs, clock.NowUs()), 16000);
  EXPECT_EQ(axis.TravelCountsBetween(turnUs, clock.NowUs()), 6000);
  EXPECT_EQ(axis.EncoderCounts(), 30000);
  // FirstMoveStartFrom gives the start of the first move at or after a time: here the return leg,
  // and after the jump nothing.
  EXPECT_EQ(axis.FirstMoveStartFrom(startUs + 1), turnUs);
  EXPECT_FALSE(axis.FirstMoveStartFrom(clock.NowUs()).has_value()) << "a jump is no move";
}

TEST(StageAxis, ADriveThatReactsLateStartsItsMoveThatMuchLater) {
  SimClock clock(ClockMode::Stepped);
  AxisSettings settings = TestAxis();
  // The drive reacts 30 ms after each command.
  settings.startDelayUs = 30000;
  StageAxis axis(clock, settings);
  const int64_t commandUs = clock.NowUs();
  axis.MoveTo(50.0, 100.0);
  EXPECT_TRUE(axis.IsMoving()) << "a commanded move counts as under way";
  EXPECT_EQ(axis.FirstMoveStartFrom(commandUs), commandUs + 30000);
  clock.AdvanceUs(29999);
  // Still at 0 one microsecond before the delay ends; 0.1 s after the delay, the ramp has covered
  // 2.5 mm.
  EXPECT_DOUBLE_EQ(axis.PositionMm(), 0.0);
  clock.AdvanceUs(1 + 100000);
  EXPECT_NEAR(axis.PositionMm(), 0.5 * 500.0 * 0.1 * 0.1, 1e-6);
  // Arrival moves by the delay too: 30 ms plus the usual 0.7 s.
  EXPECT_EQ(axis.ArrivalUs(), commandUs + 30000 + 700000);

  // A stop while a move waits to begin cancels it.
  clock.AdvanceUs(1000000);
  axis.MoveTo(0.0, 100.0);
  clock.AdvanceUs(10000);
  // Stopped 10 ms after the command, inside its 30 ms delay, so the move never starts and the axis
  // stays at 50.
  axis.Stop();
  clock.AdvanceUs(100000);
  EXPECT_DOUBLE_EQ(axis.PositionMm(), 50.0);
  EXPECT_FALSE(axis.IsMoving());
}

}  // namespace
}  // namespace station
