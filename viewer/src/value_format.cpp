#include "viewer/value_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

std::string FormatPlain(int width, double value) {
  width = std::max(width, 2);
  if (std::isnan(value)) return "NAN";
  if (std::fabs(value) < 0.0001) value = 0.0;
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, width - 1);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  const auto limit = static_cast<std::size_t>(value < 0.0 ? width + 1 : width);
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string FormatValue(int width, double valueMm, const DisplayUnits& units) {
  if (valueMm <= -9999999999.9999) return kBadValueText;
  return FormatPlain(width, valueMm * units.Factor);
}

std::string FormatValueUnit(int width, double valueMm, const DisplayUnits& units) {
  return FormatValue(width, valueMm, units) + " " + units.LengthUnit;
}

}  // namespace viewer
