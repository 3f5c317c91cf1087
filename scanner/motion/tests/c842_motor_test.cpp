// The C-842 axis driver, through TMotor only, on the emulated card that
// moves the virtual station's world: the moves every driver family must
// make, and the card's faults ending in a reported failure in bounded time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "pi_rig.h"

namespace scanner {
namespace {

using testing_support::PiRig;

class C842Driver : public ::testing::Test {
 protected:
  // Each test builds its own rig with the carriage at a chosen world position and homes it as the
  // PI table does. A fault after homing stops the test.
  void Home(double startWorldMm) {
    rig_ = std::make_unique<PiRig>(startWorldMm);
    ASSERT_TRUE(rig_->HomeLikeTheTable());
    ASSERT_EQ(Motor().LastFault(), MotionFault::None) << Motor().FaultText();
  }
  TMotor& Motor() { return *rig_->motor; }
  std::unique_ptr<PiRig> rig_;
};

TEST_F(C842Driver, HomesThenReachesAbsoluteHomeAndRelativeTargets) {
  Home(30.0);
  // After homing the carriage rests at the card's zero, where the driver's absolute position is 0.
  EXPECT_NEAR(PiRig::WorldXMm(), PiRig::CardZeroWorldMm(), 0.0001);
  EXPECT_NEAR(Motor().Position(TMotorRefers::mrAbsolute), 0.0, 0.0001);
  EXPECT_TRUE(Motor().Initialized);
  EXPECT_FLOAT_EQ(Motor().Velocity, Motor().WorkVelocity);

  struct Step {
    const char* name;
    float x;
    TMotorRefers refers;
    bool setHomeFirst;
    bool wait;
    double expectedMm;
  };
  // Expected positions chain from step to step: 12.5, plus 4 gives 16.5, minus 10.25 gives 6.25,
  // and a new home at 6.25 plus 3 gives 9.25.
  const Step steps[] = {
      {"absolute", 12.5F, TMotorRefers::mrAbsolute, false, true, 12.5},
      {"relative forward", 4.0F, TMotorRefers::mrRelative, false, true, 16.5},
      {"relative back", -10.25F, TMotorRefers::mrRelative, false, true, 6.25},
      {"from a new home", 3.0F, TMotorRefers::mrHome, true, true, 9.25},
      {"unwaited: the card waits anyway", 150.0F, TMotorRefers::mrAbsolute, false, false, 150.0},
      {"absolute back to zero", 0.0F, TMotorRefers::mrAbsolute, false, true, 0.0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.setHomeFirst) Motor().SetHome();
    Motor().Move(step.x, step.refers, step.wait);
    EXPECT_EQ(Motor().LastFault(), MotionFault::None) << Motor().FaultText();
    EXPECT_FALSE(Motor().Busy());
    EXPECT_NEAR(PiRig::WorldXMm(), PiRig::WorldMm(step.expectedMm), 0.0001);
    EXPECT_NEAR(Motor().Position(TMotorRefers::mrAbsolute), step.expectedMm, 0.0001);
  }
}

TEST_F(C842Driver, ReportsBusyWhileMovingAndStopsOnRequest) {
  Home(0.0);
  // A move the table starts without waiting: only the card's own command.
  rig_->card->Exec({"1MA600000"});
  EXPECT_TRUE(Motor().Busy());
  rig_->clock.SleepMs(1000);
  EXPECT_TRUE(Motor().Busy());
  Motor().Stop();
  EXPECT_FALSE(Motor().Busy());
  const double stoppedAt = PiRig::WorldXMm();
  // The stop must land strictly between the start and the target, and the driver's reading must
  // match the world position.
  EXPECT_GT(stoppedAt, PiRig::WorldMm(1.0));
  EXPECT_LT(stoppedAt, PiRig::WorldMm(59.0));
  EXPECT_NEAR(PiRig::WorldMm(static_cast<double>(Motor().Position(TMotorRefers::mrAbsolute))), stoppedAt,
              0.0001);
  EXPECT_TRUE(Motor().Wait());
}

TEST_F(C842Driver, TravelTimeFollowsTheVelocitySet) {
  Home(0.0);
  struct Case {
    float velocity;
    double minMs, maxMs;  // 40 mm at that pace, plus ramps, polls and settling
  };
  // At 40 mm/s the 40 mm leg takes 1000 ms plus overhead, and 20 mm/s doubles that. At 60 mm/s it
  // needs about 667 ms, and 200 keeps 60, so it gets the same window.
  const Case cases[] = {{40.0F, 1000, 1400}, {20.0F, 2000, 2400}, {60.0F, 660, 1100}, {200.0F, 660, 1100}};
  float target = 40.0F;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.velocity);
    Motor().SetVelocity(c.velocity);  // 200 is out of range: 60 stays
    const std::int64_t start = PiRig::NowMs();
    Motor().Move(target, TMotorRefers::mrAbsolute, true);
    const double spentMs = static_cast<double>(PiRig::NowMs() - start);
    EXPECT_EQ(Motor().LastFault(), MotionFault::None) << Motor().FaultText();
    EXPECT_GE(spentMs, c.minMs);
    EXPECT_LE(spentMs, c.maxMs);
    // Alternating between 40 and 0 makes every case travel the same 40 mm.
    target = target > 0.0F ? 0.0F : 40.0F;
  }
}

// Faults end in a reported failure within a bounded time on the station
// clock, never in a hang or in a position that was not reached.
TEST_F(C842Driver, FaultsEndInTheirFailureWithinTheTimeOut) {
  struct FaultCase {
    const char* name;
    std::function<void(PiRig&)> inject;
    float targetMm;
    MotionFault expected;
    double expectedMm;  // driver position the carriage ends at
    std::int64_t maxMs;
  };
  // A stall holds the carriage at 0 until the move times out, and drift reaches 20 but never
  // settles. The limit trip stops it at 10, and a target of 250 ends at the 210 mm world end,
  // given in driver coordinates. A mute card leaves it at 0.
  const FaultCase cases[] = {
      {"stalled axis", [](PiRig& r) { r.controls.SetFault(C842SimStall, true); }, 20.0F,
       MotionFault::MoveTimeout, 0.0, 6000},
      {"axis never settles", [](PiRig& r) { r.controls.SetFault(C842SimDrift, true); }, 20.0F,
       MotionFault::TargetNotReached, 20.0, 3000},
      {"limit switch hit on the way", [](PiRig& r) { r.controls.SetFault(C842SimLimitTrip, true); }, 20.0F,
       MotionFault::TargetNotReached, 10.0, 3000},
      {"end of travel in the way", [](PiRig&) {}, 250.0F, MotionFault::TargetNotReached,
       210.0 - PiRig::CardZeroWorldMm(), 8000},
      {"card no longer answers", [](PiRig& r) { r.controls.SetFault(C842SimMute, true); }, 20.0F,
       MotionFault::TargetNotReached, 0.0, 3000},
      {"no fault", [](PiRig&) {}, 20.0F, MotionFault::None, 20.0, 3000},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Home(0.0);
    c.inject(*rig_);
    const std::int64_t start = PiRig::NowMs();
    Motor().Move(c.targetMm, TMotorRefers::mrAbsolute, true);
    const std::int64_t spentMs = PiRig::NowMs() - start;
    EXPECT_EQ(Motor().LastFault(), c.expected) << Motor().FaultText();
    // A fault always comes with text, and a clean move with none.
    EXPECT_EQ(Motor().FaultText().empty(), c.expected == MotionFault::None);
    EXPECT_LT(spentMs, c.maxMs) << "took too long to give up";
    EXPECT_NEAR(PiRig::WorldXMm(), PiRig::WorldMm(c.expectedMm), 0.0001);
    // A stalled card must still let the table stop the axis.
    Motor().Stop();
    EXPECT_FALSE(Motor().Busy());
  }
}

TEST_F(C842Driver, CardRefusesCommandsItCannotRead) {
  Home(0.0);
  struct Case {
    const char* command;
    std::int32_t result;
    const char* reply;
  };
  // Each malformed command returns -1 with "?" as its reply. Only the last one is accepted, with
  // result 0 and an empty reply.
  const Case cases[] = {
      {"1MA", -1, "?"},        {"3MA5000", -1, "?"},  {"1MA12x", -1, "?"},  {"1XY5", -1, "?"},
      {"", -1, "?"},           {"1MA-", -1, "?"},     {"1SV0", -1, "?"},     {"1MA99999999999", -1, "?"},
      {"1MA50000", 0, ""},  // the one that moves: 5 mm
  };
  TReport longReply{};
  // A command of over 200 characters is refused as a whole, like the malformed ones.
  const std::string tooLong = "1MA" + std::string(200, '0') + "1";
  EXPECT_EQ(rig_->card->Translate(tooLong, longReply), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TReport reply{};
    EXPECT_EQ(rig_->card->Translate(c.command, reply), c.result);
    EXPECT_STREQ(reply.data(), c.reply);
  }
  // Only the accepted command moved the carriage, and WaitStop on axis 1 lets it arrive at 5 mm.
  EXPECT_EQ(rig_->card->WaitStop(1), 0);
  EXPECT_NEAR(PiRig::WorldXMm(), PiRig::WorldMm(5.0), 0.0001);
}

TEST_F(C842Driver, StartUpFailsWhereTheCardOrTheStageIsNotReady) {
  struct Case {
    const char* name;
    double startWorldMm;
    std::function<void(PiRig&)> inject;
  };
  // The limit-switch cases start the carriage at -10 and 210 world mm, outside the range homing
  // expects.
  const Case cases[] = {
      {"card does not answer", 30.0, [](PiRig& r) { r.controls.SetFault(C842SimMute, true); }},
      {"carriage on the low limit switch", -10.0, [](PiRig&) {}},
      {"carriage on the high limit switch", 210.0, [](PiRig&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig_ = std::make_unique<PiRig>(c.startWorldMm);
    c.inject(*rig_);
    EXPECT_FALSE(rig_->HomeLikeTheTable());
    // A failed start-up must leave the carriage where it began.
    EXPECT_NEAR(PiRig::WorldXMm(), c.startWorldMm, 0.0001);
  }
}

}  // namespace
}  // namespace scanner
