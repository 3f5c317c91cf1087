// An axis on a Faulhaber motion controller: absolute targets in encoder
// counts, velocity in revolutions per minute.
#pragma once

#include "scanner/motion/serial_motor.h"

namespace scanner {

class TFaulhaberMotor final : public SerialMotor {
 public:
  TFaulhaberMotor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
                  float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
                  float maxVelocity, std::uint16_t edges, std::int32_t loLimit,
                  std::int32_t hiLimit);

  float AbsolutePosition() override;
  void SetVelocity(float v) override;
  // With home: takes the velocity from the line, holds the drive where it
  // is and succeeds when the controller names its motor type as 1. The
  // drive keeps its own zero. Without home: sends nothing.
  bool Init(bool home) override;
  // The controller's speed reply ("GN", rpm) is moving at 2 rpm and above
  // in either sense; below that the drive stands (encoder jitter).
  bool Busy() override;
  // mrHome goes to count 0, the drive's own zero, whatever x is.
  void Move(float x, TMotorRefers refers, bool wait) override;
  void Stop() override;

  static constexpr float kStandingBelowRpm = 2.0F;
};

}  // namespace scanner
