/*
 * Parses the numbers and words of the serial command lines used by the simulated controllers.
 */
#include "station/serial/command_numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace station::serial {

// Trims spaces and one leading '+', which from_chars does not accept. The whole remainder must
// parse to a finite value, so "  +2.5 " gives 2.5 while "2.5x" and "inf" give nullopt.
std::optional<double> ParseNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string_view FirstWord(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // The result points into the caller's buffer, which Numbers relies on to step past the word.
  return text.substr(0, text.find(' '));
}

}  // namespace station::serial
