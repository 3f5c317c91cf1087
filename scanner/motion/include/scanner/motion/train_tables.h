// The train table models: one class per stage, each adding its motor(s)
// and homing to the encoder side of TTrainTable. Each constructor runs its
// start-up only when the encoder side came up; a failed start-up leaves
// Initialized false and Error tteMotor (tteCollision when the operator
// would not let the PI two-axis stage move up).
#pragma once

#include <cstdint>
#include <memory>

#include "scanner/motion/port_ex.h"
#include "scanner/motion/qfl_wrapper.h"
#include "scanner/motion/train_table.h"

namespace scanner {

// The Omega controller's channel A at I/O base motorPort.
class TTrainTableOmega final : public TTrainTable {
 public:
  TTrainTableOmega(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                   std::uint16_t encoderPort, bool home);
  ~TTrainTableOmega() override;

 private:
  std::unique_ptr<TPortEx> port_;
};

// What both PI card models share: the card at I/O base motorPort, found,
// reset and given its gains.
class TPiCardTrainTable : public TTrainTable {
 public:
  ~TPiCardTrainTable() override;

  // The longest the carriages may take to come to rest after a move.
  static constexpr std::int32_t kSettleLimitMs = 30000;

 protected:
  TPiCardTrainTable(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                    std::uint16_t encoderPort);
  // Loads the card library, finds the card and sends the reset and the
  // gains; false (with the failure) when a step failed.
  bool StartCard(std::uint16_t motorPort);
  // Waits for both card axes to come to rest; false (with the failure) when they did not.
  bool Settle();
  std::unique_ptr<TMotor> MakeMotor(TAxis axis, float workVelocity);

  std::unique_ptr<TQflWrapper> card_;
};

// One axis on the PI card, homed at the high end.
class TTrainTablePI final : public TPiCardTrainTable {
 public:
  TTrainTablePI(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                std::uint16_t encoderPort, bool home);
};

// Two axes on the PI card; homing moves Y up only once the operator has
// confirmed that the way is clear.
class TTrainTablePI2Axis final : public TPiCardTrainTable {
 public:
  TTrainTablePI2Axis(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                     std::uint16_t encoderPort, bool home);

  static constexpr const char* kMoveUpQuestion = "Can The Motor Move Up Safely Ahead?";
};

// The serial-line models: an IMS controller (Aerotech, THK, OFD), the
// piezo controller (PZT) or a Faulhaber controller on COM motorPort.
class TTrainTableAerotech final : public TTrainTable {
 public:
  TTrainTableAerotech(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                      std::uint16_t encoderPort, bool home);
  ~TTrainTableAerotech() override { StopMotors(); }
};

class TTrainTablePZT final : public TTrainTable {
 public:
  TTrainTablePZT(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                 std::uint16_t encoderPort, bool home);
  ~TTrainTablePZT() override { StopMotors(); }
};

class TTrainTableTHK final : public TTrainTable {
 public:
  TTrainTableTHK(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                 std::uint16_t encoderPort, bool home);
  ~TTrainTableTHK() override { StopMotors(); }
};

// The IMS controller with its ramp, currents and speed set first.
class TTrainTableOFD final : public TTrainTable {
 public:
  TTrainTableOFD(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                 std::uint16_t encoderPort, bool home);
  ~TTrainTableOFD() override { StopMotors(); }
};

class TTrainTableFaulhaber final : public TTrainTable {
 public:
  TTrainTableFaulhaber(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
                       std::uint16_t encoderPort, bool home);
  ~TTrainTableFaulhaber() override { StopMotors(); }
};

// The one-axis model of kind.
std::unique_ptr<TTrainTable> MakeTrainTable(TTrainKind kind, TableEnvironment& environment, std::uint16_t motorPort,
                                            TEncoderKind encoder, std::uint16_t encoderPort, bool home);

}  // namespace scanner
