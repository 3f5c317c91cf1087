/*
 * Checks the plain TMotor simulation against a fake clock that advances only when slept on. A move
 * keeps the motor busy for distance over velocity plus the command delay, and a waited move
 * returns once that time has passed.
 */
#include <gtest/gtest.h>

#include "fake_clock.h"
#include "scanner/motion/motor.h"

namespace scanner {
namespace {

using testing_support::FakeClock;

TEST(SimulatedMotor, BusyForTravelTimePlusCommandDelay) {
  struct Case {
    const char* name;
    float velocity;
    std::int32_t delayMs;
    float distance;
    std::uint32_t busyMs;  // 0: never busy
  };
  // 30 mm at 15 mm/s is 2000 ms, and the 200 ms delay makes 2200. 1 mm at 3 mm/s is 333.3 ms, kept
  // as 333.
  const Case cases[] = {
      {"15 mm/s, 200 ms delay, 30 mm", 15.0F, 200, 30.0F, 2200},
      {"backwards is as long", 15.0F, 200, -30.0F, 2200},
      {"velocity 0 is never busy", 0.0F, 200, 30.0F, 0},
      {"rounds to the millisecond", 3.0F, 0, 1.0F, 333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    MotionContext context(clock);
    TMotor motor(context, TAxis::aX, c.delayMs, 0, 0, 0, 0, c.velocity, 0, 0, 0, 0);
    motor.Move(c.distance, TMotorRefers::mrRelative, false);
    if (c.busyMs == 0) {
      EXPECT_FALSE(motor.Busy());
      continue;
    }
    // One millisecond before the end the motor must still be busy, and the next millisecond must
    // free it.
    clock.SleepMs(static_cast<std::int32_t>(c.busyMs) - 1);
    EXPECT_TRUE(motor.Busy());
    clock.SleepMs(1);
    EXPECT_FALSE(motor.Busy());
  }
}

TEST(SimulatedMotor, WaitReturnsWhenTheTravelIsOverAndPositionsAreRelative) {
  FakeClock clock;
  MotionContext context(clock);
  TMotor motor(context, TAxis::aY, 100, 400, 400, 300, 0.02F, 80, 80, 0x8000, 0, 0);
  EXPECT_EQ(motor.MotorType, TMotorType::mtNone);
  EXPECT_EQ(motor.Direction, TDirection::eNegative);
  EXPECT_FALSE(motor.Initialized);
  EXPECT_FLOAT_EQ(motor.Velocity, 80.0F);
  EXPECT_TRUE(motor.Init(true));

  const std::uint32_t before = clock.nowMs;
  // A 40 mm travel at 80 mm/s is 500 ms, and the 100 ms command delay makes the 600 ms lower
  // bound.
  motor.Move(40.0F, TMotorRefers::mrAbsolute, true);
  EXPECT_GE(clock.nowMs - before, 600u);
  EXPECT_FALSE(motor.Busy());
  EXPECT_EQ(motor.LastFault(), MotionFault::None);

  motor.SetVelocity(1000.0F);  // the simulation takes any velocity
  EXPECT_FLOAT_EQ(motor.Velocity, 1000.0F);
  motor.SetHome();
  EXPECT_FLOAT_EQ(motor.Position(TMotorRefers::mrHome), 0.0F);
  EXPECT_FLOAT_EQ(motor.Position(TMotorRefers::mrRelative), 0.0F);
}

}  // namespace
}  // namespace scanner
