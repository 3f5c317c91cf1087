// A train table: a one-axis stage (two axes for the PI two-axis model)
// whose carriage is read either by its own motor or by an external encoder
// on a line of its own (a laser interferometer or a Heidenhain gauge
// display), and which can switch a spinning target on and off. The base
// holds the encoder side; one derived class per stage model adds the motor
// and its homing (train_tables.h).
//
// Lifecycle: the constructor opens the lines and homes; Initialized and
// Error say how it went, ErrorDescription() in words and FailureText() in
// detail. Main thread only; construction blocks while homing, each wait
// bounded on the environment's clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "scanner/motion/motion_context.h"
#include "scanner/motion/motor.h"
#include "scanner/motion/scan_table.h"
#include "scanner/motion/terminal.h"

namespace scanner {

enum class TEncoderKind : std::uint8_t { ekMotor = 0, ekInterferometer = 1, ekHeidenhain = 2 };
enum class TTrainKind : std::uint8_t {
  tkOmega = 0, tkPI = 1, tkAerotech = 2, tkPZT = 3, tkTHK = 4, tkOFD = 5, tkFaulhaber = 6
};
enum class TTargetKind : std::uint8_t { tkDisk = 0, tkGermanium = 1, tkOther = 2 };
enum class TTargetSpinning : std::uint8_t { tsManual = 0, tsAutomatic = 1 };
enum class TTrainTableError : std::uint8_t {
  tteNone = 0, tteTerminal = 1, tteInterferometer = 2, tteHeidenhain = 3, tteMotor = 4, tteCollision = 5
};

inline constexpr const char* kZeroInterferometerText = "Please, zero the Interferometer, use CLR button.";
inline constexpr const char* kZeroHeidenhainText = "Please, zero the Heidenhain, use CL button.";
inline constexpr const char* kTargetOnText = "Please, turn ON the target.";
inline constexpr const char* kTargetOffText = "Please, turn OFF the target.";

class TTrainTable {
 public:
  virtual ~TTrainTable();
  TTrainTable(const TTrainTable&) = delete;
  TTrainTable& operator=(const TTrainTable&) = delete;

  // The carriage in mm: the motor's position from its home, or the
  // instrument's reading. Nothing (and FailureText() says why) when the
  // instrument's reply is missing, cut short or not a reading, or when the
  // table has no motor on that axis.
  std::optional<float> GetEncoderPosition(TAxis axis);
  // Makes the carriage's place the zero: the motor's home, or the
  // operator is asked to press the instrument's zero button.
  void ResetEncoder();
  // Empty for tteNone, else the error in the operator's words.
  std::string ErrorDescription() const;
  // Switches a disk target's drive: through the encoder line's DTR signal
  // (tsAutomatic) or by asking the operator. Nothing happens for other
  // targets or when the target is already so.
  void SetTargetSpin(bool on);

  // What went wrong last, in detail; empty when nothing did.
  const std::string& FailureText() const { return failure_; }
  MotionContext& Context() { return context_; }

  bool Initialized = true;
  TTrainTableError Error = TTrainTableError::tteNone;
  TEncoderKind Encoder;
  TTargetKind TargetKind = TTargetKind::tkDisk;
  TTargetSpinning TargetSpinning = TTargetSpinning::tsManual;
  bool TargetSpinOn = false;
  std::int32_t SpinUpDelay = 0;    // ms
  std::int32_t SpinDownDelay = 0;  // ms
  std::unique_ptr<TTerminal> EncoderLine;
  std::unique_ptr<TMotor> XMotor;
  std::unique_ptr<TMotor> YMotor;

  // How long an instrument may take for its whole reply.
  static constexpr std::int32_t kInterferometerReplyMs = 250;
  static constexpr std::int32_t kHeidenhainReplyMs = 100;

 protected:
  // Opens the encoder line on encoderPort and checks that its instrument
  // answers; then the motor's line on motorPort (the same line when both
  // ports are equal).
  TTrainTable(TableEnvironment& environment, std::uint16_t motorPort, TEncoderKind encoder,
              std::uint16_t encoderPort);

  TableEnvironment& Environment() { return environment_; }
  // Initialized false with the error and its detail; the first detail stays.
  void Fail(TTrainTableError error, std::string detail);
  // Stops the motors in service; a serial motor only while its line is open.
  void StopMotors();

 private:
  // Sends the instrument's request and reads its whole reply; the reply's
  // bytes, or nothing when none came.
  std::optional<std::string> AskInstrument();
  void Inform(const std::string& text);

  TableEnvironment& environment_;
  MotionContext context_;
  std::unique_ptr<TTerminal> motorLine_;  // only when it is not the encoder line
  std::string failure_;
};

}  // namespace scanner
