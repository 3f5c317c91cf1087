/*
 * Drives one axis through a card wrapper, converting between millimetres and card counts with
 * StepsPerMM. Moves are sent as relative counts. After each move, the card's stop result decides
 * between a stall fault, an unsettled-stop fault and an arrival check.
 */
#include "scanner/motion/c842_motor.h"

#include <cmath>
#include <string>


namespace scanner {

TC842Motor::TC842Motor(MotionContext& context, TQflWrapper& card, TAxis axis,
                       std::int32_t delayMs, float pulsesPerMM, float stepsPerMM, float stageSize,
                       float minVelocity, float workVelocity, float maxVelocity,
                       std::uint16_t edges)
    : TMotor(context, axis, delayMs, pulsesPerMM, stepsPerMM, stageSize, minVelocity,
             workVelocity, maxVelocity, edges, 0, 0),
      card_(card) {
  MotorType = TMotorType::mtC842;
}

float TC842Motor::AbsolutePosition() {
  // A zero StepsPerMM would divide by zero, so the axis then reads as being at 0.
  if (StepsPerMM == 0.0F) return 0.0F;
  return static_cast<float>(card_.GetPos(CardAxis())) / StepsPerMM;
}

void TC842Motor::SetVelocity(float v) {
  if (!InLimits(v)) return;
  Velocity = v;
  // The card takes its velocity in counts per two seconds.
  const long counts = std::lround(static_cast<double>(v) * static_cast<double>(StepsPerMM) / 2.0);
  // For example, 10 mm/s at 400 steps/mm gives 4000 / 2 = 2000 counts, sent as the axis digit
  // followed by "SV2000".
  card_.Translate(std::string(1, CardAxisDigit()) + "SV" + std::to_string(counts), card_.Report);
}

// The home flag is ignored: Init only stops the axis and sets the working velocity.
bool TC842Motor::Init(bool) {
  Initialized = true;
  Stop();
  SetVelocity(WorkVelocity);
  return true;
}

bool TC842Motor::Busy() { return card_.Moving(CardAxis()); }

void TC842Motor::Move(float x, TMotorRefers refers, bool) {
  // Where the card should end: the start plus the distance as the card
  // takes it, rounded to whole counts.
  const double startMm = static_cast<double>(AbsolutePosition());
  const float d = DistanceFor(x, refers);
  const long counts = std::lround(static_cast<double>(d) * static_cast<double>(StepsPerMM));
  card_.MoveR(CardAxis(), static_cast<std::int32_t>(counts));
  const std::string axisText = std::string("axis ") + AxisLetter();
  // A positive stop result means a stall and a negative one an unsettled stop; only zero goes on
  // to the arrival check.
  if (card_.LastStopResult > 0) {
    SetFault(MotionFault::MoveTimeout, axisText + " stalled on its way to the target");
    return;
  }
  if (card_.LastStopResult < 0) {
    SetFault(MotionFault::TargetNotReached,
             axisText + " stopped but did not settle (last drift " +
                 std::to_string(card_.LastDeviation) + " counts)");
    return;
  }
  if (StepsPerMM == 0.0F) return;
  // The target uses the rounded counts rather than d, so rounding is not reported as a miss. For
  // example, d = 1.0003 mm at 1000 steps/mm sends 1000 counts and expects start + 1.0 mm.
  CheckArrival(static_cast<float>(startMm + static_cast<double>(counts) / static_cast<double>(StepsPerMM)));
}

void TC842Motor::Stop() { card_.Execute(CardAxis(), kCmdST, 0, card_.Report); }

}  // namespace scanner
