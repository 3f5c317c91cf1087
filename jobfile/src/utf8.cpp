/*
 * Decodes one UTF-8 sequence at a time, and encodes a code point back into one to four bytes.
 */
#include "jobfile/utf8.h"

namespace jobfile {

std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
  // The caller must keep at below text.size(). On any failure at moves forward by one byte only,
  // so each bad byte is reported on its own.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2; codePoint = lead & 0x1Fu; smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3; codePoint = lead & 0x0Fu; smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4; codePoint = lead & 0x07u; smallest = 0x10000;
  } else {
    ++at;
    return std::nullopt;
  }
  // A lead byte that promises more bytes than remain is refused.
  if (text.size() - at < length) {
    ++at;
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return std::nullopt;
    }
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  // Refuses overlong forms, values past U+10FFFF and surrogates. For example, C0 80 decodes to 0,
  // which is below 0x80, so it fails; the 80 then fails again as a lead byte.
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    ++at;
    return std::nullopt;
  }
  at += length;
  return codePoint;
}

// The byte count follows the code point's size; for example, U+00E9 gives C3 A9.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace jobfile
