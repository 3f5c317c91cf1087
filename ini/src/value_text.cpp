/*
 * Converts between ini value text and numbers using checks around std::from_chars and
 * std::to_chars, neither of which uses the locale. The checks refuse a second sign, "inf" and
 * "nan", a prefix with no digit, and any text that is not wholly used. They also allow the leading
 * '+' that from_chars refuses.
 */
#include "ini/value_text.h"

#include <algorithm>
#include <cmath>

namespace ini {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars for floating point rejects a leading '+', which people type.
template <typename T>
std::optional<T> ParseReal(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // A second sign is refused here, because the '-' that follows would otherwise be parsed and
    // "+-1" would read as -1.
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  // Only digits or '.' may start a number; this keeps "inf" and "nan" out.
  const std::size_t first = text.empty() || text.front() != '-' ? 0 : 1;
  if (first >= text.size() || !(IsDigit(text[first]) || text[first] == '.')) return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  std::string_view digits;
  // "0x" needs at least one character after it and "$" at least one. A bare prefix leaves digits
  // empty and falls through to the decimal path, which then refuses it.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    digits = text.substr(2);
  } else if (text.size() > 1 && text[0] == '$') {
    digits = text.substr(1);
  }
  const char* end = text.data() + text.size();
  if (!digits.empty()) {
    // Only a hex digit may follow the prefix. More than 32 significant bits overflow and are
    // refused, while leading zeros do not count.
    if (!IsHexDigit(digits.front())) return std::nullopt;
    std::uint32_t bits = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), end, bits, 16);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return static_cast<std::int32_t>(bits);  // two's complement pattern
  }
  const bool hasSign = !text.empty() && (text.front() == '+' || text.front() == '-');
  const std::size_t firstDigit = hasSign ? 1 : 0;
  if (firstDigit >= text.size() || !IsDigit(text[firstDigit])) return std::nullopt;
  // from_chars takes '-' but not '+'.
  const std::size_t start = hasSign && text.front() == '+' ? 1 : 0;
  std::int32_t value = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + start, end, value, 10);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> ParseDouble(std::string_view text) { return ParseReal<double>(text); }

std::optional<float> ParseFloat(std::string_view text) { return ParseReal<float>(text); }

std::string FormatFloat(double value, FloatFormat format) {
  // Clamping keeps the precision within what the buffer below can hold; a to_chars failure gives
  // empty text.
  const int precision = std::clamp(format.precision, 0, 60);
  // Fixed notation of the largest double needs 309 integer digits.
  char buffer[400];
  const auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, format.style, precision);
  if (ec != std::errc{}) return {};
  return std::string(buffer, ptr);
}

bool SameName(std::string_view a, std::string_view b) {
  // Only ASCII 'A' to 'Z' are folded, so every other byte must match exactly, and names of
  // different lengths never match.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace ini
