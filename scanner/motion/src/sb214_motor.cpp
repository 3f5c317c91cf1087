/*
 * Drives one axis through the ACS library link whose handle sits in the shared MotionContext, not
 * through a serial line. Every query goes through Transaction, which sends the command and polls
 * until the library has no reply pending, recording a NoReply fault when the context's reply
 * time-out runs out. Positions and velocities are turned into controller counts with StepsPerMM
 * and written as whole numbers by Counts. Init needs an open handle; it enables the axis and
 * resends the current velocity, so the handle must be opened before it is called.
 */
#include "scanner/motion/sb214_motor.h"

#include <cstdio>
#include <string>

#include "scanner/motion/reply_parsers.h"

namespace scanner {
namespace {

// Rounds to the nearest whole count with no decimals, e.g. 2.5 mm at 2000 steps per mm gives
// "5000".
std::string Counts(double value) {
  char text[48];
  // + 0.0 turns a negative zero (0 mm times a reversed scale) into "0".
  std::snprintf(text, sizeof text, "%.0f", value + 0.0);
  return text;
}

}  // namespace

TSB214Motor::TSB214Motor(MotionContext& context, TAcsLibrary& library, TAxis axis,
                         std::int32_t delayMs, float pulsesPerMM, float stepsPerMM,
                         float stageSize, float minVelocity, float workVelocity,
                         float maxVelocity, std::uint16_t edges)
    : TMotor(context, axis, delayMs, pulsesPerMM, stepsPerMM, stageSize, minVelocity,
             workVelocity, maxVelocity, edges, 0, 0),
      library_(library) {
  MotorType = TMotorType::mtSB214;
}

// Returns false only on a time-out. On success the answer sits in the library's reply buffer,
// where callers read it with ReplyText.
bool TSB214Motor::Transaction(std::string_view command) {
  const std::int32_t handle = Context().ACSHandle;
  library_.Send(handle, command);
  const std::uint32_t start = Clock().TickMs();
  while (library_.ReplyPending(handle)) {
    // The unsigned difference cast to signed stays right across a tick counter wrap.
    if (static_cast<std::int32_t>(Clock().TickMs() - start) >= Context().ReplyTimeoutMs) {
      // Clears the reply so a partial answer is not parsed by the next reader.
      library_.ClearReply();
      SetFault(MotionFault::NoReply, "no reply to \"" + std::string(TrimReply(command)) + "\" for axis " +
                                         std::string(1, AxisLetter()) + " within " +
                                         std::to_string(Context().ReplyTimeoutMs) + " ms");
      return false;
    }
    // A zero delay must still let the controller's time pass.
    if (DelayMs > 0) {
      Delay();
    } else {
      Clock().SleepMs(1);
    }
  }
  library_.ReadReply(handle);
  return true;
}

bool TSB214Motor::Init(bool) {
  // The flag depends only on the handle being open; the result of the enable command is not
  // checked.
  Initialized = Context().ACSHandle != 0;
  if (Initialized) {
    Transaction(std::string(" S") + AxisLetter() + "MO1");
    SetVelocity(Velocity);
  }
  return Initialized;
}

float TSB214Motor::AbsolutePosition() {
  library_.ClearReply();
  // A time-out, an unparsable reply and a zero scale all give 0 mm, so callers cannot tell them
  // from a real zero.
  if (!Transaction(std::string(" R") + AxisLetter() + "CP")) return 0.0F;
  const auto steps = ParseSb212PositionSteps(library_.ReplyText());
  // E.g. a reply of 25000 steps at 10000 steps per mm gives 2.5 mm.
  return steps && StepsPerMM != 0.0F ? *steps / StepsPerMM : 0.0F;
}

void TSB214Motor::SetVelocity(float v) {
  // A velocity outside the limits is ignored and leaves Velocity unchanged.
  if (!InLimits(v)) return;
  Velocity = v;
  // The gain set lives on the X channel whichever axis asks: a slow X
  // needs the stiff set, anything else the fast one.
  if (Axis == TAxis::aX && v <= 1.0F) {
    SendCommand("ADXSE8 300");
    SendCommand("ADXSE22 2000");
    SendCommand("SXGA10");
  } else {
    SendCommand("ADXSE8 900");
    SendCommand("ADXSE22 300");
    SendCommand("SXGA14");
  }
  // E.g. 20 mm/s on X at 10000 steps per mm sends "SXLV200000".
  SendCommand(std::string("S") + AxisLetter() + "LV" + Counts(static_cast<double>(v) * static_cast<double>(StepsPerMM)));
  Delay();
  library_.ReadReply(Context().ACSHandle);
}

bool TSB214Motor::Busy() {
  library_.ClearReply();
  if (!Transaction("T0")) return false;
  return ParseSb214Busy(library_.ReplyText(), AxisLetter()).value_or(false);
}

void TSB214Motor::Move(float x, TMotorRefers refers, bool wait) {
  // Every move is sent as a relative one, so the absolute and home cases first read the current
  // position. E.g. start 10 mm, target 15 mm absolute gives d = 5 mm, which is 50000 counts at
  // 10000 steps per mm.
  const float start = refers == TMotorRefers::mrRelative ? 0.0F : AbsolutePosition();
  const float d = refers == TMotorRefers::mrRelative ? x
                  : refers == TMotorRefers::mrHome   ? x - start + HomePosition
                                                     : x - start;
  SendCommand(std::string(" S") + AxisLetter() + "RP" + Counts(static_cast<double>(d) * static_cast<double>(StepsPerMM)));
  // RP only sets the relative distance; the B command begins the motion.
  Transaction(std::string(" B") + AxisLetter());
  if (!wait) return;
  ExpectTravel(d);
  Delay();
  // The arrival check runs only when Wait reports a stop, and never for relative moves, whose
  // start is taken as 0 and so gives no real target.
  if (Wait() && refers != TMotorRefers::mrRelative) CheckArrival(start + d);
}

void TSB214Motor::Stop() { SendCommand(std::string(" K") + AxisLetter()); }

}  // namespace scanner
