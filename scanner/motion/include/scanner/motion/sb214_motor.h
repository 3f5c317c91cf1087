// An axis of the Nanomotion stage on an ACS controller, reached through the
// ACS communication library over the link the microscope table opened
// (Context().ACSHandle). The library belongs to the table; the motor only
// borrows it and shares its reply buffer with the other axis.
//
// A transaction sends a command and waits, one Delay at a time, while the
// library reports the reply pending; a controller that never finishes ends
// the wait after ReplyTimeoutMs with NoReply instead of hanging.
#pragma once

#include <string_view>

#include "scanner/motion/acs_library.h"
#include "scanner/motion/motor.h"

namespace scanner {

class TSB214Motor final : public TMotor {
 public:
  // The library must outlive the motor.
  TSB214Motor(MotionContext& context, TAcsLibrary& library, TAxis axis, std::int32_t delayMs,
              float pulsesPerMM, float stepsPerMM, float stageSize, float minVelocity,
              float workVelocity, float maxVelocity, std::uint16_t edges);

  // False without an open link; otherwise switches the motor on and sets
  // the velocity. The home flag is not used: the table homes the stage.
  bool Init(bool home) override;
  // A reply without a number reads as 0.
  float AbsolutePosition() override;
  // Also switches the controller's X gain set between slow (v <= 1 mm/s on
  // X) and fast work.
  void SetVelocity(float v) override;
  bool Busy() override;
  void Move(float x, TMotorRefers refers, bool wait) override;
  void Stop() override;

  // Send, wait while the reply is pending, read it. False (and NoReply)
  // when the reply never completed.
  bool Transaction(std::string_view command);
  void SendCommand(std::string_view command) { library_.Send(Context().ACSHandle, command); }
  TAcsLibrary& Library() { return library_; }

 private:
  TAcsLibrary& library_;
};

}  // namespace scanner
