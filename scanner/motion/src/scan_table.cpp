/*
 * Holds the X and Y motors of a table, which share one MotionContext that carries the clock, the
 * reply time-out and the open serial line. CommonMove starts both axes without waiting and then
 * WaitForBoth waits for each and checks where it stopped. Failures are kept as text: Fail stores
 * only the first one, FailureText falls back to the first motor fault, and ClearFailure resets
 * both. OpenLine opens the serial line and hands it to the motors through the context; CloseLine
 * takes it back.
 */
#include "scanner/motion/scan_table.h"

#include <cmath>

#include "scanner/motion/number_text.h"

namespace scanner {

// The reply time-out is copied into the context because the motors read it from there, not from
// the environment.
TScanTable::TScanTable(TableEnvironment& environment)
    : environment_(environment), context_(environment.Clock) {
  context_.ReplyTimeoutMs = environment.ReplyTimeoutMs;
}

void TScanTable::CommonMove(float x, float y, bool wait) {
  // Both moves start with wait false so the two axes travel at the same time.
  XMotor->Move(x, TMotorRefers::mrAbsolute, false);
  YMotor->Move(y, TMotorRefers::mrAbsolute, false);
  if (wait) WaitForBoth(x, y);
}

std::string TScanTable::FailureText() const {
  if (!failure_.empty()) return failure_;
  // X is looked at before Y, so an X fault is reported when both axes have one.
  for (const TMotor* motor : {XMotor.get(), YMotor.get()}) {
    if (motor != nullptr && motor->LastFault() != MotionFault::None) return motor->FaultText();
  }
  return {};
}

void TScanTable::ClearFailure() {
  failure_.clear();
  for (TMotor* motor : {XMotor.get(), YMotor.get()}) {
    if (motor != nullptr) motor->ClearFault();
  }
}

void TScanTable::Fail(std::string text) {
  // Later failures are dropped so the message names the first cause.
  if (failure_.empty()) failure_ = std::move(text);
}

void TScanTable::WaitForBoth(float x, float y) {
  // No move of the table is longer than the stage; waiting for that long
  // and no longer finds a stalled drive in seconds, not minutes.
  for (TMotor* motor : {XMotor.get(), YMotor.get()}) {
    // Motors with a stage size of 0 keep whatever travel was set before.
    if (motor->StageSize > 0.0F) motor->ExpectTravel(motor->StageSize);
  }
  XMotor->Delay();
  YMotor->Delay();
  // Both waits run even when X does not stop, and only an axis whose wait reports a stop has its
  // arrival checked.
  const bool xStopped = XMotor->Wait();
  const bool yStopped = YMotor->Wait();
  if (xStopped) CheckArrival(*XMotor, "X", x);
  if (yStopped) CheckArrival(*YMotor, "Y", y);
}

void TScanTable::CheckArrival(TMotor& motor, const char* name, float target) {
  // An axis without a drive has no position to check.
  if (motor.MotorType == TMotorType::mtNone || motor.LastFault() != MotionFault::None) return;
  const float position = motor.Position(TMotorRefers::mrAbsolute);
  // Reading the position can itself fault, and a position read that way is not compared.
  if (motor.LastFault() != MotionFault::None) return;
  const float step = motor.StepsPerMM != 0.0F ? 1.0F / std::fabs(motor.StepsPerMM) : 0.0F;
  // The tolerance is 1.5 steps, never below 0.001 mm: 2000 steps per mm gives 0.00075 mm, raised
  // to 0.001; 400 gives 0.00375 mm; a zero scale gives 0.001.
  if (std::fabs(position - target) > std::fmax(1.5F * step, 0.001F)) {
    Fail(std::string("the table's ") + name + " axis stopped at " + FloatToStrIndep(static_cast<double>(position)) +
         " mm instead of " + FloatToStrIndep(static_cast<double>(target)) + " mm");
  }
}

bool TScanTable::OpenLine(std::uint16_t port) {
  // The old line is closed first, so a reopen of the same device is not refused by its exclusive
  // lock.
  CloseLine();
  // 9600 baud, 8 data bits, parity 0 (none) and stop bits 0, which the terminal treats as one.
  auto line = std::make_unique<TTerminal>(environment_.Clock, environment_.SerialPorts, port,
                                          static_cast<std::uint16_t>(9600), static_cast<std::uint8_t>(8),
                                          static_cast<std::uint8_t>(0), static_cast<std::uint8_t>(0));
  if (!line->OK()) {
    const std::string device = environment_.SerialPorts.DeviceFor(port);
    Fail("the serial port COM" + std::to_string(port) + (device.empty() ? "" : " (" + device + ")") +
         " did not open");
    return false;
  }
  line_ = std::move(line);
  // Term is set only after a good open, so the motors see nullptr until then.
  context_.Term = line_.get();
  return true;
}

void TScanTable::CloseLine() {
  // Term is cleared before the terminal is destroyed, so the context never points at a freed line.
  context_.Term = nullptr;
  line_.reset();
}

TScanTable1000::TScanTable1000(TableEnvironment& environment) : TScanTable(environment) {
  // Both axes are placeholder motors with every scale at zero; Init below opens nothing and just
  // reports success.
  XMotor = std::make_unique<TMotor>(Context(), TAxis::aX, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  YMotor = std::make_unique<TMotor>(Context(), TAxis::aY, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

bool TScanTable1000::Init(std::uint16_t, bool) {
  Initialized = true;
  return true;
}

// The port number is used as the card's base address; the gains come from PI500.cfg in the working
// directory, or in the current directory when none is set.
PiHomingOptions TScanTable::PiCardHoming(std::uint16_t port) {
  PiHomingOptions options;
  options.BaseAddress = port;
  const std::filesystem::path directory = environment_.WorkingDirectory.empty()
                                              ? std::filesystem::current_path()
                                              : environment_.WorkingDirectory;
  options.Gains = ReadPiGains(directory / "PI500.cfg");
  options.AskAbort = environment_.AskAbort;
  return options;
}

}  // namespace scanner
