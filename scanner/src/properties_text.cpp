/*
 * Parses operator-typed field text into a finite double or a 64-bit integer, and formats counts
 * and error messages for those fields. Both readers trim spaces and tabs, drop one leading '+',
 * and accept only text that std::from_chars consumes entirely.
 */
#include "properties_text.h"

#include <charconv>
#include <cmath>

namespace scanner {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<double> ReadNumber(std::string_view text) {
  text = Trimmed(text);
  // std::from_chars takes no leading '+', so one is removed here; "++1" still fails because the
  // second '+' stays.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::general);
  // "1e999" fails as out of range, while "inf" and "nan" parse but fail the finiteness test.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int64_t> ReadWhole(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string NotANumberMessage(std::string_view text, std::string_view field) {
  return "'" + std::string(text) + "' is not a valid number for " + std::string(field) + ".";
}

std::string WholeText(std::int64_t value) { return std::to_string(value); }

}  // namespace scanner
