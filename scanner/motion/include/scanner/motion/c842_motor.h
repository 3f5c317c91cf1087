// An axis of the PI C-842 servo card. The card's wrapper belongs to the
// table (one card for both axes); the motor only borrows it.
//
// Every move waits for the axis to stop and settle, whatever `wait` says.
// A stalled axis ends in MoveTimeout, one that stopped but kept drifting,
// or stopped away from its target, in TargetNotReached.
#pragma once

#include "scanner/motion/motor.h"
#include "scanner/motion/qfl_wrapper.h"

namespace scanner {

class TC842Motor final : public TMotor {
 public:
  // The wrapper must outlive the motor.
  TC842Motor(MotionContext& context, TQflWrapper& card, TAxis axis, std::int32_t delayMs,
             float pulsesPerMM, float stepsPerMM, float stageSize, float minVelocity,
             float workVelocity, float maxVelocity, std::uint16_t edges);

  // Waits for settling (up to 600 ms) before reading.
  float AbsolutePosition() override;
  void SetVelocity(float v) override;
  // Ignores home: the table homes the card.
  bool Init(bool home) override;
  bool Busy() override;
  void Move(float x, TMotorRefers refers, bool wait) override;
  void Stop() override;

 private:
  std::uint8_t CardAxis() { return Context().AxisID[AxisIndex(Axis)]; }
  char CardAxisDigit() { return Context().AxisIDName[AxisIndex(Axis)]; }

  TQflWrapper& card_;
};

}  // namespace scanner
