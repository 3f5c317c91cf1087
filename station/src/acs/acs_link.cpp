// An emulated ACS controller behind the communication library's function
// names (the table in the scanner's acs_library.h), so the scanner loads it
// as it would the vendor's library. The controller keeps only what the
// world does not: its zero, velocities and pending targets. The carriages
// are the world's, reached through the station's stage functions.
//
// Every command completes at once; time passes only in the world, so a
// homing or a move is seen through "T0" and "SFE" as the axes travel in
// station time.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "station/acs_sim.h"
#include "station/serial/command_numbers.h"
#include "station/stage_api.h"

namespace {

// Counts are millimetres from the axis zero times this factor; CountsOf and Begin convert with it.
constexpr double kCountsPerMm = kAcsSimCountsPerMm;
constexpr std::size_t kReplyBytes = 1025;  // what every caller hands us
// This is the only link handle AcsOpenLink returns, and Linked accepts no other value.
constexpr std::int32_t kHandle = 0x5A00;
constexpr double kHomingMmPerS = 20.0;
// Homing drives each axis toward this target, so the carriage travels until the world stops it.
// HomingDone then takes that resting place as zero.
constexpr double kFarBelowMm = -1.0e5;  // beyond any low switch

struct Axis {
  // This is the world position, in mm, that reads as zero counts. It is set when homing ends.
  double zeroMm = 0.0;
  double velocityCounts = 10.0 * kCountsPerMm;
  // Holds the relative move set by SRP and started by B. It is never cleared, so another B repeats
  // the same distance.
  double pendingCounts = 0.0;
  // Set instead of moving while the stall fault is on, so the axis reports running until K or a
  // new homing clears it.
  bool stalledMove = false;
};

// There is one controller per process, reached through The(). AcsSimReset returns every field to
// these defaults.
struct Controller {
  std::array<Axis, 2> axes{};
  std::int32_t openPort = 0;
  bool homing = false;
  std::string reply;
  std::int32_t pegStart = 0;
  std::int32_t pegEnd = 0;
  std::int32_t pegInterval = 0;
  // These fault switches are set by AcsSimSetFault.
  bool noLink = false;
  bool noAnswer = false;
  bool stall = false;
  bool limitTrip = false;
};

Controller& The() {
  static Controller controller;
  return controller;
}

int AxisOf(char letter) {
  if (letter == 'X') return 0;
  if (letter == 'Y') return 1;
  return -1;
}

double CountsOf(int axis) {
  return (StationStagePositionMm(axis) - The().axes[static_cast<std::size_t>(axis)].zeroMm) * kCountsPerMm;
}

bool Running(int axis) {
  return The().axes[static_cast<std::size_t>(axis)].stalledMove || StationStageIsMoving(axis) != 0;
}

// "123", "-5": a number filling the rest of the text, '.' whatever the locale.
bool Number(std::string_view text, double& value) {
  const auto number = station::serial::ParseNumber(text);
  if (!number) return false;
  value = *number;
  return true;
}

void Begin(int axis) {
  Controller& c = The();
  Axis& a = c.axes[static_cast<std::size_t>(axis)];
  if (c.stall) {
    a.stalledMove = true;
    return;
  }
  const double from = StationStagePositionMm(axis);
  double target = from + a.pendingCounts / kCountsPerMm;
  if (c.limitTrip) {
    c.limitTrip = false;
    // A limit trip acts once and ends the move halfway; for example, a move from 10 mm toward 14
    // mm stops at 12 mm.
    target = (from + target) / 2.0;
  }
  const double velocity = std::fabs(a.velocityCounts) / kCountsPerMm;
  // The velocity is used as a magnitude, and a zero falls back to a tiny speed.
  StationStageMoveTo(axis, target, velocity > 0.0 ? velocity : 1e-3);
}

bool HomingDone() {
  Controller& c = The();
  if (!c.homing) return true;
  if (Running(0) || Running(1)) return false;
  // The place where both axes came to rest becomes zero, so CountsOf reads 0 there.
  for (int axis = 0; axis < 2; ++axis) c.axes[static_cast<std::size_t>(axis)].zeroMm = StationStagePositionMm(axis);
  c.homing = false;
  return true;
}

// The reply of one command, or nothing for a command the controller refuses.
bool Run(std::string_view text, bool program, std::string& reply) {
  Controller& c = The();
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (program) {
    // The homing program is the only program accepted. It starts both axes and replies before they
    // arrive.
    if (text != "PX HOME") return false;
    c.homing = true;
    for (int axis = 0; axis < 2; ++axis) {
      c.axes[static_cast<std::size_t>(axis)].stalledMove = false;
      if (c.stall) {
        c.axes[static_cast<std::size_t>(axis)].stalledMove = true;
      } else {
        StationStageMoveTo(axis, kFarBelowMm, kHomingMmPerS);
      }
    }
    reply = ":";
    return true;
  }
  if (text == "T0") {
    // For example, "X R\rY S\r:" while only X is moving.
    reply = std::string("X ") + (Running(0) ? 'R' : 'S') + "\rY " + (Running(1) ? 'R' : 'S') + "\r:";
    return true;
  }
  if (text.rfind("SFE", 0) == 0) {
    // Polling SFE is what completes homing: the zeros are taken on the first poll after both axes
    // have stopped.
    reply = HomingDone() ? "OK\r\n:" : ":";
    return true;
  }
  if (text.rfind("ADXSE", 0) == 0 || text.rfind("SXGA", 0) == 0) {
    reply = ":";
    return true;
  }
  if (text.size() < 2) return false;
  const int axis = AxisOf(text[1]);
  if (axis < 0) return false;
  Axis& a = c.axes[static_cast<std::size_t>(axis)];
  const std::string_view rest = text.substr(2);
  double value = 0.0;
  // The first letter is the command and the second is the axis. So "BX" starts X, and "SXRP500"
  // sets X's pending move to 500 counts.
  switch (text[0]) {
    case 'B':
      if (!rest.empty()) return false;
      Begin(axis);
      reply = ":";
      return true;
    case 'K':
      if (!rest.empty()) return false;
      a.stalledMove = false;
      StationStageStop(axis);
      reply = ":";
      return true;
    case 'R': {
      if (rest != "CP") return false;
      char text10[40];
      // Rounded counts, padded to ten characters after the axis letter and "CP:".
      std::snprintf(text10, sizeof text10, "%cCP:%10ld\r\n:", text[1], std::lround(CountsOf(axis)));
      reply = text10;
      return true;
    }
    case 'S': {
      if (rest.size() < 2 || !Number(rest.substr(2), value)) return false;
      const std::string_view name = rest.substr(0, 2);
      if (name == "LV") {
        // A zero velocity is refused, and the previous velocity stays.
        if (value == 0.0) return false;
        a.velocityCounts = value;
      } else if (name == "RP") {
        a.pendingCounts = value;
      } else if (name == "PI") {
        // Peg values belong to the whole controller whatever the axis letter, and only
        // AcsSimPegWindow reads them. MO is accepted and changes nothing.
        c.pegInterval = static_cast<std::int32_t>(value);
      } else if (name == "SL") {
        c.pegStart = static_cast<std::int32_t>(value);
      } else if (name == "EL") {
        c.pegEnd = static_cast<std::int32_t>(value);
      } else if (name != "MO") {
        return false;
      }
      reply = ":";
      return true;
    }
    default: return false;
  }
}

bool Linked(std::int32_t handle) { return handle == kHandle && The().openPort != 0; }

}  // namespace

#define ACS_EXPORT extern "C" __attribute__((visibility("default")))

ACS_EXPORT int32_t AcsOpenLink(int32_t port, int32_t, int32_t) {
  Controller& c = The();
  // Returns 0 (no handle) while the noLink fault is set, or for a port that is not above zero.
  if (c.noLink || port <= 0) return 0;
  c.openPort = port;
  c.reply.clear();
  return kHandle;
}

ACS_EXPORT int32_t AcsSetLinkMode(int32_t handle, int32_t) { return Linked(handle) ? 0 : -1; }

ACS_EXPORT int32_t AcsSendCommand(int32_t handle, const char* text, int32_t flag) {
  Controller& c = The();
  if (!Linked(handle) || text == nullptr) return -1;
  // Nothing longer than a reply buffer is one command.
  const std::size_t length = strnlen(text, kReplyBytes);
  // No terminator was found within the first kReplyBytes characters.
  if (length == kReplyBytes) {
    c.reply = "?\r\n:";
    return -1;
  }
  std::string reply;
  // A refused command still returns 0; the refusal shows only in the reply text.
  if (!Run(std::string_view(text, length), flag == 1, reply)) reply = "?\r\n:";
  c.reply = reply;
  return 0;
}

ACS_EXPORT int32_t AcsReplyPending(int32_t handle) {
  // While noAnswer is set, a reply is reported as pending, but reading it yields empty text.
  return Linked(handle) && The().noAnswer ? 1 : 0;
}

ACS_EXPORT int32_t AcsReadReply(int32_t handle, char* buffer, int32_t) {
  if (buffer == nullptr) return -1;
  Controller& c = The();
  const std::string text = Linked(handle) && !c.noAnswer ? c.reply : std::string();
  // Copies at most 1024 characters plus the terminator, to fit the size every caller hands in. The
  // stored reply is cleared, so a second read yields empty text.
  const std::size_t n = text.size() < kReplyBytes - 1 ? text.size() : kReplyBytes - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  c.reply.clear();
  return 0;
}

ACS_EXPORT int32_t AcsCloseLink(int32_t handle) {
  if (!Linked(handle)) return -1;
  The().openPort = 0;
  return 0;
}

ACS_EXPORT int32_t AcsSimSetFault(int32_t fault, int32_t on) {
  Controller& c = The();
  const bool value = on != 0;
  switch (fault) {
    case AcsSimNoLink: c.noLink = value; return 0;
    case AcsSimNoAnswer: c.noAnswer = value; return 0;
    case AcsSimStall: c.stall = value; return 0;
    case AcsSimLimitTrip: c.limitTrip = value; return 0;
    default: return -1;
  }
}

ACS_EXPORT void AcsSimReset(void) { The() = Controller{}; }

// Null pointers are skipped, so a caller may ask for any of the three values.
ACS_EXPORT void AcsSimPegWindow(int32_t* startCounts, int32_t* endCounts, int32_t* interval) {
  const Controller& c = The();
  if (startCounts != nullptr) *startCounts = c.pegStart;
  if (endCounts != nullptr) *endCounts = c.pegEnd;
  if (interval != nullptr) *interval = c.pegInterval;
}
