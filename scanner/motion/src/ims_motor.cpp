/*
 * Drives an axis through a serial controller that echoes its input. A homing Init starts a search
 * at the working velocity and takes any echoed byte as proof the controller is there. It then
 * waits for the search to end and sets a new origin. Moves are sent as signed step counts.
 */
#include "scanner/motion/ims_motor.h"

#include "scanner/motion/number_text.h"
#include "scanner/motion/reply_parsers.h"

namespace scanner {

TIMSMotor::TIMSMotor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
                     float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
                     float maxVelocity, std::uint16_t edges, std::int32_t loLimit,
                     std::int32_t hiLimit)
    : SerialMotor(context, axis, delayMs, pulsesPerMM, stepsPerMM, stageSize, minVelocity,
                  workVelocity, maxVelocity, edges, loLimit, hiLimit) {
  MotorType = TMotorType::mtIMS;
  Direction = TDirection::ePositive;
}

bool TIMSMotor::Init(bool home) {
  // Without homing, the axis is only stopped and set to the working velocity.
  if (!home) {
    Initialized = true;
    Stop();
    SetVelocity(WorkVelocity);
    return Initialized;
  }
  Send(" ");
  Delay();
  Send("#\r\nO\r\n");
  Delay();
  // The search runs at the working velocity toward negative steps; for example, 200 steps/mm at 5
  // mm/s gives -1000.
  Send("F " + FloatToStrIndep(static_cast<double>(-StepsPerMM * WorkVelocity)) + " 0\r\n");
  // The controller echoes what it receives: any byte proves it is there.
  if (Context().Term == nullptr || !Line().WaitForInput(TTerminal::kTotalReadMs)) {
    Initialized = false;
    return false;
  }
  Initialized = true;
  if (!Wait()) {
    Initialized = false;  // a home search that never ends leaves no usable origin
    return false;
  }
  Send("\x1b\r\n");
  Delay();
  Send("O\r\n");
  Delay();
  // Sends the current velocity again once the origin is set.
  SetVelocity(Velocity);
  return Initialized;
}

float TIMSMotor::AbsolutePosition() {
  const auto steps = Query("Z\r\n", ParseImsPositionSteps);
  return steps && StepsPerMM != 0.0F ? *steps / StepsPerMM : 0.0F;
}

void TIMSMotor::SetVelocity(float v) {
  if (!InLimits(v)) return;
  Velocity = v;
  Send("V" + FloatToStrIndep(static_cast<double>(v * StepsPerMM)) + "\r\n");
  Delay();
}

bool TIMSMotor::Busy() {
  // A garbled status becomes no value, so Query asks again; a status that never arrives counts as
  // not busy.
  const auto status = Query("^\r\n", [](std::string_view text) -> std::optional<ImsStatus> {
    auto parsed = ParseImsStatus(text);
    if (parsed && parsed->garbled) return std::nullopt;  // ask again
    return parsed;
  });
  return status && status->busy;
}

void TIMSMotor::Move(float x, TMotorRefers refers, bool wait) {
  // Relative moves skip the position query and also the arrival check below. For example, start
  // 10, HomePosition 2 and x 3 with mrHome give d = -5, a target of 5.
  const float start = refers == TMotorRefers::mrRelative ? 0.0F : AbsolutePosition();
  const float d = refers == TMotorRefers::mrRelative ? x
                  : refers == TMotorRefers::mrHome   ? x - start + HomePosition
                                                     : x - start;
  const double c = static_cast<double>(d * StepsPerMM);
  // Positive counts get an explicit "+"; negative ones carry their own "-", and zero has no sign.
  Send(std::string(c > 0.0 ? "+" : "") + FloatToStrIndep(c) + "\r\n");
  if (!wait) return;
  ExpectTravel(d);
  Delay();
  if (Wait() && refers != TMotorRefers::mrRelative) CheckArrival(start + d);
}

void TIMSMotor::Stop() { Send("@\r\n"); }

}  // namespace scanner
