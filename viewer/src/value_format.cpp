#include "viewer/value_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "jobfile/job.h"

namespace viewer {

DisplayUnits UnitsFor(std::uint8_t units) {
  switch (units) {
    case jobfile::kUnitsMils:
      return {39.370079, "mils", "µin."};
    case jobfile::kUnitsMicrometres:
      return {1000.0, "µm", "nm"};
    default:
      return {1.0, "mm", "µm"};
  }
}

namespace {

std::string General(double value, int precision) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return std::string(buffer, error == std::errc{} ? end : buffer);
}

// A large value whose digits all fit the field reads best as its whole
// number (300000, not "3e+05"); nothing when they do not fit.
std::optional<std::string> WholeNumber(double value, std::size_t limit) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
  if (error != std::errc{} || static_cast<std::size_t>(end - buffer) > limit) return std::nullopt;
  return std::string(buffer, end);
}

// The text when the general form does not fit the field. Cutting it there
// would show another number when the cut falls into an exponent (150000 as
// "1.5e+0") or leaves no significant digit (0.0098 as "0.00"): such a value
// gets fewer significant digits instead; when even one digit does not fit,
// the shortest true text, wider than the field.
std::string Shortened(double value, int precision, std::size_t limit, const std::string& general) {
  if (general.find('e') == std::string::npos) {
    // Fixed notation longer than the field only carries more fraction
    // digits than fit: dropping them keeps the value to the digits shown.
    const std::string cut = general.substr(0, limit);
    if (cut.find_first_of("123456789") != std::string::npos) return cut;
  }
  std::string text = general;
  for (int digits = precision - 1; digits >= 1; --digits) {
    text = General(value, digits);
    if (text.size() <= limit) break;
  }
  return text;
}

}  // namespace

std::string FormatPlain(int width, double value) {
  width = std::max(width, 2);
  if (std::isnan(value)) return "NAN";
  if (std::fabs(value) < 0.0001) value = 0.0;
  const std::string text = General(value, width - 1);
  const auto limit = static_cast<std::size_t>(value < 0.0 ? width + 1 : width);
  if (text.find('e') != std::string::npos && std::fabs(value) >= 1.0) {
    if (std::optional<std::string> whole = WholeNumber(value, limit)) return *whole;
  }
  return text.size() <= limit ? text : Shortened(value, width - 1, limit, text);
}

std::string FormatValue(int width, double valueMm, const DisplayUnits& units) {
  if (valueMm <= -9999999999.9999) return kBadValueText;
  return FormatPlain(width, valueMm * units.Factor);
}

std::string FormatValueUnit(int width, double valueMm, const DisplayUnits& units) {
  return FormatValue(width, valueMm, units) + " " + units.LengthUnit;
}

}  // namespace viewer
