/*
 * Checks the reply parsers against literal controller replies: the IMS status and position forms,
 * the Sb212 position and motion forms, and a bare number. Each parser takes the whole text,
 * including line ends and echoed earlier lines. Each returns an empty optional when the marker it
 * looks for is absent. The last test cuts every sample reply at each length, so any read past the
 * end would surface under AddressSanitizer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "scanner/motion/reply_parsers.h"

namespace scanner {
namespace {

// Busy is taken from the low two bits of the number: 12 is 1100 in binary and so idle, while 1 and
// 2 are busy. A field of only blanks, or one cut short, is present but idle.
TEST(ImsStatusReply, BusyFromTheLowTwoBitsOfTheFourCharacters) {
  struct Case {
    const char* name;
    std::string text;
    bool present, garbled, busy;
  };
  const Case cases[] = {
      {"three blanks and 0", "^   0\r\n", true, false, false},
      {"two blanks and 12", "^  12\r\n", true, false, false},
      {"three blanks and 1", "^   1\r\n", true, false, true},
      {"four blanks", "^    \r\n", true, false, false},
      {"status 2 after echoes", "O\r\nF 3000 0\r\n^   2\r\n", true, false, true},
      {"no caret-blank marker", "^1\r\n", false, false, false},
      {"cut short", "^ ", true, false, false},
      {"not an integer", "^ x 1", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto status = ParseImsStatus(c.text);
    ASSERT_EQ(status.has_value(), c.present);
    if (!status) continue;
    EXPECT_EQ(status->garbled, c.garbled);
    EXPECT_EQ(status->busy, c.busy);
  }
}

TEST(PositionReplies, ReadTheCharactersAfterTheMarker) {
  EXPECT_FLOAT_EQ(*ParseImsPositionSteps("Z     -12345\r\n"), -12345.0F);
  // The eleven characters read are the blank and the first ten digits, so the trailing 123 is
  // dropped.
  EXPECT_FLOAT_EQ(*ParseImsPositionSteps("Z 1234567890123"), 1234567890.0F);  // 11 characters only
  EXPECT_FALSE(ParseImsPositionSteps("  12\r\n").has_value());
  EXPECT_FLOAT_EQ(*ParseSb212PositionSteps("XCP:  250.5\r\n"), 250.5F);
  EXPECT_FLOAT_EQ(*ParseSb212PositionSteps("CP:"), 0.0F);
  EXPECT_FALSE(ParseSb212PositionSteps("CP 12").has_value());
  EXPECT_FLOAT_EQ(*ParsePlainNumber(" \r\n-15000\r\n"), -15000.0F);
  EXPECT_FALSE(ParsePlainNumber("\r\n").has_value());
  EXPECT_FALSE(ParsePlainNumber("pppMJ").has_value());
  // A sign with no digits reads as 0 rather than as absent.
  EXPECT_FLOAT_EQ(*ParsePlainNumber("-x"), 0.0F);
}

TEST(Sb212MotionReply, BusyWhenTheAxisEntryShowsZero) {
  struct Case {
    std::string text;
    char axis;
    std::optional<bool> busy;
  };
  // A reply with no entry for the asked axis, or with one cut before its digit, gives no answer at
  // all.
  const Case cases[] = {{"EX0EY1\r\n", 'X', true}, {"EX0EY1\r\n", 'Y', false},
                        {"EX1EY0\r\n", 'Y', true}, {"EY0\r\n", 'Y', std::nullopt},
                        {"EX1EY", 'Y', std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + c.axis);
    EXPECT_EQ(ParseSb212Busy(c.text, c.axis), c.busy);
  }
}

TEST(ReplyParsers, NeverReadPastAnyCutOfAReply) {
  const std::string replies[] = {"Z     -12345\r\n", "^   1\r\n", "XCP:  250.5\r\n", "EX0EY1\r\n"};
  for (const std::string& reply : replies) {
    // Lengths run from 0 up to the full reply, so every prefix is parsed, the empty one included.
    for (std::size_t length = 0; length <= reply.size(); ++length) {
      SCOPED_TRACE(reply.substr(0, length));
      // An exact-size heap copy, so AddressSanitizer catches any read beyond the cut.
      auto cut = std::make_unique<char[]>(length == 0 ? 1 : length);
      std::copy_n(reply.data(), length, cut.get());
      const std::string_view view(cut.get(), length);
      ParseImsPositionSteps(view);
      ParseImsStatus(view);
      ParseSb212PositionSteps(view);
      ParseSb212Busy(view, 'Y');
      ParsePlainNumber(view);
    }
  }
}

}  // namespace
}  // namespace scanner
