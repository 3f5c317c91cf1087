// An axis on an IMS step-motor controller: one-letter commands, an echoing
// controller, positions in steps.
#pragma once

#include "scanner/motion/serial_motor.h"

namespace scanner {

class TIMSMotor final : public SerialMotor {
 public:
  TIMSMotor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
            float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
            float maxVelocity, std::uint16_t edges, std::int32_t loLimit, std::int32_t hiLimit);

  float AbsolutePosition() override;
  void SetVelocity(float v) override;
  // With home: wakes the controller, runs its home search and sets the
  // origin there; fails when nothing echoes the home command.
  bool Init(bool home) override;
  bool Busy() override;
  void Move(float x, TMotorRefers refers, bool wait) override;
  void Stop() override;
};

}  // namespace scanner
