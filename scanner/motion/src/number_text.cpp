/*
 * Converts between numbers and text with std::to_chars and std::from_chars, which do not consult
 * the locale, so the decimal point is always '.'. FloatToStrIndep writes fixed notation with three
 * decimals, and StrToFloatIndep reads the longest numeric prefix of a string and turns anything
 * unreadable into zero.
 */
#include "scanner/motion/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace scanner {

// Non-finite input and a failed conversion both come out as "0.000"; a negative value that rounds
// to zero, such as -0.0004, prints as "-0.000" and loses its sign so zero has one spelling.
std::string FloatToStrIndep(double x) {
  if (!std::isfinite(x)) return "0.000";
  char buffer[400];  // the largest double in fixed notation has 309 digits
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 3);
  if (error != std::errc{}) return "0.000";
  std::string text(buffer, end);
  if (text == "-0.000") text.erase(0, 1);
  return text;
}

// from_chars accepts neither leading blanks nor a '+', so the prefix is scanned by hand and the
// sign is stripped and put back: " -12.5xyz" skips the blank, stops before 'x', parses "12.5" and
// returns -12.5.
float StrToFloatIndep(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t digitsStart = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  }
  // No digits at all, as in "abc", "-", "." or "-.", gives zero.
  if (i == digitsStart || (i == digitsStart + 1 && s[digitsStart] == '.')) return 0.0F;
  // An exponent counts only when digits follow it; "12e" reads as 12.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t expDigits = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j > expDigits) i = j;
  }
  std::string_view number = s.substr(start, i - start);
  const bool negative = number.front() == '-';
  if (number.front() == '+' || negative) number.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large reads as the largest float; too small as zero.
    const std::size_t exponent = number.find_first_of("eE");
    const std::string_view integerPart = number.substr(0, std::min(exponent, number.find('.')));
    const bool tiny = (exponent != std::string_view::npos && exponent + 1 < number.size() &&
                       number[exponent + 1] == '-') ||
                      integerPart.find_first_of("123456789") == std::string_view::npos;
    value = tiny ? 0.0 : 3.4028234663852886e38;
  } else if (error != std::errc{} || end == number.data()) {
    return 0.0F;
  }
  // Values between the largest float and the largest double are clamped so the cast below stays in
  // float range.
  value = std::fmin(value, 3.4028234663852886e38);
  return static_cast<float>(negative ? -value : value);
}

}  // namespace scanner
