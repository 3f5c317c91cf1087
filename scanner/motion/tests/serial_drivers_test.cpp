// Every serial driver, through TMotor only, against its emulated controller
// on the virtual station.
#include <gtest/gtest.h>

#include <cmath>

#include "driver_families.h"

namespace scanner {
namespace {

using testing_support::DriverFamily;
using testing_support::SerialDriverFamilies;
using testing_support::SerialRig;

// Parameterised over every serial family. SetUp builds a fresh rig for each test, so faults and
// positions set by one test never reach the next.
class SerialDriver : public ::testing::TestWithParam<DriverFamily> {
 protected:
  void SetUp() override {
    rig_ = std::make_unique<SerialRig>(GetParam());
    // The ASSERT in SetUp ends the test here when the pty line did not open, before any motor call
    // runs on a dead terminal.
    ASSERT_TRUE(rig_->term->OK());
  }
  // Starts away from home so that homing has to travel.
  void HomeFrom(double startMm) {
    // The world is changed only inside server.Locked, because the emulator's thread moves the same
    // axis while it answers.
    rig_->server.Locked([&] { rig_->world.X().PlaceAtMm(startMm); });
    ASSERT_TRUE(rig_->motor->Init(true)) << rig_->motor->FaultText();
    ASSERT_TRUE(rig_->motor->Initialized);
    // As a table does before it scans.
    rig_->motor->SetVelocity(rig_->motor->WorkVelocity);
    // Any fault left by homing or by the velocity write ends the test here, so later expectations
    // start from a motor that reports no fault.
    ASSERT_EQ(rig_->motor->LastFault(), MotionFault::None) << rig_->motor->FaultText();
  }
  TMotor& Motor() { return *rig_->motor; }
  std::unique_ptr<SerialRig> rig_;
};

TEST_P(SerialDriver, HomesThenReachesAbsoluteHomeAndRelativeTargets) {
  const DriverFamily& family = GetParam();
  HomeFrom(30.0);
  // Families without homedWorldMm leave the carriage where HomeFrom placed it, at 30 mm.
  const double homedWorldMm = family.homedWorldMm.value_or(30.0);
  EXPECT_NEAR(rig_->WorldXMm(), homedWorldMm, 0.01);
  // The driver's absolute position goes through worldMm, so it is compared in world coordinates
  // with where the carriage actually sits.
  EXPECT_NEAR(family.worldMm(static_cast<double>(Motor().Position(TMotorRefers::mrAbsolute))), homedWorldMm, 0.01);

  struct Step {
    const char* name;
    float x;
    TMotorRefers refers;
    bool setHomeFirst;
    double expectedMm;
  };
  // Each step starts where the previous one ended: 12.5 + 4 = 16.5, 16.5 - 10.25 = 6.25, and 3
  // from a home set at 6.25 gives 9.25.
  const Step steps[] = {
      {"absolute", 12.5F, TMotorRefers::mrAbsolute, false, 12.5},
      {"relative forward", 4.0F, TMotorRefers::mrRelative, false, 16.5},
      {"relative back", -10.25F, TMotorRefers::mrRelative, false, 6.25},
      {"from a new home", 3.0F, TMotorRefers::mrHome, true, 9.25},
      {"absolute back to zero", 0.0F, TMotorRefers::mrAbsolute, false, 0.0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.setHomeFirst) Motor().SetHome();
    double expectedMm = step.expectedMm;
    // Families differ in what mrHome means. ToZero ends at driver zero whatever x is, AsAbsolute
    // treats x as an absolute target (3 instead of 9.25), and FromHome keeps the listed 9.25.
    if (step.setHomeFirst && family.homeMove == DriverFamily::HomeMove::ToZero) expectedMm = 0.0;
    if (step.setHomeFirst && family.homeMove == DriverFamily::HomeMove::AsAbsolute) {
      expectedMm = static_cast<double>(step.x);
    }
    // This is a waiting move, so Busy must already be false when it returns.
    Motor().Move(step.x, step.refers, true);
    EXPECT_EQ(Motor().LastFault(), MotionFault::None) << Motor().FaultText();
    EXPECT_FALSE(Motor().Busy());
    EXPECT_NEAR(rig_->WorldXMm(), family.worldMm(expectedMm), 0.01);
    EXPECT_NEAR(Motor().Position(TMotorRefers::mrAbsolute), expectedMm, 0.01);
  }
}

TEST_P(SerialDriver, ReportsBusyWhileMovingAndStopsOnRequest) {
  // A family that settles within one command can never be seen busy, so there is nothing to check
  // for it.
  if (!GetParam().reportsBusy) GTEST_SKIP() << "settles within a command; never busy";
  HomeFrom(0.0);
  Motor().Move(60.0F, TMotorRefers::mrAbsolute, false);
  EXPECT_TRUE(Motor().Busy());
  // Sleeping on the stepped station clock advances the carriage only part way, and the 60 mm move
  // must still be running after a second.
  rig_->clock.SleepMs(1000);
  EXPECT_TRUE(Motor().Busy());
  Motor().Stop();
  // Some drives ramp down or settle back to where the stop was taken.
  EXPECT_TRUE(Motor().Wait());
  EXPECT_FALSE(Motor().Busy());
  const double stoppedAt = rig_->WorldXMm();
  // Only bounds are checked, since a drive may ramp down after the stop. The carriage must have
  // left 0 and not reached 60.
  EXPECT_GT(stoppedAt, 1.0);
  EXPECT_LT(stoppedAt, 59.0);
  EXPECT_NEAR(Motor().Position(TMotorRefers::mrAbsolute), stoppedAt, 0.01);

  // A move started without waiting ends by Wait, at its target.
  Motor().Move(20.0F, TMotorRefers::mrAbsolute, false);
  EXPECT_TRUE(Motor().Wait());
  EXPECT_NEAR(rig_->WorldXMm(), 20.0, 0.01);
  EXPECT_EQ(Motor().LastFault(), MotionFault::None) << Motor().FaultText();
}

TEST_P(SerialDriver, IgnoresVelocitiesOutsideItsLimits) {
  HomeFrom(0.0);
  const float before = Motor().Velocity;
  // Three values must be rejected: just above MaxVelocity, half of MinVelocity, and a negative
  // one. Each must leave Velocity at what HomeFrom set.
  for (float v : {Motor().MaxVelocity * 1.01F + 0.001F, Motor().MinVelocity * 0.5F, -1.0F}) {
    SCOPED_TRACE(v);
    Motor().SetVelocity(v);
    EXPECT_FLOAT_EQ(Motor().Velocity, before);
  }
}

// Faults end in a reported failure within a bounded time on the station
// clock, never in a hang or in a position that was not reached.
struct FaultCase {
  const char* name;
  // Runs under the server's lock before the move. It may set server faults or act on the
  // controller directly.
  std::function<void(SerialRig&)> inject;
  float targetMm;
  MotionFault expected;
  double expectedMm;  // driver position the carriage ends at; NaN: not checked
};

TEST_P(SerialDriver, FaultsEndInTheirFailureWithinTheTimeOut) {
  const DriverFamily& family = GetParam();
  const double kUnchecked = std::nan("");
  // Garbling every third reply or losing every second one must be absorbed and still reach 20 mm.
  // Silence or garbling every reply must end in its own fault. The stall fault and the travel-end
  // stop depend on the family.
  const FaultCase cases[] = {
      {"controller falls silent", [](SerialRig& r) { r.server.Faults().noAnswer = true; }, 20.0F,
       MotionFault::NoReply, kUnchecked},
      {"every reply garbled", [](SerialRig& r) { r.server.Faults().garbleReply.every = 1; }, 20.0F,
       MotionFault::GarbledReply, kUnchecked},
      {"every third reply garbled", [](SerialRig& r) { r.server.Faults().garbleReply.every = 3; },
       20.0F, MotionFault::None, 20.0},
      {"every second reply lost", [](SerialRig& r) { r.server.Faults().dropReply.every = 2; },
       20.0F, MotionFault::None, 20.0},
      {"stalled axis", [](SerialRig& r) { r.controller->SetStalled(true); }, 20.0F,
       family.stallFault, 0.0},
      {"end of travel in the way", [](SerialRig&) {}, 250.0F, MotionFault::TargetNotReached,
       family.pastTravelEndDriverMm},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new rig that replaces the one from SetUp, so a fault injected by one case
    // is not inherited by the next.
    rig_ = std::make_unique<SerialRig>(family);
    // Homing starts at the world position of driver zero, so a stalled axis stays at driver 0, as
    // the stall case expects.
    HomeFrom(family.worldMm(0.0));
    rig_->server.Locked([&] { c.inject(*rig_); });
    const std::int64_t start = rig_->NowMs();
    Motor().Move(c.targetMm, TMotorRefers::mrAbsolute, true);
    const std::int64_t spentMs = rig_->NowMs() - start;
    EXPECT_EQ(Motor().LastFault(), c.expected) << Motor().FaultText();
    // A fault always carries text, and success never does.
    EXPECT_EQ(Motor().FaultText().empty(), c.expected == MotionFault::None);
    // Time is measured on the station clock, so this bound, a fifth of kDefaultWaitMs, is the same
    // on every run.
    EXPECT_LT(spentMs, 2 * TMotor::kDefaultWaitMs / 10) << "took too long to give up";
    if (!std::isnan(c.expectedMm)) {
      EXPECT_NEAR(rig_->WorldXMm(), family.worldMm(c.expectedMm), 0.01);
    }
  }
}

TEST_P(SerialDriver, InitFailsWhenNothingAnswers) {
  rig_->server.Locked([&] { rig_->server.Faults().noAnswer = true; });
  const std::int64_t start = rig_->NowMs();
  EXPECT_FALSE(Motor().Init(true));
  EXPECT_FALSE(Motor().Initialized);
  // 20000 ms of station time bounds how long Init may keep trying a silent controller.
  EXPECT_LT(rig_->NowMs() - start, 20000);
}

// A drive answers a few milliseconds after the command at the earliest; a
// loaded machine stretches that further.
TEST_P(SerialDriver, InitWaitsForAControllerThatAnswersLate) {
  // Every reply is held back 300 ms. Init must still succeed, so its reply wait must be longer
  // than that delay.
  rig_->server.Locked([&] { rig_->server.Faults().replyDelayMs = 300; });
  EXPECT_TRUE(Motor().Init(true)) << Motor().FaultText();
}

INSTANTIATE_TEST_SUITE_P(Families, SerialDriver, ::testing::ValuesIn(SerialDriverFamilies()),
                         [](const ::testing::TestParamInfo<DriverFamily>& family) {
                           // Each instance is named after its family, so a failure names the
                           // controller family.
                           return std::string(family.param.name);
                         });

}  // namespace
}  // namespace scanner
