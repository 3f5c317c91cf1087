#include "station/serial/heidenhain_display.h"

#include <charconv>
#include <cmath>

namespace station::serial {

std::string HeidenhainDisplay::Reading() const {
  constexpr std::size_t kWidth = 9;
  // Shown to four decimals: a value that rounds to zero shows no sign of its own.
  const double shown = std::round(ReadingMm() * 10000.0) / 10000.0;
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, std::fabs(shown), std::chars_format::fixed, 4);
  const std::string size(digits, result.ptr);
  const std::string padding(size.size() < kWidth ? kWidth - size.size() : 0, ' ');
  return std::string(1, shown < 0.0 ? '-' : '+') + padding + size + "\r\n";
}

}  // namespace station::serial
