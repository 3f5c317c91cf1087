/*
 * Parses the text of encoder settings into an EncoderConfig. Each reader writes its field and
 * returns nothing on success, or returns a message naming what was expected. On failure the field
 * is left unchanged.
 */
#include "station/encoder_config.h"

#include <array>
#include <cmath>
#include <utility>

#include "ini/value_text.h"

namespace station {
namespace {

// Compares the value with each choice using ini::SameName; the first match sets the field, and no
// match returns the expected text.
template <typename Value, std::size_t kCount>
std::optional<std::string> ReadName(std::string_view value, const std::array<std::pair<std::string_view, Value>, kCount>& names,
                                    Value& field, const char* expected) {
  for (const auto& [name, named] : names) {
    if (ini::SameName(value, name)) {
      field = named;
      return std::nullopt;
    }
  }
  return expected;
}

constexpr std::array<std::pair<std::string_view, EncoderKind>, 4> kKinds = {{
    {"None", EncoderKind::None},
    {"TargetDrive", EncoderKind::TargetDrive},
    {"Interferometer", EncoderKind::Interferometer},
    {"Heidenhain", EncoderKind::Heidenhain},
}};

constexpr std::array<std::pair<std::string_view, EncoderFault>, 4> kFaults = {{
    {"None", EncoderFault::None},
    {"Short", EncoderFault::Short},
    {"Missing", EncoderFault::Missing},
    {"Garbled", EncoderFault::Garbled},
}};

}  // namespace

std::optional<std::string> ReadEncoderKind(std::string_view value, EncoderConfig& config) {
  return ReadName(value, kKinds, config.kind, "expected None, TargetDrive, Interferometer or Heidenhain");
}

std::optional<std::string> ReadEncoderComPort(std::string_view value, EncoderConfig& config) {
  const auto port = ini::ParseInteger(value);
  // Ports run from 1 to 4 only. Text that does not parse as an integer gets the same message.
  if (!port || *port < 1 || *port > 4) return "expected a COM number from 1 to 4";
  config.comPort = *port;
  return std::nullopt;
}

std::optional<std::string> ReadEncoderCountsPerMm(std::string_view value, EncoderConfig& config) {
  const auto counts = ini::ParseDouble(value);
  // The negated comparison also turns away NaN, and the upper bound turns away infinity.
  if (!counts || !(*counts > 0.0) || *counts > 1e7) return "expected a number above 0 and up to 10000000";
  config.countsPerMm = *counts;
  return std::nullopt;
}

std::optional<std::string> ReadEncoderFault(std::string_view value, EncoderConfig& config) {
  return ReadName(value, kFaults, config.fault, "expected None, Short, Missing or Garbled");
}

}  // namespace station
