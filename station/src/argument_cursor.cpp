/*
 * Parses fields from one argument text by moving a read position forward only when a parse
 * succeeds. A failed parse therefore leaves the cursor in place so another form can be tried.
 * Decimal, Hex, Literal and Character each consume one field, and TakeRest hands back everything
 * left. PrintableArgument shortens an argument and masks its bytes for error messages.
 */
#include "argument_cursor.h"

#include <charconv>

namespace station {

std::optional<int64_t> ArgumentCursor::Decimal() {
  std::size_t end = position_;
  if (end < text_.size() && (text_[end] == '-' || text_[end] == '+')) ++end;
  const std::size_t digitsBegin = end;
  while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9') ++end;
  // A lone sign, or no digits at all, is not a number; for example, "-x".
  if (end == digitsBegin) return std::nullopt;
  // from_chars takes no '+'.
  const std::size_t parseBegin = text_[position_] == '+' ? digitsBegin : position_;
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(text_.data() + parseBegin, text_.data() + end, value);
  // A value beyond the int64 range fails here, and the position stays where it was.
  if (error != std::errc() || stop != text_.data() + end) return std::nullopt;
  position_ = end;
  return value;
}

std::optional<uint32_t> ArgumentCursor::Hex(std::size_t maxDigits) {
  std::size_t end = position_;
  uint32_t value = 0;
  // For example, with maxDigits 2, "1F," gives 0x1F and leaves the cursor at the comma, while
  // "1F3" fails.
  while (end < text_.size() && end - position_ < maxDigits) {
    const char c = text_[end];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = (value << 4U) | digit;
    ++end;
  }
  if (end == position_) return std::nullopt;
  // More digits than allowed is a malformed field, not a shorter number.
  if (end < text_.size() && end - position_ == maxDigits) {
    const char c = text_[end];
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return std::nullopt;
  }
  position_ = end;
  return value;
}

bool ArgumentCursor::Literal(std::string_view expected) {
  if (text_.substr(position_).substr(0, expected.size()) != expected) return false;
  // The cursor advances only after a full match, so a partial match consumes nothing.
  position_ += expected.size();
  return true;
}

std::optional<char> ArgumentCursor::Character() {
  if (AtEnd()) return std::nullopt;
  return text_[position_++];
}

std::string_view ArgumentCursor::TakeRest() {
  const std::string_view rest = text_.substr(position_);
  position_ = text_.size();
  return rest;
}

std::string PrintableArgument(std::string_view argument) {
  constexpr std::size_t kMaxShown = 40;
  std::string shown;
  // Keeps up to 40 characters, with each byte outside printable ASCII shown as '?'. A longer
  // argument gets "..." appended.
  for (const char c : argument.substr(0, kMaxShown)) shown.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  if (argument.size() > kMaxShown) shown += "...";
  return shown;
}

}  // namespace station
