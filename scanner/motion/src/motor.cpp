/*
 * Holds what every motor shares: settings, the home offset, and one fault that the first SetFault
 * fixes until ClearFault. Wait uses a time limit that ExpectTravel sets for the next call only.
 * Without a device, the base simulates motion: Move sets a deadline from distance and velocity,
 * and Busy stays true until it passes. Subclasses replace the device calls and reuse DistanceFor,
 * ExpectTravel, Wait and CheckArrival.
 */
#include "scanner/motion/motor.h"

#include <cmath>

#include "scanner/motion/number_text.h"

namespace scanner {

TMotor::TMotor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
               float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
               float maxVelocity, std::uint16_t edges, std::int32_t loLimit,
               std::int32_t hiLimit)
    : Velocity(workVelocity),
      Axis(axis),
      DelayMs(delayMs),
      PulsesPerMM(pulsesPerMM),
      StepsPerMM(stepsPerMM),
      StageSize(stageSize),
      MinVelocity(minVelocity),
      WorkVelocity(workVelocity),
      MaxVelocity(maxVelocity),
      Edges(edges),
      LoLimit(loLimit),
      HiLimit(hiLimit),
      context_(context) {}

float TMotor::AbsolutePosition() { return 0.0F; }

void TMotor::SetVelocity(float v) { Velocity = v; }

bool TMotor::Init(bool) {
  Initialized = true;
  return true;
}

bool TMotor::Busy() {
  return Clock().TickMs() < BusyUntil;
}

void TMotor::Move(float x, TMotorRefers refers, bool wait) {
  const float d = DistanceFor(x, refers);
  if (std::fabs(Velocity) > 0.0F) {
    // For example, 10 mm at 5 mm/s is 2000 ms, with the delay added on top.
    const auto travelMs = static_cast<std::uint32_t>(std::lround(std::fabs(d / Velocity) * 1000.0F));
    BusyUntil = travelMs + Clock().TickMs() + static_cast<std::uint32_t>(DelayMs);
    ExpectTravel(d);
  } else {
    // With zero velocity no deadline is set, so the move neither waits nor counts as busy.
    BusyUntil = 0;
  }
  if (wait && BusyUntil != 0) Wait();
}

void TMotor::Stop() {}

void TMotor::Delay() { Clock().SleepMs(DelayMs); }

float TMotor::Position(TMotorRefers refers) {
  switch (refers) {
    case TMotorRefers::mrAbsolute: return AbsolutePosition();
    // Home positions are measured from HomePosition, and a relative position is always 0.
    case TMotorRefers::mrHome: return AbsolutePosition() - HomePosition;
    case TMotorRefers::mrRelative: break;
  }
  return 0.0F;
}

void TMotor::SetHome() { HomePosition = AbsolutePosition(); }

bool TMotor::Wait() {
  const std::uint32_t start = Clock().TickMs();
  const std::int32_t limitMs = waitLimitMs_;
  // The limit serves one Wait only; the next one falls back to the default unless ExpectTravel
  // runs again.
  waitLimitMs_ = kDefaultWaitMs;
  while (Busy()) {
    if (static_cast<std::int32_t>(Clock().TickMs() - start) >= limitMs) {
      SetFault(MotionFault::MoveTimeout,
               std::string("axis ") + AxisLetter() + " still moving after " +
                   std::to_string(limitMs) + " ms");
      return false;
    }
    // Lets station time pass between polls of a motor whose Busy costs none.
    Clock().SleepMs(1);
  }
  // A Busy that could not ask the controller says "not busy"; that is no arrival.
  return fault_ != MotionFault::NoReply && fault_ != MotionFault::GarbledReply;
}

void TMotor::ClearFault() {
  fault_ = MotionFault::None;
  faultText_.clear();
}

float TMotor::DistanceFor(float x, TMotorRefers refers) {
  switch (refers) {
    case TMotorRefers::mrRelative: return x;
    // A home target lies at HomePosition + x, so the distance is that minus the current position.
    case TMotorRefers::mrHome: return x - AbsolutePosition() + HomePosition;
    case TMotorRefers::mrAbsolute: return x - AbsolutePosition();
  }
  return x;
}

void TMotor::ExpectTravel(float distanceMm) {
  const float speed = std::fabs(Velocity) > 0.0F ? std::fabs(Velocity) : 1.0F;
  // The limit is twice the travel time plus twice the delay plus 5 s. For example, 10 mm at 5 mm/s
  // with DelayMs 100 gives 4000 + 200 + 5000 = 9200 ms. The result never exceeds kDefaultWaitMs.
  const double ms = 2.0 * std::fabs(static_cast<double>(distanceMm / speed)) * 1000.0 +
                    2.0 * DelayMs + 5000.0;
  waitLimitMs_ = ms < kDefaultWaitMs ? static_cast<std::int32_t>(ms) : kDefaultWaitMs;
}

void TMotor::CheckArrival(float targetMm) {
  if (fault_ != MotionFault::None) return;  // the position would not be trustworthy
  const float position = AbsolutePosition();
  const float step = StepsPerMM != 0.0F ? 1.0F / std::fabs(StepsPerMM) : 0.0F;
  // The tolerance is one and a half steps, but at least 1 µm; 400 steps/mm gives 0.00375 mm.
  const float tolerance = std::fmax(1.5F * step, 0.001F);
  if (std::fabs(position - targetMm) > tolerance) {
    SetFault(MotionFault::TargetNotReached,
             std::string("axis ") + AxisLetter() + " stopped at " + FloatToStrIndep(static_cast<double>(position)) +
                 " mm instead of " + FloatToStrIndep(static_cast<double>(targetMm)) + " mm");
  }
}

void TMotor::SetFault(MotionFault fault, std::string text) {
  // The first fault wins, and later ones are dropped until ClearFault.
  if (fault_ != MotionFault::None) return;
  fault_ = fault;
  faultText_ = std::move(text);
}

}  // namespace scanner
