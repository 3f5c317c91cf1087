// Every train table model on the virtual station: homing, moves and the
// carriage read by each kind of encoder, the instruments' open checks and
// failed readings, the target's drive and the stage's tear-down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scanner/motion/train_tables.h"
#include "station/c842_sim.h"
#include "train_rig.h"

namespace scanner {
namespace {

using testing_support::TrainRig;

// One train table model, named as in its configuration file, together with the encoder kind that
// its table should report.
struct ModelCase {
  const char* model;
  TEncoderKind encoder;
  // The motor's sense on the world's X axis, for tables read by their motor.
  double worldPerMotorMm;
};

// Makes gtest print a failing parameter as its model name.
void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.model; }

class TrainModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(TrainModelTest, HomesMovesAndReadsTheCarriageWithItsEncoder) {
  const ModelCase& c = GetParam();
  TrainRig rig(c.model);
  // Answers Yes to the two-axis stage's move-up question. The answer is consumed only if a table
  // asks.
  rig.answers.push_back(true);
  const auto table = rig.Make();
  ASSERT_TRUE(table->Initialized) << table->FailureText();
  EXPECT_EQ(table->Error, TTrainTableError::tteNone);
  EXPECT_EQ(table->ErrorDescription(), "");
  EXPECT_EQ(table->FailureText(), "");
  EXPECT_EQ(table->Encoder, c.encoder);

  // Zeroing before the move lets the later reading be compared with the world displacement alone.
  table->ResetEncoder();
  const double startMm = rig.WorldXMm();
  const auto zero = table->GetEncoderPosition(TAxis::aX);
  ASSERT_TRUE(zero.has_value()) << table->FailureText();
  EXPECT_NEAR(*zero, 0.0, 1e-4);

  // A relative 3 mm move that waits for completion, so the world position below is final.
  table->XMotor->Move(3.0F, TMotorRefers::mrRelative, true);
  EXPECT_EQ(table->XMotor->LastFault(), MotionFault::None) << table->XMotor->FaultText();
  const double movedMm = rig.WorldXMm() - startMm;
  // The absolute value is taken because the motor's sense on the world X axis differs between
  // models.
  EXPECT_NEAR(std::fabs(movedMm), 3.0, 0.03);
  const auto reading = table->GetEncoderPosition(TAxis::aX);
  ASSERT_TRUE(reading.has_value()) << table->FailureText();
  // An instrument reads the carriage itself; a motor its own steps.
  const double expected = c.encoder == TEncoderKind::ekMotor ? movedMm * c.worldPerMotorMm : movedMm;
  EXPECT_NEAR(*reading, expected, 1e-3);
}

// gtest parameter names may hold only letters, digits and underscores, so the generator below
// turns "pi-2axis" into "pi_2axis".
INSTANTIATE_TEST_SUITE_P(Models, TrainModelTest,
                         ::testing::Values(ModelCase{"omega", TEncoderKind::ekInterferometer, 0},
                                           ModelCase{"pi", TEncoderKind::ekHeidenhain, 0},
                                           ModelCase{"pi-2axis", TEncoderKind::ekMotor, -1},
                                           ModelCase{"aerotech", TEncoderKind::ekInterferometer, 0},
                                           ModelCase{"pzt", TEncoderKind::ekInterferometer, 0},
                                           ModelCase{"thk", TEncoderKind::ekHeidenhain, 0},
                                           ModelCase{"ofd", TEncoderKind::ekMotor, 1},
                                           ModelCase{"faulhaber", TEncoderKind::ekHeidenhain, 0}),
                         [](const auto& param) {
                           std::string name = param.param.model;
                           for (char& ch : name) ch = ch == '-' ? '_' : ch;
                           return name;
                         });

TEST(TrainTableTest, HomingLeavesEachStageWhereItsSequenceEnds) {
  struct Case {
    const char* model;
    double worldXMm;  // travel ends at -10 and 210
  };
  // For the PI cases, the comments' counts give 10000 counts per mm: 3000 counts is 0.3 mm and
  // 10000 counts is 1 mm.
  const Case cases[] = {
      {"pi", 210.0 - 0.3},       // the high end, then 3000 counts back
      {"pi-2axis", 210.0 - 1.0}, // the high end, then 10000 counts back
      {"omega", -10.0},          // the low end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    TrainRig rig(c.model);
    rig.answers.push_back(true);
    const auto table = rig.Make();
    ASSERT_TRUE(table->Initialized) << table->FailureText();
    EXPECT_NEAR(rig.WorldXMm(), c.worldXMm, 0.01);
  }
}

TEST(TrainTableTest, TheTwoAxisStageMovesUpOnlyOnTheOperatorsYes) {
  TrainRig rig("pi-2axis");
  // The operator answers No to the move-up question, so homing ends as a collision, with the table
  // not initialized.
  rig.answers.push_back(false);
  const auto table = rig.Make();
  EXPECT_FALSE(table->Initialized);
  EXPECT_EQ(table->Error, TTrainTableError::tteCollision);
  EXPECT_EQ(table->ErrorDescription(), "Motor Collision");
  EXPECT_EQ(rig.asked, std::vector<std::string>{TTrainTablePI2Axis::kMoveUpQuestion});
  // The question came after X went down (50 mm, into the low end) and
  // before it went up.
  EXPECT_NEAR(rig.WorldXMm(), -10.0, 0.01);
}

TEST(TrainTableTest, TheTwoAxisStageReadsBothAxesByItsMotors) {
  TrainRig rig("pi-2axis");
  rig.answers.push_back(true);
  const auto table = rig.Make();
  ASSERT_TRUE(table->Initialized) << table->FailureText();
  // Setting home here makes the home-relative 2 mm move below land at a reading of exactly 2 mm.
  table->YMotor->SetHome();
  table->YMotor->Move(2.0F, TMotorRefers::mrHome, true);
  const auto y = table->GetEncoderPosition(TAxis::aY);
  ASSERT_TRUE(y.has_value()) << table->FailureText();
  EXPECT_NEAR(*y, 2.0, 1e-3);
}

TEST(TrainTableTest, AOneAxisTableRefusesItsYAxis) {
  TrainRig rig("ofd");
  // No answers are queued, so any question the table asked would get No.
  const auto table = rig.Make();
  ASSERT_TRUE(table->Initialized) << table->FailureText();
  EXPECT_EQ(table->YMotor, nullptr);
  EXPECT_FALSE(table->GetEncoderPosition(TAxis::aY).has_value());
  EXPECT_EQ(table->FailureText(), "the table has no Y axis");
  EXPECT_TRUE(table->GetEncoderPosition(TAxis::aX).has_value()) << table->FailureText();
}

TEST(TrainTableTest, OpenChecksNameWhatIsMissing) {
  struct Case {
    const char* name;
    const char* model;
    void (*spoil)(TrainRig&);
    TTrainTableError error;
    const char* description;
    const char* failure;
  };
  // Each case spoils one thing before Make. devices[1] is COM2, the encoder line, and devices[0]
  // is COM1, the Faulhaber's motor line. The card fault is held in the emulated library rather
  // than in the rig.
  const Case cases[] = {
      {"no encoder port", "thk", [](TrainRig& rig) { rig.environment->SerialPorts.devices[1].clear(); },
       TTrainTableError::tteTerminal, "Can't open COM port", "the encoder's serial port COM2 did not open"},
      {"silent interferometer", "aerotech",
       [](TrainRig& rig) { rig.WithInstrument([](auto& i) { i.SetFault(station::EncoderFault::Missing); }); },
       TTrainTableError::tteInterferometer, "Interferometer not found", "the interferometer on COM2 did not answer"},
      {"silent display", "thk",
       [](TrainRig& rig) { rig.WithInstrument([](auto& i) { i.SetFault(station::EncoderFault::Missing); }); },
       TTrainTableError::tteHeidenhain, "Heidenhain not found", "the Heidenhain display on COM2 did not answer"},
      {"silent motor", "thk", [](TrainRig& rig) { rig.motion->Locked([&] { rig.motion->Server()->Faults().noAnswer = true; }); },
       TTrainTableError::tteMotor, "Motor not found", nullptr},
      {"no motor port", "faulhaber", [](TrainRig& rig) { rig.environment->SerialPorts.devices[0].clear(); },
       TTrainTableError::tteMotor, "Motor not found", nullptr},
      {"no card", "pi", [](TrainRig&) { TrainRig::SetCardFault(C842SimMute, true); },
       TTrainTableError::tteMotor, "Motor not found", "the PI card's driver did not open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrainRig rig(c.model);
    // The spoil runs after the rig's constructor, so the card reset in that constructor does not
    // undo it.
    c.spoil(rig);
    const auto table = rig.Make();
    EXPECT_FALSE(table->Initialized);
    EXPECT_EQ(table->Error, c.error);
    EXPECT_EQ(table->ErrorDescription(), c.description);
    // A null expected text checks only that some failure text was given.
    if (c.failure != nullptr) {
      EXPECT_EQ(table->FailureText(), c.failure);
    } else {
      EXPECT_NE(table->FailureText(), "");
    }
    // Clears the library-wide mute, so it cannot reach the next case or the next test.
    TrainRig::SetCardFault(C842SimMute, false);
  }
}

TEST(TrainTableTest, ASpoiledReadingIsAReadFailureNotAPosition) {
  struct Case {
    const char* model;
    station::EncoderFault fault;
    const char* failure;
  };
  // The byte counts in these texts come from the instrument's emulated faults. On the Heidenhain
  // display, a garbled reply surfaces as a missing line end, like a short reply.
  const Case cases[] = {
      {"aerotech", station::EncoderFault::Short, "the interferometer's reply was cut short (3 bytes)"},
      {"aerotech", station::EncoderFault::Missing, "the interferometer did not answer"},
      {"aerotech", station::EncoderFault::Garbled, "the interferometer's reply was not a reading"},
      {"thk", station::EncoderFault::Short, "the Heidenhain display's reply had no line end (6 bytes)"},
      {"thk", station::EncoderFault::Missing, "the Heidenhain display did not answer"},
      {"thk", station::EncoderFault::Garbled, "the Heidenhain display's reply had no line end (12 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.failure);
    TrainRig rig(c.model);
    const auto table = rig.Make();
    ASSERT_TRUE(table->Initialized) << table->FailureText();
    // The fault is set only after a successful Make, so it spoils a reading rather than the open
    // checks.
    rig.WithInstrument([&](auto& i) { i.SetFault(c.fault); });
    EXPECT_FALSE(table->GetEncoderPosition(TAxis::aX).has_value());
    EXPECT_EQ(table->FailureText(), c.failure);
    // The instrument recovered: the next reading is whole again.
    rig.WithInstrument([](auto& i) { i.SetFault(station::EncoderFault::None); });
    EXPECT_TRUE(table->GetEncoderPosition(TAxis::aX).has_value()) << table->FailureText();
    // A whole reading clears the failure text that the spoiled one left.
    EXPECT_EQ(table->FailureText(), "");
  }
}

TEST(TrainTableTest, AStageThatNeverComesToRestEndsItsHomingWithinTheBound) {
  TrainRig rig("pi");
  // The fault is set after the rig is built, because the rig's constructor resets the card.
  TrainRig::SetCardFault(C842SimDrift, true);
  const std::int64_t startMs = rig.NowMs();
  const auto table = rig.Make();
  const std::int64_t spentMs = rig.NowMs() - startMs;
  // Cleared at once, so the drift fault cannot outlast this test.
  TrainRig::SetCardFault(C842SimDrift, false);
  EXPECT_FALSE(table->Initialized);
  EXPECT_EQ(table->Error, TTrainTableError::tteMotor);
  EXPECT_EQ(table->FailureText(), "the PI card's axes did not come to rest within 30000 ms");
  // The stepped clock makes spentMs station time. The check bounds how long homing waits past its
  // settle limit before giving up.
  EXPECT_LT(spentMs, TPiCardTrainTable::kSettleLimitMs + 5000);
}

TEST(TrainTableTest, ResetAsksForTheInstrumentsZeroButtonOrHomesTheMotor) {
  struct Case {
    const char* model;
    std::vector<std::string> told;
  };
  // The instrument tables ask the operator for the zero button. The motor-read ofd tells nothing.
  const Case cases[] = {
      {"aerotech", {kZeroInterferometerText}},
      {"thk", {kZeroHeidenhainText}},
      {"ofd", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    TrainRig rig(c.model);
    const auto table = rig.Make();
    ASSERT_TRUE(table->Initialized) << table->FailureText();
    // Moving first ensures that the zero reading below comes from the reset and not from the homed
    // start.
    table->XMotor->Move(2.0F, TMotorRefers::mrRelative, true);
    table->ResetEncoder();
    EXPECT_EQ(rig.told, c.told);
    const auto reading = table->GetEncoderPosition(TAxis::aX);
    ASSERT_TRUE(reading.has_value()) << table->FailureText();
    // For the instrument tables, the reading is zero because the rig's Inform zeroes the
    // instrument when told (zeroWhenTold).
    EXPECT_NEAR(*reading, 0.0, 1e-4);
  }
}

TEST(TrainTableTest, AutomaticSpinSwitchesDtrOncePerChangeAndWaitsItsDelay) {
  TrainRig rig("aerotech");
  const auto table = rig.Make();
  ASSERT_TRUE(table->Initialized) << table->FailureText();
  table->TargetSpinning = TTargetSpinning::tsAutomatic;
  table->SpinUpDelay = 1500;
  table->SpinDownDelay = 700;

  std::int64_t before = rig.NowMs();
  // The repeated request must add neither a second 1500 ms wait nor a second DTR raise, which
  // DtrRaises() == 1 confirms.
  table->SetTargetSpin(true);
  table->SetTargetSpin(true);
  // This compares exactly, because station time moves only by the table's own waits under the
  // stepped clock.
  EXPECT_EQ(rig.NowMs() - before, 1500);
  EXPECT_TRUE(rig.WithInstrument([](auto& i) { return i.Dtr(); }));
  EXPECT_EQ(rig.WithInstrument([](auto& i) { return i.DtrRaises(); }), 1);
  EXPECT_TRUE(table->TargetSpinOn);

  before = rig.NowMs();
  table->SetTargetSpin(false);
  EXPECT_EQ(rig.NowMs() - before, 700);
  EXPECT_FALSE(rig.WithInstrument([](auto& i) { return i.Dtr(); }));
  // In automatic mode the operator is never prompted.
  EXPECT_TRUE(rig.told.empty());
}

TEST(TrainTableTest, ADtrThatDoesNotSwitchLeavesTheTargetOff) {
  TrainRig rig("aerotech");
  // The kernel's modem-line calls: a pseudo-terminal has no DTR.
  rig.environment->Modem = nullptr;
  const auto table = rig.Make();
  ASSERT_TRUE(table->Initialized) << table->FailureText();
  table->TargetSpinning = TTargetSpinning::tsAutomatic;
  table->SpinUpDelay = 1500;
  const std::int64_t before = rig.NowMs();
  table->SetTargetSpin(true);
  EXPECT_FALSE(table->TargetSpinOn);
  EXPECT_EQ(table->FailureText(), "the target's drive line did not switch");
  EXPECT_EQ(rig.NowMs() - before, 0);
}

TEST(TrainTableTest, ManualSpinAsksTheOperatorAndOnlyADiskSpins) {
  TrainRig rig("thk");
  const auto table = rig.Make();
  ASSERT_TRUE(table->Initialized) << table->FailureText();
  // In the default manual mode, the repeated on request prompts only once, so told ends up with
  // one on text and one off text.
  table->SetTargetSpin(true);
  table->SetTargetSpin(true);
  table->SetTargetSpin(false);
  EXPECT_EQ(rig.told, (std::vector<std::string>{kTargetOnText, kTargetOffText}));

  rig.told.clear();
  // A germanium target in automatic mode: the expectations below show no prompt, no spin and no
  // DTR raise.
  table->TargetKind = TTargetKind::tkGermanium;
  table->TargetSpinning = TTargetSpinning::tsAutomatic;
  table->SetTargetSpin(true);
  EXPECT_TRUE(rig.told.empty());
  EXPECT_FALSE(table->TargetSpinOn);
  EXPECT_EQ(rig.WithInstrument([](auto& i) { return i.DtrRaises(); }), 0);
}

TEST(TrainTableTest, MotorAndEncoderOnOneLineShareItAndCloseItOnce) {
  TrainRig rig("thk");
  // The encoder is pointed at the motor's own port and read through the motor, so both use one
  // line.
  rig.encoderKind = TEncoderKind::ekMotor;
  rig.encoderPort = rig.motorPort;
  {
    const auto table = rig.Make();
    ASSERT_TRUE(table->Initialized) << table->FailureText();
    // The encoder line and the motion context's terminal must be the very same object.
    EXPECT_EQ(table->Context().Term, table->EncoderLine.get());
    table->XMotor->Move(1.0F, TMotorRefers::mrRelative, true);
    EXPECT_EQ(table->XMotor->LastFault(), MotionFault::None) << table->XMotor->FaultText();
  }
  // Closed once and only once: the port opens again, and no other
  // descriptor of the process was closed in its place.
  const auto again = rig.Make();
  EXPECT_TRUE(again->Initialized) << again->FailureText();
}

}  // namespace
}  // namespace scanner
