// An emulated two-axis C-842 servo card behind the card library's own
// function names, so that the scanner loads it exactly as it would the
// vendor's library. The card keeps only what the world does not: where
// its zero lies, the commanded velocity and target, and the gains. The
// carriage itself is the world's, reached through the station's stage
// functions, so the card moves the one world of the process.
//
// The card is passive: it moves nothing between calls; the world's axes
// move in station time.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "station/c842_sim.h"
#include "station/stage_api.h"

namespace {

constexpr double kCountsPerMm = kC842SimCountsPerMm;
constexpr std::int32_t kDefaultSvValue = 200000;  // 40 mm/s
constexpr std::int32_t kDriftCounts = 30;
constexpr std::size_t kReplySize = 128;  // what every caller hands us

struct CardAxis {
  double zeroMm = 0.0;                   // world position of card count 0
  std::int32_t svValue = kDefaultSvValue;  // velocity in counts per two seconds
  bool limitTripped = false;
  bool stalledMove = false;  // commanded while stalled: reported as moving until stopped
  bool driftHigh = false;
};

struct Card {
  std::array<CardAxis, 2> axes{};
  std::int32_t baseAddress = 0;
  bool opened = false;
  std::array<std::int32_t, 6> gains{};  // DP DI DD DL DF SA, kept but not used
  bool stall = false;
  bool drift = false;
  bool limitTrip = false;
  bool mute = false;
};

Card& TheCard() {
  static Card card;
  return card;
}

// Card axis 1 is the world's X (0), 2 its Y (1).
int32_t WorldAxis(std::size_t index) { return static_cast<int32_t>(index); }

// Which card axes a command addresses: 0 means both.
bool Addresses(std::int32_t axis, std::size_t index) {
  return axis == 0 || static_cast<std::size_t>(axis) == index + 1;
}

void Reply(char* buffer, std::string_view text) {
  if (buffer == nullptr) return;
  const std::size_t n = text.size() < kReplySize - 1 ? text.size() : kReplySize - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::int32_t PositionCounts(std::size_t index) {
  const Card& card = TheCard();
  const double mm = StationStagePositionMm(WorldAxis(index)) - card.axes[index].zeroMm;
  return static_cast<std::int32_t>(std::lround(mm * kCountsPerMm));
}

bool AxisMoving(std::size_t index) {
  // A stalled servo keeps pushing at a target it never reaches.
  return TheCard().axes[index].stalledMove || StationStageIsMoving(WorldAxis(index)) != 0;
}

void MoveToCounts(std::size_t index, double targetCounts) {
  Card& card = TheCard();
  CardAxis& axis = card.axes[index];
  axis.limitTripped = false;
  if (card.stall) {
    axis.stalledMove = true;  // the carriage never leaves
    return;
  }
  double targetMm = axis.zeroMm + targetCounts / kCountsPerMm;
  if (card.limitTrip) {
    card.limitTrip = false;
    axis.limitTripped = true;
    targetMm = (StationStagePositionMm(WorldAxis(index)) + targetMm) / 2.0;
  }
  const double velocity = 2.0 * axis.svValue / kCountsPerMm;
  StationStageMoveTo(WorldAxis(index), targetMm, velocity > 0.0 ? velocity : 1e-3);
}

void StopAxis(std::size_t index) {
  TheCard().axes[index].stalledMove = false;
  StationStageStop(WorldAxis(index));
}

// Reads one text command: [axis digits] mnemonic [signed integer].
struct Command {
  std::int32_t axis = 0;
  std::string_view mnemonic;
  bool hasValue = false;
  std::int64_t value = 0;
};

bool ParseCommand(std::string_view text, Command& command) {
  std::size_t at = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    command.axis = command.axis * 10 + (text[at] - '0');
    if (command.axis > 2) return false;
    ++at;
  }
  const std::size_t start = at;
  while (at < text.size() && text[at] >= 'A' && text[at] <= 'Z') ++at;
  command.mnemonic = text.substr(start, at - start);
  if (command.mnemonic.empty()) return false;
  if (at == text.size()) return true;
  bool negative = false;
  if (text[at] == '-' || text[at] == '+') {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size()) return false;
  std::int64_t value = 0;
  while (at < text.size()) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
    if (value > INT32_MAX) return false;
    ++at;
  }
  command.hasValue = true;
  command.value = negative ? -value : value;
  return true;
}

bool RunCommand(const Command& command) {
  Card& card = TheCard();
  const std::string_view m = command.mnemonic;
  const auto forEachAxis = [&](auto&& action) {
    for (std::size_t i = 0; i < card.axes.size(); ++i) {
      if (Addresses(command.axis, i)) action(i);
    }
  };
  if (m == "MA" || m == "MR") {
    if (!command.hasValue) return false;
    forEachAxis([&](std::size_t i) {
      const double base = m == "MR" ? PositionCounts(i) : 0.0;
      MoveToCounts(i, base + static_cast<double>(command.value));
    });
    return true;
  }
  if (m == "SV") {
    if (!command.hasValue || command.value <= 0) return false;
    forEachAxis([&](std::size_t i) { card.axes[i].svValue = static_cast<std::int32_t>(command.value); });
    return true;
  }
  if (m == "ST") {
    forEachAxis(StopAxis);
    return true;
  }
  if (m == "DH") {
    forEachAxis([&](std::size_t i) { card.axes[i].zeroMm = StationStagePositionMm(WorldAxis(i)); });
    return true;
  }
  static constexpr std::array<std::string_view, 6> kGains = {"DP", "DI", "DD", "DL", "DF", "SA"};
  for (std::size_t g = 0; g < kGains.size(); ++g) {
    if (m == kGains[g]) {
      if (!command.hasValue) return false;
      card.gains[g] = static_cast<std::int32_t>(command.value);
      return true;
    }
  }
  return m == "SOP";
}

// The card axis of a function argument: 1 or 2; 0 reads as axis 1.
bool AxisIndex(std::int32_t axis, std::size_t& index) {
  if (axis < 0 || axis > 2) return false;
  index = axis == 2 ? 1 : 0;
  return true;
}

// The record command: 2-byte code, mnemonic length, mnemonic.
struct CommandRecord {
  std::uint16_t code;
  std::uint8_t length;
  char mnemonic[5];
};
constexpr std::uint16_t kStopCode = 0x14E5;

}  // namespace

#define C842_EXPORT extern "C" __attribute__((visibility("default")))

C842_EXPORT int32_t c842_open(void) {
  Card& card = TheCard();
  if (card.mute) return 0;
  card.opened = true;
  return 1;
}

C842_EXPORT void c842_close(void) { TheCard().opened = false; }

C842_EXPORT int32_t get_pos(int32_t axis) {
  std::size_t index = 0;
  if (TheCard().mute || !AxisIndex(axis, index)) return 0;
  std::int32_t counts = PositionCounts(index);
  Card& card = TheCard();
  if (card.drift && !StationStageIsMoving(WorldAxis(index))) {
    card.axes[index].driftHigh = !card.axes[index].driftHigh;
    if (card.axes[index].driftHigh) counts += kDriftCounts;
  }
  return counts;
}

C842_EXPORT int32_t moving(int32_t axis) {
  if (TheCard().mute) return 0;
  if (axis == 0) return AxisMoving(0) || AxisMoving(1) ? 1 : 0;
  std::size_t index = 0;
  return AxisIndex(axis, index) && AxisMoving(index) ? 1 : 0;
}

C842_EXPORT int32_t translate(const char* text, char* reply) {
  if (TheCard().mute || text == nullptr) {
    Reply(reply, "");
    return -1;
  }
  Command command;
  // The card reads no further than one buffer: a longer text is refused
  // rather than cut into a different command.
  const std::size_t length = strnlen(text, kReplySize);
  const std::string_view line(text, length);
  if (length == kReplySize || !ParseCommand(line, command) || !RunCommand(command)) {
    Reply(reply, "?");
    return -1;
  }
  Reply(reply, "");
  return 0;
}

C842_EXPORT int32_t execute(int32_t axis, CommandRecord command, int32_t, char* reply) {
  if (TheCard().mute || axis < 0 || axis > 2 || command.code != kStopCode) {
    Reply(reply, "?");
    return -1;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    if (Addresses(axis, i)) StopAxis(i);
  }
  Reply(reply, "");
  return 0;
}

C842_EXPORT int32_t Set_BaseAddress(int32_t address) {
  TheCard().baseAddress = address;
  return 0;
}

C842_EXPORT int32_t Board_Installed(void) {
  const Card& card = TheCard();
  return !card.mute && card.baseAddress != 0 ? 1 : 0;
}

C842_EXPORT int32_t autodetect(void) {
  const Card& card = TheCard();
  if (card.mute) return -1;
  for (std::size_t i = 0; i < card.axes.size(); ++i) {
    if (card.axes[i].limitTripped || StationStageAtLimit(WorldAxis(i)) != 0) return -1;
  }
  return 2;  // axes found
}

C842_EXPORT int32_t InitBoard(int32_t) { return TheCard().mute ? -1 : 0; }
C842_EXPORT int32_t Axis_Installed(void) { return TheCard().mute ? 0 : 2; }
C842_EXPORT int32_t InitAxis(int32_t axis) { return axis >= 0 && axis <= 2 ? 0 : -1; }
C842_EXPORT int32_t Init_LS(int32_t, int32_t, int32_t, int32_t) { return 0; }
C842_EXPORT int32_t axis_select(int32_t axis) { return axis >= 0 && axis <= 2 ? 0 : -1; }
C842_EXPORT int32_t setQMC(int32_t, int32_t) { return 0; }
C842_EXPORT int32_t getQMC(int32_t) { return 0; }
C842_EXPORT int32_t get_PosErr(int32_t) { return 0; }
C842_EXPORT int32_t get_stat(int32_t axis) { return moving(axis); }
// Present for the other build's function list; the scanner never calls them.
C842_EXPORT int32_t MoveA(int32_t, int32_t) { return -1; }
C842_EXPORT int32_t MoveR(int32_t, int32_t) { return -1; }
C842_EXPORT int32_t WaitStop(int32_t) { return -1; }

C842_EXPORT int32_t C842SimSetFault(int32_t fault, int32_t on) {
  Card& card = TheCard();
  const bool value = on != 0;
  switch (fault) {
    case C842SimStall: card.stall = value; return 0;
    case C842SimDrift: card.drift = value; return 0;
    case C842SimLimitTrip: card.limitTrip = value; return 0;
    case C842SimMute: card.mute = value; return 0;
    default: return -1;
  }
}

C842_EXPORT void C842SimReset(void) { TheCard() = Card{}; }
