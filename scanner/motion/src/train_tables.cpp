/*
 * Builds the concrete table types on top of TTrainTable. MakeTrainTable maps a kind to a
 * constructor. Each constructor lets the base class open the lines and check the encoder, returns
 * at once if that failed, then creates its motor or motors with fixed parameters on the shared
 * context and initializes them, homing only when asked. Failures go through Fail, which clears
 * Initialized and keeps the first detail. The PI variants share a C-842 card wrapper and home
 * through a fixed sequence of card moves between rest checks.
 */
#include "scanner/motion/train_tables.h"

#include "scanner/motion/c842_motor.h"
#include "scanner/motion/faulhaber_motor.h"
#include "scanner/motion/ims_motor.h"
#include "scanner/motion/omega_motor.h"
#include "scanner/motion/pi_table_homing.h"
#include "scanner/motion/pzt_motor.h"

namespace scanner {
namespace {

// Pause after each OFD set-up string written before Init.
constexpr std::int32_t kOfdSetupPauseMs = 200;
// Fixed wait after each of the two-axis table's first homing moves, where no rest check is made.
constexpr std::int32_t kPi2AxisMovePauseMs = 4500;

// Gives the generic sentence, extended with a colon and the motor's own fault text when there is
// one.
std::string MotorFailure(const TMotor& motor) {
  return "the stage's motor did not come into service" +
         (motor.FaultText().empty() ? std::string() : ": " + motor.FaultText());
}

}  // namespace

TTrainTableOmega::TTrainTableOmega(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                                   std::uint16_t encoderPort, bool home)
    : TTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  // The motor is created before the port check, so a table that fails there still has an XMotor;
  // StopMotors skips it unless it initialized.
  XMotor = std::make_unique<TOmegaMotor>(Context(), TAxis::aX, 50, 0, 39.37F, 750, 0.4F, 2, 2, 0, 0, 0);
  if (environment.Ports == nullptr) {
    Fail(TTrainTableError::tteMotor, "the Omega controller needs port access, and there is none");
    return;
  }
  // The port object is owned here and lent to the context's X slot; the destructor clears that
  // slot before port_ goes away.
  port_ = std::make_unique<TPortEx>(*environment.Ports, motorPort, TChannel::cA);
  Context().Port[AxisIndex(TAxis::aX)] = port_.get();
  bool ready = XMotor->Init(home);
  // When homing, success also needs Wait to return true after Init.
  if (ready && home) ready = XMotor->Wait();
  if (!ready) Fail(TTrainTableError::tteMotor, MotorFailure(*XMotor));
}

TTrainTableOmega::~TTrainTableOmega() {
  StopMotors();
  Context().Port[AxisIndex(TAxis::aX)] = nullptr;
}

TPiCardTrainTable::TPiCardTrainTable(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                                     std::uint16_t encoderPort)
    : TTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  try {
    // Creating the wrapper can throw QflError, which becomes a motor failure with card_ left
    // empty. The derived constructors stop at their Initialized check before they would touch it.
    card_ = std::make_unique<TNtQflWrapper>(environment.Clock, environment.MakeLoader());
  } catch (const QflError& error) {
    Fail(TTrainTableError::tteMotor, error.what());
  }
}

TPiCardTrainTable::~TPiCardTrainTable() {
  StopMotors();
  // The motors hold a reference to *card_, so they are released before C842Close, which is skipped
  // if the card never came up.
  XMotor.reset();
  YMotor.reset();
  if (card_) card_->C842Close();
}

std::unique_ptr<TMotor> TPiCardTrainTable::MakeMotor(TAxis axis, float workVelocity) {
  // Every axis gets the same card parameters; only the work velocity differs by table.
  return std::make_unique<TC842Motor>(Context(), *card_, axis, 0, -1, -10000, 205, 0.1F, workVelocity, 60, 0);
}

bool TPiCardTrainTable::StartCard(std::uint16_t motorPort) {
  PiHomingOptions options;
  // In this table family the motor port number serves as the card's base address.
  options.BaseAddress = motorPort;
  options.AskAbort = Environment().AskAbort;
  std::string failure;
  if (!FindPiCard(*card_, options, failure)) {
    Fail(TTrainTableError::tteMotor, failure);
    return false;
  }
  // Card set-up sent once the card is found, one card command per string, run in this order.
  card_->Exec({"RT", "SA1200", "DP30", "DI5", "DD200", "DL2000", "DF100", "SV100000", "SOP"});
  return true;
}

bool TPiCardTrainTable::Settle() {
  std::string failure;
  // Waits up to kSettleLimitMs for axes 1 and 2 to come to rest; a timeout becomes a motor failure
  // with the helper's text.
  if (WaitPiAxesAtRest(*card_, Environment().Clock, {1, 2}, kSettleLimitMs, failure)) return true;
  Fail(TTrainTableError::tteMotor, failure);
  return false;
}

TTrainTablePI::TTrainTablePI(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                             std::uint16_t encoderPort, bool home)
    : TPiCardTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  XMotor = MakeMotor(TAxis::aX, 10);
  // Without homing the motor is only created: the card is not searched for and Init is not run.
  if (!home) return;
  if (!StartCard(motorPort)) return;
  // Homing is a short move back, a long run forward, DH, a 3000-count move back, then DH again.
  // Each move must come to rest before the next, and the first failed rest check ends the
  // constructor with its failure already recorded.
  card_->MoveR(0, -1000);
  if (!Settle()) return;
  card_->MoveR(0, 3000000);
  if (!Settle()) return;
  card_->Exec({"DH"});
  card_->MoveR(0, -3000);
  if (!Settle()) return;
  card_->Exec({"DH"});
  if (!XMotor->Init(home)) Fail(TTrainTableError::tteMotor, MotorFailure(*XMotor));
}

TTrainTablePI2Axis::TTrainTablePI2Axis(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                                       std::uint16_t encoderPort, bool home)
    : TPiCardTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  XMotor = MakeMotor(TAxis::aX, 35);
  YMotor = MakeMotor(TAxis::aY, 35);
  if (!home) return;
  if (!StartCard(motorPort)) return;
  // The first two moves are timed with a fixed pause rather than a rest check, so each takes
  // kPi2AxisMovePauseMs whether it finished earlier or not.
  card_->MoveR(1, -500000);
  Environment().Clock.SleepMs(kPi2AxisMovePauseMs);
  card_->MoveR(2, 3000000);
  Environment().Clock.SleepMs(kPi2AxisMovePauseMs);
  // Nobody to ask is no leave to move.
  if (!Environment().Confirm || !Environment().Confirm(kMoveUpQuestion)) {
    Fail(TTrainTableError::tteCollision, "the operator did not let the stage move up");
    return;
  }
  // Axis 1 runs up only after the operator agreed. Axis 0 is then moved back and waited for on its
  // own with WaitStop rather than Settle.
  card_->MoveR(1, 3000000);
  if (!Settle()) return;
  card_->Exec({"DH"});
  card_->MoveR(0, -10000);
  card_->WaitStop(0);
  card_->Exec({"DH"});
  // Both axes are initialized even when X fails. The failure text comes from X if X failed,
  // otherwise from Y.
  const bool xReady = XMotor->Init(home);
  const bool yReady = YMotor->Init(home);
  if (!xReady || !yReady) Fail(TTrainTableError::tteMotor, MotorFailure(xReady ? *YMotor : *XMotor));
}

TTrainTableAerotech::TTrainTableAerotech(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                                         std::uint16_t encoderPort, bool home)
    : TTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  XMotor = std::make_unique<TIMSMotor>(Context(), TAxis::aX, 200, 0, -500, 5, 0.001F, 1, 2, 0, 0, 0);
  if (!XMotor->Init(home)) Fail(TTrainTableError::tteMotor, MotorFailure(*XMotor));
  // StepsPerMM is set after Init has run, whatever Init returned, so it overrides the value in
  // place during Init.
  XMotor->StepsPerMM = 500;
}

TTrainTablePZT::TTrainTablePZT(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                               std::uint16_t encoderPort, bool home)
    : TTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  XMotor = std::make_unique<TPZTMotor>(Context(), TAxis::aX, 0, 100, -100, 400, 400, 400, 400, 0, 1, 1);
  if (!XMotor->Init(home)) Fail(TTrainTableError::tteMotor, MotorFailure(*XMotor));
}

TTrainTableTHK::TTrainTableTHK(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                               std::uint16_t encoderPort, bool home)
    : TTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  XMotor = std::make_unique<TIMSMotor>(Context(), TAxis::aX, 200, 200, -200, 127, 0.1F, 15, 15, 0x4000, 0, 0);
  if (!XMotor->Init(home)) Fail(TTrainTableError::tteMotor, MotorFailure(*XMotor));
}

TTrainTableOFD::TTrainTableOFD(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                               std::uint16_t encoderPort, bool home)
    : TTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  XMotor = std::make_unique<TIMSMotor>(Context(), TAxis::aX, 200, 100, 100, 250, 0.1F, 10, 12, 0x4000, 0, 0);
  // The set-up strings go out before Init, each followed by kOfdSetupPauseMs, on the line that
  // carries motor commands.
  if (Context().Term != nullptr) {
    for (const char* setting : {" ", "K 20 2\r\n", "I 800\r\n", "V 1200\r\n", "H 0\r\n"}) {
      Context().Term->Write(setting);
      Environment().Clock.SleepMs(kOfdSetupPauseMs);
    }
  }
  if (!XMotor->Init(home)) Fail(TTrainTableError::tteMotor, MotorFailure(*XMotor));
}

TTrainTableFaulhaber::TTrainTableFaulhaber(TableEnvironment& environment, std::uint16_t motorPort,
                                           TEncoderKind encoder, std::uint16_t encoderPort, bool home)
    : TTrainTable(environment, motorPort, encoder, encoderPort) {
  if (!Initialized) return;
  XMotor = std::make_unique<TFaulhaberMotor>(Context(), TAxis::aX, 200, 0, -500, 5, 0.001F, 1, 2, 0, 0, 0);
  if (!XMotor->Init(home)) Fail(TTrainTableError::tteMotor, MotorFailure(*XMotor));
  // As with the Aerotech table, StepsPerMM is overridden only after Init.
  XMotor->StepsPerMM = 500;
}

std::unique_ptr<TTrainTable> MakeTrainTable(TTrainKind kind, TableEnvironment& environment, std::uint16_t motorPort,
                                            TEncoderKind encoder, std::uint16_t encoderPort, bool home) {
  // A kind outside these cases yields nullptr, so the result must be checked before use.
  switch (kind) {
    case TTrainKind::tkOmega:
      return std::make_unique<TTrainTableOmega>(environment, motorPort, encoder, encoderPort, home);
    case TTrainKind::tkPI: return std::make_unique<TTrainTablePI>(environment, motorPort, encoder, encoderPort, home);
    case TTrainKind::tkAerotech:
      return std::make_unique<TTrainTableAerotech>(environment, motorPort, encoder, encoderPort, home);
    case TTrainKind::tkPZT: return std::make_unique<TTrainTablePZT>(environment, motorPort, encoder, encoderPort, home);
    case TTrainKind::tkTHK: return std::make_unique<TTrainTableTHK>(environment, motorPort, encoder, encoderPort, home);
    case TTrainKind::tkOFD: return std::make_unique<TTrainTableOFD>(environment, motorPort, encoder, encoderPort, home);
    case TTrainKind::tkFaulhaber:
      return std::make_unique<TTrainTableFaulhaber>(environment, motorPort, encoder, encoderPort, home);
  }
  return nullptr;
}

}  // namespace scanner
