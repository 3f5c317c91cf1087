// An axis on the Omega stepper controller, reached through its channel's
// registers in Context().Port[axis]. The controller cannot tell where the
// axis is: the position is bookkept from the steps commanded since homing.
#pragma once

#include <cstdint>

#include "scanner/motion/motor.h"

namespace scanner {

enum class TWriteCommand : std::uint8_t {
  wcEmergencyStop = 0, wcDeceleratingStop = 1, wcSingleStep = 2, wcManySteps = 3,
  wcConstantSteps = 4, wcMoveLimit = 5, wcMoveLimitHigh = 6, wcMoveBasePoint = 7
};

// Status bits of a channel. Busy is the controller's; the limit bit is how
// this controller owns up to a step run cut short by a limit switch, so a
// bookkept position is never taken as reached when it was not.
inline constexpr std::uint8_t kOmegaStatusBusy = 0x04;
inline constexpr std::uint8_t kOmegaStatusLimit = 0x20;

class TOmegaMotor final : public TMotor {
 public:
  TOmegaMotor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
              float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
              float maxVelocity, std::uint16_t edges, std::int32_t loLimit, std::int32_t hiLimit);

  float AbsolutePosition() override { return TargetPosition; }
  // Sends the rate code for v; v is neither checked nor kept.
  void SetVelocity(float v) override;
  // With home: fails when no controller answers on the channel; otherwise
  // starts the run to the negative end (the caller waits for it) and takes
  // that end as 0.
  bool Init(bool home) override;
  bool Busy() override;
  // Whole steps only; the fraction carries over to the next move.
  void Move(float x, TMotorRefers refers, bool wait) override;
  void Stop() override {}

  // True when the last step run ended on a limit switch instead of its
  // count (for callers that waited with Wait() rather than a waited Move).
  bool StoppedAtLimit() { return (Status() & kOmegaStatusLimit) != 0; }
  bool CheckHardware();
  void WriteCommand(TWriteCommand command, bool positive, bool third);
  void WriteData(std::uint8_t value);
  void WriteInit();
  void SetVelocityRate(std::uint8_t code);
  // Runs to an end at speed; speeds outside 20..255 send nothing.
  void MoveEnd(bool positive, std::uint16_t speed);

  // The rate code the controller takes for v mm/s.
  static std::uint8_t RateCodeFor(float v);

  float CommandedPosition = 0.0F;
  float TargetPosition = 0.0F;
  std::uint8_t RateCode = 0;

 private:
  TPortEx* Channel();
  std::uint8_t Status();
};

}  // namespace scanner
