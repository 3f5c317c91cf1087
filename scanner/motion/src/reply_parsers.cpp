/*
 * Parses the text replies of several motion controllers into numbers and flags. Each parser
 * returns std::nullopt when its marker is absent, so a caller can tell a reply that carries no
 * answer from a real zero or false.
 */
#include "scanner/motion/reply_parsers.h"

#include <string>

#include "scanner/motion/number_text.h"

namespace scanner {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Anything up to and including a space counts; reading the char as unsigned char keeps bytes above
// 127 out.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Looks after the first match only; substr clamps count, so the result may be shorter than count
// or empty.
std::optional<std::string_view> AfterMarker(std::string_view text, std::string_view marker,
                                            std::size_t count) {
  const std::size_t at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  return text.substr(at + marker.size(), count);
}

std::string_view TrimReply(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<float> ParseImsPositionSteps(std::string_view text) {
  const auto digits = AfterMarker(text, "Z", 11);
  if (!digits) return std::nullopt;
  return StrToFloatIndep(*digits);
}

// Busy when either low bit of the four-character number is set: "^   5" is busy and "^  12" is
// not. A non-digit inside, as in " 1x3", sets garbled.
std::optional<ImsStatus> ParseImsStatus(std::string_view text) {
  if (text.find("^ ") == std::string_view::npos) return std::nullopt;
  const std::string_view four = *AfterMarker(text, "^", 4);
  ImsStatus status;
  if (four.size() < 4 || !IsDigit(four[3])) return status;  // no status digit: 0, standing
  // The four characters must be one integer: blanks, an optional sign, digits.
  std::size_t i = 0;
  while (i < 4 && four[i] == ' ') ++i;
  if (i < 4 && (four[i] == '-' || four[i] == '+')) ++i;
  int value = 0;
  for (; i < 4; ++i) {
    if (!IsDigit(four[i])) {
      status.garbled = true;
      return status;
    }
    value = value * 10 + (four[i] - '0');
  }
  status.busy = (value & 3) != 0;
  return status;
}

std::optional<float> ParseSb212PositionSteps(std::string_view text) {
  const auto digits = AfterMarker(text, "CP:", 10);
  if (!digits) return std::nullopt;
  return StrToFloatIndep(*digits);
}

// Needs "EX" anywhere, then reads the character after 'E' and the axis letter: for 'Y', "EX1 EY0"
// means busy.
std::optional<bool> ParseSb212Busy(std::string_view text, char axisLetter) {
  if (text.find("EX") == std::string_view::npos) return std::nullopt;
  const char entry[2] = {'E', axisLetter};
  const auto after = AfterMarker(text, std::string_view(entry, 2), 1);
  if (!after || after->empty()) return std::nullopt;
  return (*after)[0] == '0';
}

// Busy when the axis letter and a space are followed by 'R', as in "X R".
std::optional<bool> ParseSb214Busy(std::string_view text, char axisLetter) {
  const char entry[2] = {axisLetter, ' '};
  const auto after = AfterMarker(text, std::string_view(entry, 2), 1);
  if (!after || after->empty()) return std::nullopt;
  return (*after)[0] == 'R';
}

// Skips two leading characters, takes up to six, trims them and accepts only an optional sign and
// digits: "?  -12\r" gives -12.
std::optional<int> ParseAcsplEndCode(std::string_view text) {
  if (text.size() < 3) return std::nullopt;
  const std::string_view six = TrimReply(text.substr(2, 6));
  if (six.empty()) return std::nullopt;
  std::size_t i = 0;
  const bool negative = six[0] == '-';
  if (six[0] == '-' || six[0] == '+') ++i;
  if (i == six.size()) return std::nullopt;
  int value = 0;
  for (; i < six.size(); ++i) {
    if (!IsDigit(six[i])) return std::nullopt;
    value = value * 10 + (six[i] - '0');
  }
  return negative ? -value : value;
}

// The first character must look like a number, so an error word yields nullopt rather than 0; text
// after the number is ignored.
std::optional<float> ParsePlainNumber(std::string_view text) {
  const std::string_view trimmed = TrimReply(text);
  if (trimmed.empty()) return std::nullopt;
  const char first = trimmed.front();
  if (!IsDigit(first) && first != '-' && first != '+' && first != '.') return std::nullopt;
  return StrToFloatIndep(trimmed);
}

}  // namespace scanner
