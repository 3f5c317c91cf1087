/*
 * Converts millimetre values into the operator's unit system and formats read-out numbers. Each
 * conversion and unit text tests the units number against 1 and 2 only, so any other number falls
 * through to millimetres.
 */
#include "probeview/display_units.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace probeview {

float DistanceToDisplay(std::int32_t units, float mm) {
  // A mil is a thousandth of an inch, so 1 mm shows as about 39.37 mils.
  if (units == 1) return mm * 1000.0F / 25.4F;
  if (units == 2) return mm * 1000.0F;
  return mm;
}

float LengthToDisplay(std::int32_t units, float mm) { return units == 1 ? mm * 1000.0F / 25.4F : mm; }

float LengthFromDisplay(std::int32_t units, float shown) { return units == 1 ? shown * 25.4F / 1000.0F : shown; }

std::string DistanceUnitText(std::int32_t units) {
  if (units == 1) return "mils";
  if (units == 2) return "\xC2\xB5m";
  return "mm";
}

std::string LengthUnitText(std::int32_t units) { return units == 1 ? "mils" : "mm"; }

std::string GeneralText(float value, int n) {
  if (!std::isfinite(value)) return "---";
  n = std::max(n, 2);
  const std::size_t width = static_cast<std::size_t>(value < 0 ? n + 1 : n);
  char buffer[64];
  // Example with n = 6 (width 6): 0.000123456 gives 0.00012346 at five digits, has no exponent and
  // is cut to 0.0001, while 0.0000123456789 runs 1.2346e-05, 1.235e-05, 1.23e-05 and 1.2e-05, all
  // too wide, then fits as 1e-05 at one digit.
  for (int digits = n - 1;; --digits) {
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, error == std::errc{} ? end : buffer);
    if (text.size() <= width) return text;
    // Cutting a plain number only drops its last digits; cutting one with an
    // exponent would change its size, so fewer digits are shown instead.
    if (text.find('e') == std::string::npos) return text.substr(0, width);
    if (digits == 1) return text;
  }
}

}  // namespace probeview
