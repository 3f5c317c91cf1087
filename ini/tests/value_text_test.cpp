/*
 * Tests the text conversions ParseInteger, ParseDouble, ParseFloat and FormatFloat, each through a
 * table of named cases checked under SCOPED_TRACE. ParseInteger takes signed decimal and 32-bit
 * hexadecimal with 0x, 0X or $, and refuses blanks, junk and values out of range. A fixture
 * switches the process to a locale with a decimal comma to show that these conversions, and
 * IniFile reads and writes built on them, still use '.' and no digit grouping.
 */
#include "ini/value_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <optional>
#include <string>

#include "ini/ini_file.h"

namespace {

using ini::FloatFormat;

// An expected of nullopt marks text that must be refused.
struct IntegerCase {
  const char* name;
  const char* text;
  std::optional<std::int32_t> expected;
};

TEST(ParseInteger, AcceptsDecimalAndHexadecimalRejectsTheRest) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // Hexadecimal is read as a 32-bit pattern, so $FFFFFFFF gives -1 and 0x80000000 gives the
  // minimum, while decimal 2147483648 is refused; a sign before or after the prefix is refused
  // too.
  const IntegerCase cases[] = {
      {"zero", "0", 0},
      {"plain", "42", 42},
      {"leading zeros stay decimal", "007", 7},
      {"plus sign", "+42", 42},
      {"minus sign", "-42", -42},
      {"largest", "2147483647", kMax},
      {"smallest", "-2147483648", kMin},
      {"one past largest", "2147483648", std::nullopt},
      {"one past smallest", "-2147483649", std::nullopt},
      {"beyond 64 bits", "99999999999999999999999", std::nullopt},
      {"0x lower", "0x1f", 31},
      {"0X upper", "0X1F", 31},
      {"dollar", "$ff", 255},
      {"hex leading zeros", "0x0000000012", 18},
      {"hex largest positive", "$7FFFFFFF", kMax},
      {"hex is a 32-bit pattern", "$FFFFFFFF", -1},
      {"hex smallest pattern", "0x80000000", kMin},
      {"hex over 32 bits", "0x100000000", std::nullopt},
      {"bare 0x", "0x", std::nullopt},
      {"bare dollar", "$", std::nullopt},
      {"0x then non-hex", "0xG1", std::nullopt},
      {"hex trailing junk", "$12z", std::nullopt},
      {"signed hex", "-0x10", std::nullopt},
      {"dollar then sign", "$-1", std::nullopt},
      {"empty", "", std::nullopt},
      {"sign only", "-", std::nullopt},
      {"two signs", "+-5", std::nullopt},
      {"trailing junk", "12abc", std::nullopt},
      {"inner blank", "1 2", std::nullopt},
      {"leading blank", " 12", std::nullopt},
      {"fraction", "1.0", std::nullopt},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ini::ParseInteger(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

struct RealCase {
  const char* name;
  const char* text;
  std::optional<double> expected;
};

TEST(ParseDouble, AcceptsPointDecimalsOnly) {
  // Only finite results are accepted: inf, nan and 1e999, which overflows double, all give
  // nullopt.
  const RealCase cases[] = {
      {"integer", "1", 1.0},
      {"negative", "-2.5", -2.5},
      {"plus sign", "+0.25", 0.25},
      {"exponent", "3e-4", 3e-4},
      {"no integer part", ".5", 0.5},
      {"comma separator", "1,5", std::nullopt},
      {"trailing junk", "1.5x", std::nullopt},
      {"two signs", "+-1", std::nullopt},
      {"leading blank", " 1", std::nullopt},
      {"empty", "", std::nullopt},
      {"infinity", "inf", std::nullopt},
      {"not a number", "nan", std::nullopt},
      {"overflow", "1e999", std::nullopt},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ini::ParseDouble(c.text), c.expected) << "text: \"" << c.text << "\"";
    // float and double share the rules; only the range differs.
    const std::optional<float> single = ini::ParseFloat(c.text);
    ASSERT_EQ(single.has_value(), c.expected.has_value());
    if (single) {
      EXPECT_FLOAT_EQ(*single, static_cast<float>(*c.expected));
    }
  }
  // 1e39 fits a double but is above the float maximum of about 3.4e38, so only ParseFloat refuses
  // it.
  EXPECT_EQ(ini::ParseFloat("1e39"), std::nullopt) << "beyond float range";
}

struct FormatCase {
  const char* name;
  double value;
  FloatFormat format;
  const char* expected;
};

TEST(FormatFloat, WritesPointDecimalsInTheChosenFormat) {
  // An empty {} format is fixed with six decimals; precision 2 turns 1234.5678 into 1234.57, and
  // precision 0 turns 2.5 into 2.
  const FormatCase cases[] = {
      {"default is six decimals", 1.0, {}, "1.000000"},
      {"negative", -0.5, {}, "-0.500000"},
      {"rounds to precision", 1234.5678, {std::chars_format::fixed, 2}, "1234.57"},
      {"no decimals", 2.5, {std::chars_format::fixed, 0}, "2"},
      {"general", 0.1, {std::chars_format::general, 3}, "0.1"},
      {"scientific", 12345.0, {std::chars_format::scientific, 2}, "1.23e+04"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ini::FormatFloat(c.value, c.format), c.expected);
  }
  // The widest fixed output must fit, not come back empty.
  const std::string widest = ini::FormatFloat(-std::numeric_limits<double>::max(), {});
  // The largest double in fixed notation with six decimals is a sign, 309 integer digits, the
  // point and six decimals: 317 characters.
  EXPECT_EQ(widest.size(), 1u + 309u + 1u + 6u);
}

// A process whose locale uses a decimal comma must still read and write '.'.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first name that setlocale accepts and whose C decimal point is a comma is kept, and the
    // C++ global locale is set to match, so both the C and the C++ locale see the comma.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr &&
          std::string(std::localeconv()->decimal_point) == ",") {
        std::locale::global(std::locale(name));
        return;
      }
    }
    // When no name qualifies, the C locale is restored before skipping, so a locale set without a
    // comma does not reach later tests.
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  void TearDown() override {
    // Both locales are put back after every test of this fixture, skipped or not.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
  }
};

TEST_F(CommaLocale, NumbersKeepThePoint) {
  EXPECT_EQ(ini::FormatFloat(1.5), "1.500000");
  EXPECT_EQ(ini::ParseDouble("1.5"), 1.5);
  // Under the comma locale, 1,5 must still be refused.
  EXPECT_EQ(ini::ParseDouble("1,5"), std::nullopt);

  ini::IniFile file = ini::IniFile::Parse("[Calibration]\nZFactor=0.75\n");
  EXPECT_FLOAT_EQ(file.ReadFloat("Calibration", "ZFactor", 1.0f), 0.75f);
  file.WriteFloat("Calibration", "RadiusFactor", 1.25);
  // WriteFloat stores the default fixed six-decimal form, the same text as FormatFloat(1.25).
  EXPECT_EQ(file.ReadString("Calibration", "RadiusFactor", ""), "1.250000");
  file.WriteInteger("Calibration", "Count", 1234567);
  EXPECT_EQ(file.ReadString("Calibration", "Count", ""), "1234567") << "no digit grouping";
}

}  // namespace
