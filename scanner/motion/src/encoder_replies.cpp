/*
 * Turns raw replies from two measuring devices into signed sizes, giving nullopt for any reply
 * that lacks the expected shape.
 */
#include "scanner/motion/encoder_replies.h"

#include <charconv>

namespace scanner {
namespace {

bool SignByte(char c) { return c == '+' || c == '-' || c == ' '; }

}  // namespace

std::optional<double> ParseInterferometerReply(std::string_view bytes) {
  if (bytes.size() != kInterferometerReplyBytes || !SignByte(bytes.front())) return std::nullopt;
  std::uint64_t count = 0;
  // The bytes after the sign form a big-endian count in units of 1/100000, so a count of 100000 is
  // 1.0. Only a leading '-' makes the result negative.
  for (const char b : bytes.substr(1)) count = count * 256U + static_cast<unsigned char>(b);
  const double size = static_cast<double>(count) / 100000.0;
  return bytes.front() == '-' ? -size : size;
}

std::optional<double> ParseHeidenhainReply(std::string_view text) {
  const std::size_t end = text.find("\r\n");
  // A reply needs the sign byte, at least one more character and a CRLF; anything after the CRLF
  // is ignored. For example, "-  12.5\r\n" gives -12.5.
  if (end == std::string_view::npos || end < 2 || !SignByte(text.front())) return std::nullopt;
  std::string_view size = text.substr(1, end - 1);
  const std::size_t first = size.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  size = size.substr(first, size.find_last_not_of(' ') - first + 1);
  // from_chars would also take a second sign, "inf" or "nan": none is a size.
  if (size.front() < '0' || size.front() > '9') return std::nullopt;
  double value = 0.0;
  const auto [rest, error] = std::from_chars(size.data(), size.data() + size.size(), value, std::chars_format::fixed);
  // Only fixed notation is accepted, and the whole trimmed text must be consumed, so "12.5x" and
  // "1e3" fail.
  if (error != std::errc() || rest != size.data() + size.size()) return std::nullopt;
  return text.front() == '-' ? -value : value;
}

}  // namespace scanner
