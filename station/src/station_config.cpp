/*
 * Parses the station's INI configuration into a StationConfig. AllKeys builds a table that maps
 * each section and key name to a reader, which checks the text and stores the value.
 * ParseStationConfig runs every section and key of the file through that table and stops at the
 * first unknown section, unknown key or bad value. The error message then names the origin,
 * section, key and value. Keys missing from the file keep StationConfig's defaults, apart from the
 * state file, which starts at the default probe state path. LoadStationConfig reads the file with
 * a size cap before parsing, and OverrideClockSpeed applies the same speed check to a value taken
 * from the environment.
 */
#include "station/station_config.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "ini/ini_file.h"
#include "ini/value_text.h"
#include "safeio/input_file.h"
#include "station/probe_state_file.h"

namespace station {
namespace {

constexpr int32_t kLastBase = 0xFFFD;  // base + 2 must stay in the 16-bit port space
constexpr int32_t kMaxFaultCount = 1000000;
constexpr int32_t kMaxDelayMs = 600000;
constexpr double kMaxClockSpeed = 1e6;
constexpr double kMaxPulsesPerMm = 1e6;
// Thicker than the working range of the smallest lens, a layer would hide
// the part from it.
constexpr double kMaxLayerMm = 1.0;
constexpr double kMaxPlacementMm = 1e5;

// Trims spaces and tabs; a blank value gives an empty view.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "Clock=Real   ; or Stepped": a ';' or '#' that starts the value or follows
// a blank begins a comment.
std::string_view WithoutComment(std::string_view value) {
  // "Real ; x" gives "Real" and "; x" gives "", but "a#b" stays "a#b" because the '#' follows a
  // character that is not blank.
  for (std::size_t i = 0; i < value.size(); ++i) {
    if ((value[i] == ';' || value[i] == '#') && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t')) {
      return Trim(value.substr(0, i));
    }
  }
  return Trim(value);
}

// Each reader stores a value or returns what a good value looks like.
using Reader = std::function<std::optional<std::string>(std::string_view value, StationConfig& config)>;

struct Key {
  std::string_view section;
  std::string_view name;
  Reader read;
};

// Both bounds are inclusive, so the range 0 to 10000 accepts 10000 and rejects 10001. The field is
// written only on success.
std::optional<std::string> ReadCount(std::string_view value, int32_t low, int32_t high, int32_t& field) {
  const auto number = ini::ParseInteger(value);
  if (!number || *number < low || *number > high) {
    return "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  }
  field = *number;
  return std::nullopt;
}

std::optional<std::string> ReadSwitch(std::string_view value, bool& field) {
  // Only these four words are accepted as on, and the four below as off; anything else is an error
  // and leaves the field unchanged.
  for (const std::string_view yes : {"1", "true", "yes", "on"}) {
    if (ini::SameName(value, yes)) {
      field = true;
      return std::nullopt;
    }
  }
  for (const std::string_view no : {"0", "false", "no", "off"}) {
    if (ini::SameName(value, no)) {
      field = false;
      return std::nullopt;
    }
  }
  return "expected 1 or 0 (true/false, yes/no, on/off)";
}

// Splits on commas and trims each part. Each base is checked against the bases already read in
// this value, so "768,771" is accepted and "768,770" is rejected. "none" stores an empty list, and
// config.boardBases is replaced only when the whole value is valid.
std::optional<std::string> ReadBoards(std::string_view value, StationConfig& config) {
  constexpr std::string_view kExpected =
      "expected \"none\" or port bases from 0 to 0xFFFD separated by commas, at least 3 apart";
  std::vector<int32_t> bases;
  if (!ini::SameName(value, "none")) {
    while (true) {
      const std::size_t comma = value.find(',');
      const auto base = ini::ParseInteger(Trim(value.substr(0, comma)));
      if (!base || *base < 0 || *base > kLastBase) return std::string(kExpected);
      for (const int32_t other : bases) {
        if (*base > other - 3 && *base < other + 3) return std::string(kExpected);
      }
      bases.push_back(*base);
      if (comma == std::string_view::npos) break;
      value.remove_prefix(comma + 1);
    }
  }
  config.boardBases = std::move(bases);
  return std::nullopt;
}

std::optional<std::string> ReadClock(std::string_view value, StationConfig& config) {
  if (ini::SameName(value, "Real")) {
    config.clockMode = ClockMode::Real;
  } else if (ini::SameName(value, "Stepped")) {
    config.clockMode = ClockMode::Stepped;
  } else {
    return "expected Real or Stepped";
  }
  return std::nullopt;
}

std::optional<std::string> ReadClockSpeed(std::string_view value, StationConfig& config) {
  const auto speed = ini::ParseDouble(value);
  if (!speed || *speed <= 0.0 || *speed > kMaxClockSpeed) return "expected a number above 0 and up to 1000000";
  config.clockSpeed = *speed;
  return std::nullopt;
}

std::optional<std::string> ReadStateFile(std::string_view value, StationConfig& config) {
  // "none" turns the state file off by storing an empty path.
  if (value.empty()) return "expected a file path or none";
  config.stateFile = ini::SameName(value, "none") ? std::string() : std::string(value);
  return std::nullopt;
}

std::optional<std::string> ReadPartFile(std::string_view value, StationConfig& config) {
  if (value.empty()) return "expected the path of a job file";
  config.partFile = value;
  return std::nullopt;
}

std::optional<std::string> ReadPlacement(std::string_view value, std::optional<double>& field) {
  const auto mm = ini::ParseDouble(value);
  // Written as !(|mm| <= max) so that NaN is also rejected.
  if (!mm || !(std::abs(*mm) <= kMaxPlacementMm)) return "expected a position in millimetres from -100000 to 100000";
  field = *mm;
  return std::nullopt;
}

// "x0,y0,x1,y1": two opposite corners in millimetres, in either order.
std::optional<std::string> ReadHole(std::string_view value, StationConfig& config) {
  constexpr const char* kExpected = "expected four positions in millimetres x0,y0,x1,y1 from -100000 to 100000";
  std::array<double, 4> corners{};
  std::size_t count = 0;
  for (bool more = true; more;) {
    const std::size_t comma = value.find(',');
    more = comma != std::string_view::npos;
    const auto mm = ini::ParseDouble(value.substr(0, comma));
    if (count == corners.size() || !mm || !(std::abs(*mm) <= kMaxPlacementMm)) return kExpected;
    corners[count++] = *mm;
    if (more) value.remove_prefix(comma + 1);
  }
  if (count != corners.size()) return kExpected;
  config.partHole = HoleRect{std::min(corners[0], corners[2]), std::min(corners[1], corners[3]),
                             std::max(corners[0], corners[2]), std::max(corners[1], corners[3])};
  return std::nullopt;
}

std::optional<std::string> ReadPulsesPerMm(std::string_view value, StationConfig& config) {
  const auto pulses = ini::ParseDouble(value);
  // The negated test also rejects NaN.
  if (!pulses || !(*pulses > 0.0) || *pulses > kMaxPulsesPerMm) return "expected a number above 0 and up to 1000000";
  config.pulsesPerMm = *pulses;
  return std::nullopt;
}

std::optional<std::string> ReadLayerMm(std::string_view value, StationConfig& config) {
  const auto mm = ini::ParseDouble(value);
  // The negated test also rejects NaN.
  if (!mm || !(*mm >= 0.0) || *mm > kMaxLayerMm) return "expected a thickness from 0 to 1 mm";
  config.layerMm = *mm;
  return std::nullopt;
}

// The two keys of a fault trigger: <Name>Every and <Name>Next.
template <FaultTrigger FaultPlan::*kTrigger>
std::array<Key, 2> TriggerKeys(std::string_view every, std::string_view next) {
  return {{
      {"Faults", every,
       [](std::string_view value, StationConfig& config) {
         return ReadCount(value, 0, kMaxFaultCount, (config.faults.*kTrigger).every);
       }},
      {"Faults", next,
       [](std::string_view value, StationConfig& config) {
         return ReadCount(value, 0, kMaxFaultCount, (config.faults.*kTrigger).next);
       }},
  }};
}

std::vector<Key> AllKeys() {
  std::vector<Key> keys{
      {"Station", "Boards", ReadBoards},
      {"Station", "Clock", ReadClock},
      {"Station", "ClockSpeed", ReadClockSpeed},
      {"Station", "StateFile", ReadStateFile},
      {"Part", "File", ReadPartFile},
      {"Part", "X", [](std::string_view value, StationConfig& config) { return ReadPlacement(value, config.partXMm); }},
      {"Part", "Y", [](std::string_view value, StationConfig& config) { return ReadPlacement(value, config.partYMm); }},
      {"Part", "Hole", ReadHole},
      {"Stage", "PulsesPerMm", ReadPulsesPerMm},
      {"Probe", "DoublePeak", [](std::string_view value, StationConfig& config) { return ReadSwitch(value, config.doublePeak); }},
      {"Probe", "LayerMm", ReadLayerMm},
      {"Stage", "StartDelayMs",
       [](std::string_view value, StationConfig& config) { return ReadCount(value, 0, 10000, config.startDelayMs); }},
      {"Part", "Shape",
       [](std::string_view value, StationConfig& config) -> std::optional<std::string> {
         // Compared exactly, so case matters for this key, unlike the keys read through SameName.
         if (value != "Demo" && value != "Steep") return "expected Demo or Steep";
         config.steepPart = value == "Steep";
         return std::nullopt;
       }},
      {"Motion", "Controller", [](std::string_view value, StationConfig& config) { return ReadMotionController(value, config.motion); }},
      {"Motion", "UnitsPerMm", [](std::string_view value, StationConfig& config) { return ReadMotionUnitsPerMm(value, config.motion); }},
      {"Motion", "ComPort", [](std::string_view value, StationConfig& config) { return ReadMotionComPort(value, config.motion); }},
      {"Motion", "PortBase", [](std::string_view value, StationConfig& config) { return ReadMotionPortBase(value, config.motion); }},
      {"Motion", "StallAfterMoves",
       [](std::string_view value, StationConfig& config) {
         // The lower bound is -1, not 0.
         return ReadCount(value, -1, INT32_MAX, config.motion.stallAfterMoves);
       }},
      {"Encoder", "Kind", [](std::string_view value, StationConfig& config) { return ReadEncoderKind(value, config.encoder); }},
      {"Encoder", "ComPort", [](std::string_view value, StationConfig& config) { return ReadEncoderComPort(value, config.encoder); }},
      {"Encoder", "CountsPerMm",
       [](std::string_view value, StationConfig& config) { return ReadEncoderCountsPerMm(value, config.encoder); }},
      {"Encoder", "Fault", [](std::string_view value, StationConfig& config) { return ReadEncoderFault(value, config.encoder); }},
      {"Faults", "StallStreamAfter",
       [](std::string_view value, StationConfig& config) {
         return ReadCount(value, -1, INT32_MAX, config.faults.stallStreamAfter);
       }},
      {"Faults", "ReplyDelayMs",
       [](std::string_view value, StationConfig& config) {
         return ReadCount(value, 0, kMaxDelayMs, config.faults.replyDelayMs);
       }},
      {"Faults", "MuteAfterCommands",
       [](std::string_view value, StationConfig& config) {
         return ReadCount(value, -1, INT32_MAX, config.faults.muteAfterCommands);
       }},
      {"Faults", "NeverReady",
       [](std::string_view value, StationConfig& config) { return ReadSwitch(value, config.faults.neverReady.on); }},
      {"Faults", "RegisterTestFails",
       [](std::string_view value, StationConfig& config) {
         return ReadSwitch(value, config.faults.registerTestFails.on);
       }},
  };
  // Appends both keys of a pair to the table.
  const auto add = [&keys](const std::array<Key, 2>& pair) { keys.insert(keys.end(), pair.begin(), pair.end()); };
  add(TriggerKeys<&FaultPlan::corruptReply>("CorruptReplyEvery", "CorruptReplyNext"));
  add(TriggerKeys<&FaultPlan::dropReplyByte>("DropReplyByteEvery", "DropReplyByteNext"));
  add(TriggerKeys<&FaultPlan::badParity>("BadParityEvery", "BadParityNext"));
  add(TriggerKeys<&FaultPlan::corruptCommand>("CorruptCommandEvery", "CorruptCommandNext"));
  add(TriggerKeys<&FaultPlan::linkReset>("LinkResetEvery", "LinkResetNext"));
  add(TriggerKeys<&FaultPlan::dropRecord>("DropRecordEvery", "DropRecordNext"));
  add(TriggerKeys<&FaultPlan::corruptRecord>("CorruptRecordEvery", "CorruptRecordNext"));
  return keys;
}

}  // namespace

ConfigResult ParseStationConfig(std::string_view text, std::string_view origin) {
  // Built once, on the first call.
  static const std::vector<Key> kKeys = AllKeys();
  const ini::IniFile file = ini::IniFile::Parse(text);
  ConfigResult result;
  // Set before any key is read, so a StateFile key in the file replaces it.
  result.config.stateFile = DefaultProbeStatePath();
  const auto fail = [&](std::string_view section, std::string_view detail) {
    result.error = std::string(origin) + ": [" + std::string(section) + "]" + std::string(detail);
    return result;
  };
  for (const std::string& section : file.ReadSections()) {
    // A section is known if any key in the table belongs to it.
    const bool known = std::any_of(kKeys.begin(), kKeys.end(), [&](const Key& k) { return ini::SameName(k.section, section); });
    if (!known) return fail(section, ": unknown section");
    for (const std::string& name : file.ReadSection(section)) {
      // Comments are stripped before the value reaches a reader or an error message.
      const std::string value(WithoutComment(file.ReadString(section, name, "")));
      const auto key = std::find_if(kKeys.begin(), kKeys.end(), [&](const Key& k) {
        return ini::SameName(k.section, section) && ini::SameName(k.name, name);
      });
      // For origin "station.ini", the key Foo=1 in section Stage gives "station.ini: [Stage]
      // Foo=1: unknown key".
      if (key == kKeys.end()) return fail(section, " " + name + "=" + value + ": unknown key");
      if (const auto problem = key->read(value, result.config)) {
        return fail(section, " " + name + "=" + value + ": " + *problem);
      }
    }
  }
  return result;
}

ConfigResult LoadStationConfig(const std::string& path) {
  // A config is a page of text; a file of megabytes is not one.
  constexpr std::uint64_t kMaxConfigBytes = 1U << 20U;
  std::string text;
  if (const safeio::Outcome read = safeio::ReadWholeFile(path, text, kMaxConfigBytes); !read) {
    ConfigResult result;
    result.error = "Could not read the station config " + path + ": " + read.Reason();
    return result;
  }
  return ParseStationConfig(text, path);
}

// The config changes only when the value passes the check. On failure, the message is prefixed
// with the variable name and the text.
std::optional<std::string> OverrideClockSpeed(StationConfig& config, std::string_view text) {
  if (const auto problem = ReadClockSpeed(text, config)) {
    return std::string(kClockSpeedVariable) + "=" + std::string(text) + ": " + *problem;
  }
  return std::nullopt;
}

}  // namespace station
