/*
 * Table tests for the argument checks. Each number case runs through both readers, with the
 * expected decimal and decimal-or-hex results side by side. Choices, job-file names and help
 * spellings are checked exactly.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace cli {
namespace {

TEST(Arguments, WholeNumbersTakeOnlyPlainDigitsInRange) {
  struct Case {
    std::string_view text;
    std::int64_t low;
    std::int64_t high;
    std::optional<std::int64_t> decimal;
    std::optional<std::int64_t> decimalOrHex;
  };
  // A high bound well inside the 64-bit range, so the overflow rows fail on the 64-bit limit and
  // not on the range check.
  constexpr std::int64_t kBig = 1'000'000'000'000;
  // The "0x-1" row has low at -5, which shows that the hex path refuses a sign after the prefix
  // even when the range would allow negatives. "378" without a prefix reads as decimal in both
  // readers.
  const Case cases[] = {
      {"12", 0, 100, 12, 12},
      {"0", 0, 100, 0, 0},
      {"100", 0, 100, 100, 100},
      {"101", 0, 100, std::nullopt, std::nullopt},
      {"-3", -5, 5, -3, -3},
      {"-6", -5, 5, std::nullopt, std::nullopt},
      {"", 0, 100, std::nullopt, std::nullopt},
      {" 12", 0, 100, std::nullopt, std::nullopt},
      {"12 ", 0, 100, std::nullopt, std::nullopt},
      {"+12", 0, 100, std::nullopt, std::nullopt},
      {"12mm", 0, 100, std::nullopt, std::nullopt},
      {"1e2", 0, 100, std::nullopt, std::nullopt},
      {"1.5", 0, 100, std::nullopt, std::nullopt},
      // Past the 64-bit range: refused, not wrapped round into range.
      {"99999999999999999999", 0, kBig, std::nullopt, std::nullopt},
      {"18446744073709551628", 0, kBig, std::nullopt, std::nullopt},
      {"0x378", 1, 0xFFFF, std::nullopt, 0x378},
      {"0X1f", 1, 0xFFFF, std::nullopt, 0x1F},
      {"0x", 0, 0xFFFF, std::nullopt, std::nullopt},
      {"0x-1", -5, 0xFFFF, std::nullopt, std::nullopt},
      {"0x10000", 1, 0xFFFF, std::nullopt, std::nullopt},
      {"378", 1, 0xFFFF, 378, 378},
  };
  for (const Case& c : cases) {
    // Names the text in every failure message, since one loop checks all rows.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WholeNumber(c.text, c.low, c.high), c.decimal);
    EXPECT_EQ(WholeOrHexNumber(c.text, c.low, c.high), c.decimalOrHex);
  }
}

TEST(Arguments, ChoicesAreExactAndNamedInTheRefusal) {
  // Choice returns the zero-based place: "pulse" is second, so 1.
  EXPECT_EQ(Choice("pulse", {"time", "pulse", "time-trigger"}), 1u);
  // Comparison is exact, so a change of case fails, and empty text matches no choice.
  EXPECT_EQ(Choice("Pulse", {"time", "pulse"}), std::nullopt);
  EXPECT_EQ(Choice("", {"time", "pulse"}), std::nullopt);
  EXPECT_EQ(ChoiceError("--mode", "fast", {"time", "pulse", "time-trigger"}),
            "--mode \"fast\" must be one of: time, pulse, time-trigger");
  EXPECT_EQ(RangeError("PASSES", "11", 1, 10), "PASSES \"11\" must be a whole number from 1 to 10");
}

TEST(Arguments, AJobFileNameEndsInDotJobInAnyCase) {
  struct Case {
    std::string_view path;
    bool job;
  };
  // ".job" has nothing before the extension and "dir.job/a" ends elsewhere, so both are refused.
  const Case cases[] = {{"demo.job", true},   {"DEMO.JOB", true},      {"dir/a.Job", true},
                        {"demo.jobs", false}, {"demo.job.png", false}, {"demo", false},
                        {".job", false},      {"dir.job/a", false},    {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsJobFileName(c.path), c.job) << c.path;
}

TEST(Arguments, HelpIsAskedForByEitherSpelling) {
  for (const std::string_view word : {"--help", "-h"}) EXPECT_TRUE(IsHelp(word)) << word;
  // Near spellings and "--help=1" are not help, because IsHelp compares the whole argument.
  for (const std::string_view word : {"help", "-help", "--h", "-H", "--help=1"}) EXPECT_FALSE(IsHelp(word)) << word;
}

}  // namespace
}  // namespace cli
