/*
 * Drives an axis over the serial line with text commands. Init sends a setup sequence and accepts
 * the drive only when its motor type query answers 1. Positions are read as step counts and
 * divided by StepsPerMM. Move sends an absolute step target, then waits with a limit sized for the
 * whole stage before checking arrival.
 */
#include "scanner/motion/faulhaber_motor.h"

#include <cmath>

#include "scanner/motion/number_text.h"
#include "scanner/motion/reply_parsers.h"

namespace scanner {

TFaulhaberMotor::TFaulhaberMotor(MotionContext& context, TAxis axis, std::int32_t delayMs,
                                 float pulsesPerMM, float stepsPerMM, float stageSize,
                                 float minVelocity, float workVelocity, float maxVelocity,
                                 std::uint16_t edges, std::int32_t loLimit, std::int32_t hiLimit)
    : SerialMotor(context, axis, delayMs, pulsesPerMM, stepsPerMM, stageSize, minVelocity,
                  workVelocity, maxVelocity, edges, loLimit, hiLimit) {
  MotorType = TMotorType::mtFaulhaber;
  Direction = TDirection::ePositive;
}

bool TFaulhaberMotor::Init(bool home) {
  // Without homing, nothing is sent and the earlier state is returned.
  if (!home) return Initialized;
  Send("SOR0\r\n");
  Delay();
  Send("LR0\r\n");
  Delay();
  Send("M\r\n");
  Delay();
  if (Context().Term == nullptr) return Initialized = false;
  // Old bytes are dropped so that an earlier reply is not taken as the answer.
  Line().ClearBuffer();
  Send("GMOTTYP\r\n");
  // The drive needs a few milliseconds to answer; a check for a byte already
  // waiting right after the query would fail a drive that is there.
  if (Line().WaitForInput(TTerminal::kTotalReadMs)) {
    Line().Read();
    const auto type = ParsePlainNumber(Line().Text());
    // Only a numeric reply of exactly 1 accepts the drive.
    Initialized = type && *type == 1.0F;
  } else {
    Initialized = false;
  }
  return Initialized;
}

float TFaulhaberMotor::AbsolutePosition() {
  const auto counts = Query("POS\r\n", ParsePlainNumber);
  return counts && StepsPerMM != 0.0F ? *counts / StepsPerMM : 0.0F;
}

void TFaulhaberMotor::SetVelocity(float v) {
  if (!InLimits(v)) return;
  Velocity = v;
  // mm/s become SP units as v * 60 * StepsPerMM / 1000; for example, 5 mm/s at 2000 steps/mm gives
  // 600.
  Send("SP" + FloatToStrIndep(static_cast<double>(v * 60.0F * StepsPerMM / 1000.0F)) + "\r\n");
  Delay();
}

bool TFaulhaberMotor::Busy() {
  const auto rpm = Query("GN\r\n", ParsePlainNumber);
  // A failed query counts as not busy.
  return rpm && std::fabs(*rpm) >= kStandingBelowRpm;
}

void TFaulhaberMotor::Move(float x, TMotorRefers refers, bool wait) {
  float targetMm = 0.0F;
  float start = 0.0F;
  switch (refers) {
    case TMotorRefers::mrAbsolute: targetMm = x; break;
    case TMotorRefers::mrRelative:
      start = AbsolutePosition();
      targetMm = start + x;
      break;
    // The home target is position 0, whatever x and HomePosition are.
    case TMotorRefers::mrHome: targetMm = 0.0F; break;
  }
  // Relative moves were turned into an absolute target above, so one LA command serves all three
  // cases.
  Send("LA" + FloatToStrIndep(static_cast<double>(targetMm * StepsPerMM)) + "\r\n");
  Send("M\r\n");
  if (!wait) return;
  // Absolute targets need no position query, so the travel is not known:
  // the wait allows for the whole stage.
  ExpectTravel(StageSize);
  Delay();
  if (Wait()) CheckArrival(targetMm);
}

void TFaulhaberMotor::Stop() {
  Send("LR0\r\n");
  Send("M\r\n");
}

}  // namespace scanner
