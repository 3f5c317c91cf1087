#include "ansi_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace jobfile::detail {
namespace {

// Code points of bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char kSubstitute = '?';

char32_t CodePointOf(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80u];
  return byte;
}

// The code-page byte of a code point, or kSubstitute.
char AnsiOf(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<char>(static_cast<unsigned char>(codePoint));
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == codePoint) return static_cast<char>(static_cast<unsigned char>(0x80 + i));
  }
  return kSubstitute;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[at]; advances `at`. Malformed, overlong
// and surrogate sequences give U+FFFD after consuming one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  constexpr char32_t kInvalid = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2; codePoint = lead & 0x1Fu; smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3; codePoint = lead & 0x0Fu; smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4; codePoint = lead & 0x07u; smallest = 0x10000;
  } else {
    ++at;
    return kInvalid;
  }
  if (text.size() - at < length) {
    ++at;
    return kInvalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kInvalid;
    }
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    ++at;
    return kInvalid;
  }
  at += length;
  return codePoint;
}

}  // namespace

std::string ReadTextField(std::span<const std::byte> field) {
  std::string text;
  text.reserve(field.size());
  for (const std::byte byte : field) {
    if (byte == std::byte{0}) break;
    AppendUtf8(text, CodePointOf(std::to_integer<unsigned char>(byte)));
  }
  return text;
}

std::string ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) out += AnsiOf(NextCodePoint(utf8, at));
  return out;
}

void WriteTextField(std::span<std::byte> field, std::string_view utf8) {
  const std::string ansi = ToAnsi(utf8);
  const std::size_t length = std::min(ansi.size(), field.size());
  std::fill(field.begin(), field.end(), std::byte{0});
  if (length > 0) std::memcpy(field.data(), ansi.data(), length);
}

}  // namespace jobfile::detail
