// A piezo stage on a controller with SCPI-style commands. Works in the
// controller's own units throughout (no StepsPerMM), with its zero at the
// top of the usable range and positions counted downwards from there.
#pragma once

#include "scanner/motion/serial_motor.h"

namespace scanner {

class TPZTMotor final : public SerialMotor {
 public:
  TPZTMotor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
            float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
            float maxVelocity, std::uint16_t edges, std::int32_t loLimit, std::int32_t hiLimit);

  float AbsolutePosition() override;
  // The piezo has no velocity to set.
  void SetVelocity(float v) override;
  // With home: switches the controller to remote control, reads its range,
  // narrows it by HiLimit and LoLimit, sets StageSize and goes to the top.
  bool Init(bool home) override;
  // A piezo settles within a command's time: never busy.
  bool Busy() override;
  // Sets the target. With wait, the position is read back once and must
  // match (TargetNotReached otherwise); without, nothing is checked.
  void Move(float x, TMotorRefers refers, bool wait) override;
  void Stop() override;

  std::int32_t HighPosition = 0;
  std::int32_t LowPosition = 0;
  float Origin = 0.0F;

 private:
  std::optional<float> Ask(std::string_view query);
};

}  // namespace scanner
