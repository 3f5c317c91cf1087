/*
 * Table tests for the two encoder reply parsers. Each case gives the raw reply and either the
 * reading it must yield or nullopt where the parser must reject it. The interferometer cases
 * accept only a sign byte followed by exactly five count bytes. The dot-decimal cases need a CR LF
 * line end, a single sign and a plain decimal without comma, exponent, inf or nan.
 */
#include "scanner/motion/encoder_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace scanner {
namespace {

struct ReplyCase {
  const char* name;
  std::string reply;
  // Empty means the reply must be refused.
  std::optional<double> reading;
};

TEST(EncoderRepliesTest, InterferometerCountIsFiveBigEndianBytesOverAHundredThousand) {
  using namespace std::string_literals;
  // The largest count, 2^40 − 1, divided by 100000 gives 10995116.27775, and replies one byte
  // short or one reply too long are refused.
  const ReplyCase cases[] = {
      {"negative metre", "-\x00\x00\x01\x86\xA0"s, -1.0},
      {"positive metre", "+\x00\x00\x01\x86\xA0"s, 1.0},
      {"blank sign", " \x00\x00\x00\x00\x01"s, 0.00001},
      {"zero", "+\x00\x00\x00\x00\x00"s, 0.0},
      {"largest count", "+\xFF\xFF\xFF\xFF\xFF"s, 10995116.27775},
      {"cut short", "-\x00\x00\x01\x86"s, std::nullopt},
      {"sign only", "-"s, std::nullopt},
      {"nothing", ""s, std::nullopt},
      {"two replies run together", "+\x00\x00\x01\x86\xA0+\x00\x00\x01\x86\xA0"s, std::nullopt},
      {"garbled sign", "m\x40\x40\x41\xC6\xE0"s, std::nullopt},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> reading = ParseInterferometerReply(c.reply);
    // Asserting presence first keeps the dereference below from touching an empty optional.
    ASSERT_EQ(reading.has_value(), c.reading.has_value());
    if (c.reading) {
      EXPECT_DOUBLE_EQ(*reading, *c.reading);
    }
  }
}

TEST(EncoderRepliesTest, HeidenhainReadingIsTheSignAndADotDecimalUpToTheLineEnd) {
  // Only the first line is read, but a reply with no CR LF at all counts as cut short.
  const ReplyCase cases[] = {
      {"display's own form", "+  12.3450\r\n", 12.345},
      {"negative", "-   0.5000\r\n", -0.5},
      {"blank sign, whole number", " 3\r\n", 3.0},
      {"blanks after the number", "+ 7.25  \r\n", 7.25},
      {"anything after the line end is not read", "+1.5\r\n+9.9\r\n", 1.5},
      {"no line end: cut short", "+  12.34", std::nullopt},
      {"decimal comma", "+  12,3450\r\n", std::nullopt},
      {"two dots", "+ 1.2.3\r\n", std::nullopt},
      {"second sign", "+ -5.0\r\n", std::nullopt},
      {"infinity", "+inf\r\n", std::nullopt},
      {"not a number", "+nan\r\n", std::nullopt},
      {"exponent", "+1e3\r\n", std::nullopt},
      {"no digits", "+   \r\n", std::nullopt},
      {"sign only", "+\r\n", std::nullopt},
      {"garbled (bit 6 flipped)", "k``qr\x6e" "sturMJ", std::nullopt},
      {"unknown sign", "*12.5\r\n", std::nullopt},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> reading = ParseHeidenhainReply(c.reply);
    ASSERT_EQ(reading.has_value(), c.reading.has_value());
    if (c.reading) {
      EXPECT_DOUBLE_EQ(*reading, *c.reading);
    }
  }
}

}  // namespace
}  // namespace scanner
