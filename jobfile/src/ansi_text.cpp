/*
 * Converts between the code-page text fields of job files and UTF-8 strings. Reading maps each
 * byte through CodePointOf and appends it as UTF-8. Writing decodes UTF-8 with DecodeUtf8, maps
 * each code point back through AnsiOf, then cuts and pads the result into the field. Both
 * directions use the same kHighControls table for bytes 0x80..0x9F.
 */
#include "ansi_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "jobfile/utf8.h"

namespace jobfile::detail {
namespace {

// Code points of bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char kSubstitute = '?';
// A failed decode becomes this code point. It is not in the table and not below 0x80 or in
// 0xA0..0xFF, so AnsiOf turns it into kSubstitute.
constexpr char32_t kInvalid = 0xFFFD;

char32_t CodePointOf(unsigned char byte) {
  // For example, byte 0x85 takes table entry 5, and byte 0x41 stays U+0041.
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80u];
  return byte;
}

// The code-page byte of a code point, or kSubstitute.
char AnsiOf(char32_t codePoint) {
  // Code points in these two ranges are their own byte, e.g. U+00E9 becomes 0xE9.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<char>(static_cast<unsigned char>(codePoint));
  }
  // A linear search over the 32 entries; a match at index i gives byte 0x80 + i.
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == codePoint) return static_cast<char>(static_cast<unsigned char>(0x80 + i));
  }
  return kSubstitute;
}

}  // namespace

std::string ReadTextField(std::span<const std::byte> field) {
  std::string text;
  text.reserve(field.size());
  for (const std::byte byte : field) {
    // Stops at the first NUL. A field with no NUL yields all of its bytes.
    if (byte == std::byte{0}) break;
    AppendUtf8(text, CodePointOf(std::to_integer<unsigned char>(byte)));
  }
  return text;
}

std::string ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // DecodeUtf8 moves `at` by one byte on bad input, so each bad byte becomes exactly one '?'.
  for (std::size_t at = 0; at < utf8.size();) out += AnsiOf(DecodeUtf8(utf8, at).value_or(kInvalid));
  return out;
}

void WriteTextField(std::span<std::byte> field, std::string_view utf8) {
  const std::string ansi = ToAnsi(utf8);
  // The cut is made on code-page bytes, one per character, so a character is never split the way
  // cutting the UTF-8 bytes could split it.
  const std::size_t length = std::min(ansi.size(), field.size());
  // Zeroing the whole field first provides the NUL padding after shorter text.
  std::fill(field.begin(), field.end(), std::byte{0});
  if (length > 0) std::memcpy(field.data(), ansi.data(), length);
}

}  // namespace jobfile::detail
