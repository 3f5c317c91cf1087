// An axis on an ACS SB-series controller speaking ACSPL: two-letter
// commands carrying the axis letter, positions in controller units.
#pragma once

#include "scanner/motion/serial_motor.h"

namespace scanner {

class TSB212Motor : public SerialMotor {
 public:
  TSB212Motor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
              float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
              float maxVelocity, std::uint16_t edges, std::int32_t loLimit, std::int32_t hiLimit);

  float AbsolutePosition() override;
  void SetVelocity(float v) override;
  // Wakes the controller and clears its error state; succeeds when it
  // answered. The home flag is not used: the controller keeps its zero.
  bool Init(bool home) override;
  bool Busy() override;
  void Move(float x, TMotorRefers refers, bool wait) override;
  void Stop() override;
};

}  // namespace scanner
