// One stage axis, whatever drives it. The base class is itself a complete
// motor: a timed simulation for axes without a controllable drive.
//
// Lengths are millimetres and velocities millimetres per second; each
// driver converts to its controller's units with StepsPerMM (negative
// reverses the controller's sense).
//
// Failures: the operations keep their plain results (a position, a busy
// flag), so a controller that stops answering cannot hang the caller: every
// query and every Wait has a time-out on the context's clock. What went
// wrong is kept in LastFault()/FaultText() until ClearFault(); a waited
// move that ends away from its target sets TargetNotReached instead of
// passing silently.
#pragma once

#include <cstdint>
#include <string>

#include "scanner/motion/motion_context.h"

namespace scanner {

enum class TDirection : std::uint8_t { ePositive = 0, eNegative = 1 };
enum class TMotorRefers : std::uint8_t { mrRelative = 0, mrHome = 1, mrAbsolute = 2 };
enum class TMotorType : std::uint8_t {
  mtNone = 0, mtIMS = 1, mtOmega = 2, mtSB212 = 3, mtSB214 = 4,
  mtAcspl = 5, mtC842 = 6, mtMM2000 = 7, mtPZT = 8, mtFaulhaber = 9
};

enum class MotionFault : std::uint8_t {
  None,
  NoReply,           // a query went unanswered for ReplyTimeoutMs
  GarbledReply,      // answers came but never in the expected form
  MoveTimeout,       // the axis still reported busy when its wait ran out
  TargetNotReached,  // the axis stopped, but not where it was sent (limit, stall)
  WriteFailed,       // the line refused the command
  Unconfigured,      // the axis's settings are incomplete and nobody can complete them
};

class TMotor {
 public:
  // Talks to no hardware. The context must outlive the motor.
  TMotor(MotionContext& context, TAxis axis, std::int32_t delayMs, float pulsesPerMM,
         float stepsPerMM, float stageSize, float minVelocity, float workVelocity,
         float maxVelocity, std::uint16_t edges, std::int32_t loLimit, std::int32_t hiLimit);
  virtual ~TMotor() = default;
  TMotor(const TMotor&) = delete;
  TMotor& operator=(const TMotor&) = delete;

  // Position in the controller's own zero, mm. Base: always 0.
  virtual float AbsolutePosition();
  // Base: takes v unchecked. Drivers ignore v outside [MinVelocity, MaxVelocity].
  virtual void SetVelocity(float v);
  // Brings the axis into service (home: run the homing or detection
  // sequence); returns and stores Initialized. Base: always succeeds.
  virtual bool Init(bool home);
  // True while the axis moves. Base: until the simulated travel time ends.
  virtual bool Busy();
  // x is a distance (mrRelative), a position from HomePosition (mrHome) or
  // an absolute position (mrAbsolute). With wait, returns when the axis has
  // stopped (or its wait timed out: see LastFault()).
  virtual void Move(float x, TMotorRefers refers, bool wait);
  // Stops at once. Base: nothing.
  virtual void Stop();
  // Pauses DelayMs on the context's clock.
  virtual void Delay();

  // mrAbsolute: AbsolutePosition(); mrHome: relative to HomePosition; mrRelative: 0.
  float Position(TMotorRefers refers);
  void SetHome();
  // Polls Busy() until false, or until the wait of the last move (or
  // DefaultWaitMs) ran out, which sets MoveTimeout. Returns true when the
  // axis stopped in time.
  bool Wait();

  // Sets how long the next Wait() may take: the travel time of distanceMm
  // at Velocity, twice over for ramps and settling, plus a fixed margin.
  // Public for callers that start moves behind the motor's back (a table's
  // combined moves).
  void ExpectTravel(float distanceMm);

  MotionFault LastFault() const { return fault_; }
  const std::string& FaultText() const { return faultText_; }
  void ClearFault();

  TDirection Direction = TDirection::eNegative;
  bool Initialized = false;
  float Velocity = 0.0F;
  float HomePosition = 0.0F;
  TMotorType MotorType = TMotorType::mtNone;
  std::uint32_t BusyUntil = 0;  // tick of the context's clock
  TAxis Axis = TAxis::aX;
  std::int32_t DelayMs = 0;
  float PulsesPerMM = 0.0F;
  float StepsPerMM = 0.0F;
  float StageSize = 0.0F;
  float MinVelocity = 0.0F;
  float WorkVelocity = 0.0F;
  float MaxVelocity = 0.0F;
  std::uint16_t Edges = 0;  // 0 both, 0x4000 falling, 0x8000 rising
  std::int32_t LoLimit = 0;
  std::int32_t HiLimit = 0;

  // Longest wait of a move whose duration is not known (homing, Wait()
  // called on its own).
  static constexpr std::int32_t kDefaultWaitMs = 120000;

 protected:
  MotionClock& Clock() { return context_.Clock; }
  MotionContext& Context() { return context_; }
  char AxisLetter() const { return context_.AxisName[AxisIndex(Axis)]; }

  // The distance of a move that the controller takes relatively; reads the
  // position once for mrHome and mrAbsolute.
  float DistanceFor(float x, TMotorRefers refers);
  // After a waited move: the axis must stand within a step (or a micrometre)
  // of targetMm, else TargetNotReached.
  void CheckArrival(float targetMm);
  // Keeps the first fault until ClearFault(), since it explains the rest.
  void SetFault(MotionFault fault, std::string text);
  bool InLimits(float v) const { return v >= MinVelocity && v <= MaxVelocity; }

 private:
  MotionContext& context_;
  MotionFault fault_ = MotionFault::None;
  std::string faultText_;
  std::int32_t waitLimitMs_ = kDefaultWaitMs;
};

}  // namespace scanner
