// An axis on the MM2000 controller: text commands carried byte by byte over
// a handshake on two port registers (data at BasePort, status and the
// host's strobe at BasePort + 1). Every wait of the handshake is a busy
// poll bounded by DelayMs reads, so a silent controller costs a bounded
// number of reads and never a hang.
#pragma once

#include <cstdint>
#include <string>

#include "scanner/motion/motor.h"
#include "scanner/motion/port_io.h"

namespace scanner {

class TMM2000Motor final : public TMotor {
 public:
  // The port space must outlive the motor.
  TMM2000Motor(MotionContext& context, PortIO& io, TAxis axis, std::int32_t delayMs,
               float pulsesPerMM, float stepsPerMM, float stageSize, float minVelocity,
               float workVelocity, float maxVelocity, std::uint16_t edges, std::int32_t loLimit,
               std::int32_t hiLimit);

  // Unanswered or not a whole number: 0, with NoReply or GarbledReply kept.
  float AbsolutePosition() override;
  void SetVelocity(float v) override;
  // With home: fails unless the controller names itself; otherwise runs to
  // the negative switch and takes it as the origin.
  bool Init(bool home) override;
  bool Busy() override;
  void Move(float x, TMotorRefers refers, bool wait) override;
  void Stop() override;
  // DelayMs is a poll count here; the pause is a thousandth of it.
  void Delay() override;

  std::uint8_t Read(std::uint16_t address) { return io_.In(address); }
  void Write(std::uint16_t address, std::uint8_t value) { io_.Out(address, value); }
  bool Available(std::uint8_t expected);
  bool DAVEnabled();
  // Abandons the command silently when the handshake stalls; false then.
  bool WriteCommand(const std::string& command);
  // What came before the handshake stalled, or "" when the controller did
  // not settle after its answer.
  std::string ReadCommand();
  void SetDAValue(char channel, std::uint8_t value);

  std::uint16_t BasePort = 832;

 private:
  std::string Query(const std::string& command);
  PortIO& io_;
};

}  // namespace scanner
