/*
 * Drives one axis of a serial controller with commands built from the axis letter. S…LV sets
 * velocity, S…RP then B… runs a relative move, K… stops, R…CP reads the position and T2 the run
 * status. Distances and velocities go out in steps, scaled by StepsPerMM.
 */
#include "scanner/motion/sb212_motor.h"

#include "scanner/motion/number_text.h"
#include "scanner/motion/reply_parsers.h"

namespace scanner {

TSB212Motor::TSB212Motor(MotionContext& context, TAxis axis, std::int32_t delayMs,
                         float pulsesPerMM, float stepsPerMM, float stageSize, float minVelocity,
                         float workVelocity, float maxVelocity, std::uint16_t edges,
                         std::int32_t loLimit, std::int32_t hiLimit)
    : SerialMotor(context, axis, delayMs, pulsesPerMM, stepsPerMM, stageSize, minVelocity,
                  workVelocity, maxVelocity, edges, loLimit, hiLimit) {
  MotorType = TMotorType::mtSB212;
}

// The argument is ignored; the controller counts as present only when a terminal exists and some
// input arrives within kTotalReadMs.
bool TSB212Motor::Init(bool) {
  Send("\r\n\r\n");
  Delay();
  Send("AVSE0 0 0 0 0 0 0\r\n");
  Delay();
  // A controller that answers after the pause is there all the same.
  Initialized = Context().Term != nullptr && Line().WaitForInput(TTerminal::kTotalReadMs);
  if (Initialized) SetVelocity(Velocity);
  return Initialized;
}

float TSB212Motor::AbsolutePosition() {
  const auto steps =
      Query(std::string("R") + AxisLetter() + "CP\r\n", ParseSb212PositionSteps);
  return steps && StepsPerMM != 0.0F ? *steps / StepsPerMM : 0.0F;
}

// Out-of-limit velocities are ignored and Velocity keeps its old value.
void TSB212Motor::SetVelocity(float v) {
  if (!InLimits(v)) return;
  Velocity = v;
  Send(std::string("S") + AxisLetter() + "LV" + FloatToStrIndep(static_cast<double>(v * StepsPerMM)) +
       "\r\n");
  Delay();
}

// An unreadable status reply counts as not busy.
bool TSB212Motor::Busy() {
  const char letter = AxisLetter();
  const auto busy =
      Query("T2\r\n", [letter](std::string_view text) { return ParseSb212Busy(text, letter); });
  return busy.value_or(false);
}

// Every move goes out relative: at 3.0, an absolute move to 5.0 at 400 steps/mm sends "RP800.000".
// Relative moves skip the position read and the arrival check.
void TSB212Motor::Move(float x, TMotorRefers refers, bool wait) {
  const float start = refers == TMotorRefers::mrRelative ? 0.0F : AbsolutePosition();
  const float d = refers == TMotorRefers::mrRelative ? x
                  : refers == TMotorRefers::mrHome   ? x - start + HomePosition
                                                     : x - start;
  Send(std::string("S") + AxisLetter() + "RP" + FloatToStrIndep(static_cast<double>(d * StepsPerMM)) +
       "\r\n");
  Send(std::string("B") + AxisLetter() + "\r\n");
  if (!wait) return;
  ExpectTravel(d);
  for (int i = 0; i < 4; ++i) Delay();
  if (Wait() && refers != TMotorRefers::mrRelative) CheckArrival(start + d);
}

void TSB212Motor::Stop() { Send(std::string("K") + AxisLetter() + "\r\n"); }

}  // namespace scanner
