/*
 * Builds a table with one driven X axis, chosen by kind: IMS, ACSPL, a PI C-842 card or Faulhaber.
 * Y is a placeholder TMotor with all settings at zero, except in the extended kind, which gives Y
 * the same settings as X. The PI kind works through its card and optional homing and never opens a
 * serial line; every other kind opens the line and then starts X. The destructor stops X through
 * DeInit before the card is closed.
 */
#include "scanner/motion/scan_table_2000.h"

#include "scanner/motion/acspl_motor.h"
#include "scanner/motion/c842_motor.h"
#include "scanner/motion/faulhaber_motor.h"
#include "scanner/motion/ims_motor.h"
#include "scanner/motion/pi_table_homing.h"

namespace scanner {

TScanTable2000::TScanTable2000(TableEnvironment& environment, TScanTable2000Kind kind)
    : TScanTable(environment), Kind(kind) {
  MotionContext& c = Context();
  // A placeholder axis: zero delay, scales, stage and velocities.
  const auto noDrive = [&c](TAxis axis) {
    return std::make_unique<TMotor>(c, axis, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  };
  switch (kind) {
    case TScanTable2000Kind::stkStandard:
    case TScanTable2000Kind::stkExtended:
      XMotor = std::make_unique<TIMSMotor>(c, TAxis::aX, 200, 200, -200, 127, 0.1F, 15, 15, 0x4000, 0, 0);
      YMotor = kind == TScanTable2000Kind::stkExtended
                   ? std::make_unique<TMotor>(c, TAxis::aY, 200, 200, -200, 127, 0.1F, 15, 15, 0x4000, 0, 0)
                   : noDrive(TAxis::aY);
      break;
    case TScanTable2000Kind::stkAcspl_1Axis:
      XMotor = std::make_unique<TAcsplMotor>(c, TAxis::aX, environment.AcsplSettings);
      YMotor = noDrive(TAxis::aY);
      break;
    case TScanTable2000Kind::stkPI500_1Axis:
      card_ = std::make_unique<TNtQflWrapper>(environment.Clock, environment.MakeLoader());
      XMotor = std::make_unique<TC842Motor>(c, *card_, TAxis::aX, 10, 10000, 10000, 205, 0.1F, 40, 60, 0);
      YMotor = noDrive(TAxis::aY);
      break;
    case TScanTable2000Kind::stkFaulhaber:
      XMotor = std::make_unique<TFaulhaberMotor>(c, TAxis::aX, 10, 10000, 10000, 205, 0.1F, 40, 60, 0, 0, 0);
      YMotor = noDrive(TAxis::aY);
      break;
  }
}

TScanTable2000::~TScanTable2000() {
  // Qualified so this class's DeInit runs, stopping X while the line is still open.
  TScanTable2000::DeInit();
  if (card_) card_->C842Close();
}

bool TScanTable2000::Init(std::uint16_t port, bool home) {
  if (Kind == TScanTable2000Kind::stkPI500_1Axis) {
    // Without homing, the PI table is marked ready without the card being touched.
    if (!home) {
      Initialized = true;
      return true;
    }
    const PiHomingOptions options = PiCardHoming(port);
    std::string failure;
    Initialized = HomePiCard(*card_, Environment().Clock, options, failure);
    if (!Initialized) {
      Fail(failure);
      return false;
    }
    XMotor->Init(home);  // its result does not decide the table's
    return Initialized;
  }
  if (!OpenLine(port)) {
    Initialized = false;
    return false;
  }
  // The table's state follows X alone; Y is never started here.
  Initialized = XMotor->Init(home);
  if (!Initialized) {
    Fail("the controller of the X axis did not answer" +
         (XMotor->FaultText().empty() ? std::string() : ": " + XMotor->FaultText()));
    // X is not initialized here, so DeInit only closes the line.
    DeInit();
  }
  return Initialized;
}

void TScanTable2000::DeInit() {
  // The PI kind has no line, so its X is never stopped here.
  if (XMotor->Initialized && Context().Term != nullptr) XMotor->Stop();
  CloseLine();
}

}  // namespace scanner
