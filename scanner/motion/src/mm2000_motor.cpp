/*
 * Drives an axis through a controller on a byte-wide port pair: data at BasePort, handshake at
 * BasePort + 1. WriteCommand and ReadCommand move one character per handshake. Query pairs them
 * and records a fault on an empty reply. Every wait here is a count of DelayMs + 1 port reads, not
 * a time.
 */
#include "scanner/motion/mm2000_motor.h"

#include <charconv>
#include <cmath>

namespace scanner {
namespace {

constexpr std::uint8_t kReady = 0x80;
constexpr std::int32_t kSettleMs = 5;

// Rounds half away from zero, so 2.5 gives "3" and -2.5 gives "-3".
std::string RoundedText(double value) { return std::to_string(std::llround(value)); }

}  // namespace

TMM2000Motor::TMM2000Motor(MotionContext& context, PortIO& io, TAxis axis, std::int32_t delayMs,
                           float pulsesPerMM, float stepsPerMM, float stageSize,
                           float minVelocity, float workVelocity, float maxVelocity,
                           std::uint16_t edges, std::int32_t loLimit, std::int32_t hiLimit)
    : TMotor(context, axis, delayMs, pulsesPerMM, stepsPerMM, stageSize, minVelocity,
             workVelocity, maxVelocity, edges, loLimit, hiLimit),
      io_(io) {
  MotorType = TMotorType::mtMM2000;
}

// DelayMs is divided by 1000 in integers, so 2500 sleeps 2 ms and anything under 1000 does not
// sleep.
void TMM2000Motor::Delay() { Clock().SleepMs(DelayMs / 1000); }

bool TMM2000Motor::Available(std::uint8_t expected) {
  const auto status = static_cast<std::uint16_t>(BasePort + 1);
  // Needs an exact match of the whole status byte, whereas DAVEnabled looks only at the top bit.
  for (std::int32_t i = 0; i <= DelayMs; ++i) {
    if (Read(status) == expected) return true;
  }
  return false;
}

bool TMM2000Motor::DAVEnabled() {
  const auto status = static_cast<std::uint16_t>(BasePort + 1);
  for (std::int32_t i = 0; i <= DelayMs; ++i) {
    if ((Read(status) & 0x80) != 0) return true;
  }
  return false;
}

bool TMM2000Motor::WriteCommand(const std::string& command) {
  const auto status = static_cast<std::uint16_t>(BasePort + 1);
  // The axis ID character leads and a CR ends the command; with ID 'A', "TP" becomes "ATP\r".
  const std::string text = std::string(1, Context().AxisIDName[AxisIndex(Axis)]) + command + "\r";
  for (const char c : text) {
    // For each character: wait for ready, put the byte on the data port, raise the handshake, wait
    // for status 0, then drop it. A missed step abandons the rest of the command.
    if (!Available(kReady)) return false;
    Write(BasePort, static_cast<std::uint8_t>(c));
    Write(status, kReady);
    if (!Available(0)) return false;
    Write(status, 0);
  }
  Clock().SleepMs(kSettleMs);
  // The command counts as taken only when the status reads ready again after the pause.
  return Available(kReady);
}

std::string TMM2000Motor::ReadCommand() {
  const auto status = static_cast<std::uint16_t>(BasePort + 1);
  std::string reply;
  char c = 0;
  do {
    // A missing handshake ends the read early and returns the bytes gathered so far.
    if (!Available(0)) return reply;
    Write(status, kReady);
    // Serves as a bounded wait for the top status bit before the data port is read.
    DAVEnabled();
    c = static_cast<char>(Read(BasePort));
    reply += c;
    Write(status, 0);
  } while (c != '\n');
  Clock().SleepMs(kSettleMs);
  // A reply with no ready status after it is dropped, so Query reports it as no answer.
  return Available(kReady) ? reply : std::string();
}

std::string TMM2000Motor::Query(const std::string& command) {
  WriteCommand(command);
  std::string reply = ReadCommand();
  if (reply.empty()) {
    SetFault(MotionFault::NoReply,
             std::string("axis ") + AxisLetter() + ": no answer to " + command);
  }
  return reply;
}

void TMM2000Motor::SetDAValue(char channel, std::uint8_t value) {
  // The channel is written as its numeric code, so channel 2 with value 200 gives "WD2,200".
  WriteCommand("WD" + std::to_string(static_cast<int>(channel)) + "," + std::to_string(value));
}

bool TMM2000Motor::Init(bool home) {
  if (!home) {
    Initialized = true;
    Stop();
    SetVelocity(WorkVelocity);
    return Initialized;
  }
  WriteCommand("VE");
  const std::string version = ReadCommand();
  // A controller counts as present only when its version reply starts with 'N'.
  if (version.empty() || version[0] != 'N') {
    Initialized = false;
    SetFault(MotionFault::NoReply, std::string("no MM2000 controller answers for axis ") + AxisLetter());
    return false;
  }
  for (const char* command : {"MF", "FI00", "FO03"}) WriteCommand(command);
  SetVelocity(Velocity);
  for (const char* command : {"AC15000", "KP100", "KI100", "KD100", "IL100", "DS0", "UF", "ML-"}) {
    WriteCommand(command);
  }
  // Wait polls Busy until the motion started by the setup sequence ends.
  if (!Wait()) {
    Initialized = false;  // a limit run that never ends leaves no origin
    return false;
  }
  WriteCommand("DH");
  WriteCommand("MO");
  Initialized = true;
  return Initialized;
}

float TMM2000Motor::AbsolutePosition() {
  std::string reply = Query("TP");
  const std::size_t cr = reply.find('\r');
  // Only the text before the CR is parsed, and it must be one whole integer, so "-1500\r\n" is
  // -1500 steps.
  if (cr != std::string::npos) reply.resize(cr);
  long steps = 0;
  const char* end = reply.data() + reply.size();
  const auto [ptr, ec] = std::from_chars(reply.data(), end, steps);
  if (reply.empty() || ec != std::errc() || ptr != end || StepsPerMM == 0.0F) {
    // An empty reply already has its fault from Query. An unusable reply, including any reply
    // while StepsPerMM is zero, is recorded as garbled.
    if (!reply.empty()) {
      SetFault(MotionFault::GarbledReply, std::string("axis ") + AxisLetter() + ": position reply " + reply);
    }
    return 0.0F;
  }
  return static_cast<float>(steps) / StepsPerMM;
}

void TMM2000Motor::SetVelocity(float v) {
  if (!InLimits(v)) return;
  Velocity = v;
  WriteCommand("VA" + RoundedText(static_cast<double>(v * StepsPerMM)));
}

bool TMM2000Motor::Busy() {
  const std::string reply = Query("MS");
  // Bit 0 of the first reply byte means moving; an empty reply counts as not busy.
  return !reply.empty() && (static_cast<unsigned char>(reply[0]) & 0x01U) != 0;
}

void TMM2000Motor::Move(float x, TMotorRefers refers, bool wait) {
  // Only a waited move needs the start, to tell an arrival from a stop short of it.
  const float start = wait ? AbsolutePosition() : 0.0F;
  // Without waiting, the position is read only for absolute and home moves. For example, x 3 with
  // mrHome, position 10 and HomePosition 2 gives d = -5.
  const float d = refers == TMotorRefers::mrRelative ? x
                  : refers == TMotorRefers::mrHome   ? x - (wait ? start : AbsolutePosition()) + HomePosition
                                                     : x - (wait ? start : AbsolutePosition());
  const double c = static_cast<double>(d * StepsPerMM);
  // For example, -0.5 mm at 1000 steps/mm sends "PR-500" and 0.25 mm sends "PR+250".
  WriteCommand(std::string("PR") + (c > 0.0 ? "+" : "") + RoundedText(c));
  if (!wait) return;
  ExpectTravel(d);
  if (Wait()) CheckArrival(start + d);
}

void TMM2000Motor::Stop() { WriteCommand("ST"); }

}  // namespace scanner
