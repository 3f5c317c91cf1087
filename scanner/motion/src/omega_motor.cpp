/*
 * Drives one stepper axis through the TPortEx channel picked by its axis index. Each command, data
 * or status access swaps in a control value, touches the register and restores the old control
 * value; writes then wait Delay(). Move keeps the requested TargetPosition apart from the
 * CommandedPosition reached by whole steps, so rounding remainders carry into later moves.
 */
#include "scanner/motion/omega_motor.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "scanner/motion/port_ex.h"

namespace scanner {

TOmegaMotor::TOmegaMotor(MotionContext& context, TAxis axis, std::int32_t delayMs,
                         float pulsesPerMM, float stepsPerMM, float stageSize, float minVelocity,
                         float workVelocity, float maxVelocity, std::uint16_t edges,
                         std::int32_t loLimit, std::int32_t hiLimit)
    : TMotor(context, axis, delayMs, pulsesPerMM, stepsPerMM, stageSize, minVelocity,
             workVelocity, maxVelocity, edges, loLimit, hiLimit) {
  MotorType = TMotorType::mtOmega;
}

TPortEx* TOmegaMotor::Channel() { return Context().Port[AxisIndex(Axis)]; }

// A controller counts as present when the control register reads back exactly the enabled value
// just written to it.
bool TOmegaMotor::CheckHardware() {
  TPortEx* port = Channel();
  if (port == nullptr) return false;
  const std::uint8_t v = port->InitControlRegister(true);
  port->WriteControlRegister(v);
  return port->ReadControlRegister() == v;
}

// The byte is the command code ORed with 0x40, plus 0x10 unless third is set, plus 0x08 for the
// negative direction.
void TOmegaMotor::WriteCommand(TWriteCommand command, bool positive, bool third) {
  TPortEx* port = Channel();
  if (port == nullptr) return;
  const std::uint8_t old = port->WriteControlRegister(port->InitControlRegister(true));
  unsigned byte = static_cast<unsigned>(command) | 0x40U;
  if (!third) byte += 0x10U;
  if (!positive) byte += 0x08U;
  port->WriteCommandRegister(static_cast<std::uint8_t>(byte));
  port->WriteControlRegister(old);
  Delay();
}

void TOmegaMotor::WriteData(std::uint8_t value) {
  TPortEx* port = Channel();
  if (port == nullptr) return;
  const std::uint8_t old = port->WriteControlRegister(port->InitControlRegister(false));
  port->WriteDataRegister(value);
  port->WriteControlRegister(old);
  Delay();
}

void TOmegaMotor::WriteInit() {
  TPortEx* port = Channel();
  if (port == nullptr) return;
  const std::uint8_t old = port->WriteControlRegister(port->InitControlRegister(true));
  port->WriteCommandRegister(2);
  port->WriteControlRegister(old);
  Delay();
}

// The rate code goes second in a fixed four-byte sequence after WriteInit; RateCode keeps the last
// code sent.
void TOmegaMotor::SetVelocityRate(std::uint8_t code) {
  RateCode = code;
  WriteInit();
  WriteData(100);
  WriteData(code);
  WriteData(50);
  WriteData(0);
  Delay();
}

// Speeds outside 20..255 are ignored; the rest fit the single data byte that follows the limit
// command.
void TOmegaMotor::MoveEnd(bool positive, std::uint16_t speed) {
  if (speed < 20 || speed > 255) return;
  WriteCommand(TWriteCommand::wcMoveLimit, positive, false);
  WriteData(static_cast<std::uint8_t>(speed));
}

// Rounds a quadratic in v and keeps its low eight bits: v = 1 gives 72.30, sent as 72; v = 5 gives
// 17.37, sent as 17.
std::uint8_t TOmegaMotor::RateCodeFor(float v) {
  const double x = static_cast<double>(v);
  const double code = 2.82925 * x * x - 30.7091875 * x + 100.18009375;
  const auto whole = static_cast<long long>(std::llround(code));
  return static_cast<std::uint8_t>(static_cast<unsigned long long>(whole) & 0xFFU);
}

void TOmegaMotor::SetVelocity(float v) { SetVelocityRate(RateCodeFor(v)); }

// Without homing the axis is only marked ready. Homing writes 0 and later 1 to two per-axis
// addresses (axis index 1: base + 4, then base + 5), sends the axis toward its negative limit at
// speed 50 and zeroes both positions before SetHome.
bool TOmegaMotor::Init(bool home) {
  if (!home) {
    Initialized = true;
    return Initialized;
  }
  if (!CheckHardware()) {
    Initialized = false;
    SetFault(MotionFault::NoReply, std::string("no Omega controller answers for axis ") + AxisLetter());
    return false;
  }
  const std::uint16_t base = Channel()->BaseAddress;
  const auto axis = static_cast<int>(AxisIndex(Axis));
  Channel()->Write(static_cast<std::uint16_t>(base + 3 + axis), 0);
  Delay();
  SetVelocity(Velocity);
  MoveEnd(false, 50);
  CommandedPosition = 0.0F;
  Channel()->Write(static_cast<std::uint16_t>(base + 2 + 3 * axis), 1);
  Delay();
  TargetPosition = 0.0F;
  SetHome();
  Initialized = true;
  return Initialized;
}

std::uint8_t TOmegaMotor::Status() {
  TPortEx* port = Channel();
  if (port == nullptr) return 0;
  const std::uint8_t old = port->WriteControlRegister(port->InitControlRegister(true));
  const std::uint8_t s = port->ReadStatusRegister();
  port->WriteControlRegister(old);
  return s;
}

bool TOmegaMotor::Busy() { return (Status() & kOmegaStatusBusy) != 0; }

// At 100 steps/mm a move to 0.004 sends nothing; a further relative 0.004 brings the target to
// 0.008, which rounds to 1 step and sets CommandedPosition to 0.01.
void TOmegaMotor::Move(float x, TMotorRefers refers, bool wait) {
  const float d = refers == TMotorRefers::mrRelative ? x
                  : refers == TMotorRefers::mrHome   ? x - TargetPosition + HomePosition
                                                     : x - TargetPosition;
  TargetPosition += d;
  if (StepsPerMM == 0.0F) return;
  // In double: in float, 1.005 mm at 100 steps/mm lands on exactly 100.5
  // and would round up to a step the caller never asked for.
  const long steps = std::lround(static_cast<double>(TargetPosition - CommandedPosition) *
                                 static_cast<double>(StepsPerMM));
  CommandedPosition += static_cast<float>(steps) / StepsPerMM;
  if (steps == 0) return;
  WriteCommand(TWriteCommand::wcManySteps, steps > 0, false);
  // The count goes out as |steps| - 1 in three bytes, low first: -300 steps sends the
  // negative-direction command, then 0x2B, 0x01, 0x00.
  const auto n = static_cast<unsigned long>(std::labs(steps) - 1);
  WriteData(static_cast<std::uint8_t>(n & 0xFFU));
  WriteData(static_cast<std::uint8_t>((n >> 8) & 0xFFU));
  WriteData(static_cast<std::uint8_t>((n >> 16) & 0xFFU));
  if (!wait) return;
  // ExpectTravel gets the distance the whole steps cover, not the request; a failed Wait skips the
  // limit check.
  ExpectTravel(static_cast<float>(steps) / StepsPerMM);
  if (!Wait()) return;
  // The bookkept position is only as good as the run that ended: one cut
  // short at a switch is no arrival.
  if ((Status() & kOmegaStatusLimit) != 0) {
    SetFault(MotionFault::TargetNotReached,
             std::string("axis ") + AxisLetter() + " stopped at a limit switch");
  }
}

}  // namespace scanner
