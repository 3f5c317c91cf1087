/*
 * Checks the fixed error texts, the controller message appended to codes 11 and 21, and the cut at
 * 502 characters, through FormatErrorText writing into a buffer of kErrorTextSize. It also checks
 * ParseLeadingInteger, which reads numbers from controller replies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "error_codes.h"
#include "fifo_load.h"

namespace fifo {
namespace {

std::string Format(uint8_t code, const std::string& reply) {
  char out[kErrorTextSize];
  // The buffer is prefilled with a non-zero byte, so the check below proves the formatter wrote a
  // terminator itself.
  std::memset(out, 'x', sizeof out);
  FormatErrorText(code, reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), out);
  EXPECT_NE(std::memchr(out, '\0', sizeof out), nullptr);
  return out;
}

TEST(ErrorText, CodesKeepTheirExactTexts) {
  struct Case {
    uint8_t code;
    const char* text;
  };
  // Codes without a text, such as 38 and 255, give "Unknown". The reply is ignored for all of
  // these codes.
  const Case cases[] = {{0, "None"},
                        {1, "Communication"},
                        {3, "TimeOut"},
                        {6, "Illegal code re-entrance"},
                        {9, "Number of uploaded points bad"},
                        {19, "Number if fringes too big"},
                        {22, "File incomplete"},
                        {37, "Double Peak Bad Out Pointer"},
                        {38, "Unknown"},
                        {255, "Unknown"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(Format(c.code, "ignored reply"), c.text);
  }
}

TEST(ErrorText, ControllerMessagesFollowOnlyCodes11And21) {
  struct Case {
    uint8_t code;
    std::string reply;
    std::string expected;
  };
  // The message stops at an embedded NUL, an empty reply keeps only the prefix, and other codes
  // such as 3 ignore the reply.
  const Case cases[] = {
      {11, "Unknown command XY", "Bad status received - Unknown command XY"},
      {21, "Lens cold", "Probe message received - Lens cold"},
      {11, std::string("stop\0here", 9), "Bad status received - stop"},
      {11, "", "Bad status received - "},
      {3, "Unknown command XY", "TimeOut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Format(c.code, c.reply), c.expected);
  }
}

TEST(ErrorText, LongMessagesAreCutAt502Characters) {
  const std::string longReply(600, 'm');
  // 600 characters in gives exactly 502 characters out, counting the 22-character prefix.
  const std::string text = Format(11, longReply);
  EXPECT_EQ(text.size(), 502U);
  EXPECT_EQ(text.rfind("Bad status received - ", 0), 0U);
}

TEST(LeadingInteger, ReadsAsTheControllerRepliesNeed) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Leading blanks are skipped and a sign is taken. Reading stops at the first non-digit, so
  // "0x10" gives 0. Values beyond the int32 range are clamped to its limits.
  const Case cases[] = {{"264", 264},          {"  42 lenses", 42},   {"-7", -7},
                        {"+5", 5},             {"abc", 0},            {"", 0},
                        {"2147483647", 2147483647}, {"99999999999", 2147483647},
                        {"-99999999999", INT32_MIN}, {"0x10", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLeadingInteger(c.text), c.value);
  }
  EXPECT_EQ(ParseLeadingInteger(nullptr), 0);
}

}  // namespace
}  // namespace fifo
