/*
 * Checks the locale-independent number text helpers while the process runs under comma-decimal
 * punctuation, so any dependence on the current locale shows as a wrong separator or a cut-off
 * number. SetUp switches the C++ global locale and, where one is installed, the C locale. TearDown
 * puts both back to the classic locale so later tests run unaffected.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "scanner/motion/number_text.h"

namespace scanner {
namespace {

// Runs the body under German-style number punctuation: the C++ global
// locale always (a facet of our own, since machines often lack compiled
// locales), and the C locale too where de_DE is installed.
struct CommaPunctuation : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The locale takes ownership of the facet, so the new needs no matching delete.
    std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) break;
    }
    // Guards against the facet not taking effect, which would let every case pass without testing
    // anything.
    ASSERT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
};

TEST_F(CommaLocale, FloatToStrIndepWritesThreeDecimalsWithAPoint) {
  struct Case {
    double value;
    const char* text;
  };
  // Tiny negatives print without a minus sign, and infinity prints as zero.
  const Case cases[] = {{2.5, "2.500"},      {0.1, "0.100"},       {-3000.0, "-3000.000"},
                        {0.0, "0.000"},      {-0.0001, "0.000"},   {1e7, "10000000.000"},
                        {-2.0005, "-2.001"}, {1.0 / 0.0, "0.000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStrIndep(c.value), c.text);
  }
}

TEST_F(CommaLocale, StrToFloatIndepReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    float value;
  };
  // Reading stops at the first character that cannot continue the number, so "1,5" gives 1 and
  // "2e" gives 2. "1e99" clamps to the largest float.
  const Case cases[] = {{"12.5mm", 12.5F},     {"", 0.0F},          {"abc", 0.0F},
                        {"  -3.25", -3.25F},   {"1,5", 1.0F},       {"+7", 7.0F},
                        {".5", 0.5F},          {"-.", 0.0F},        {"2e3x", 2000.0F},
                        {"2e", 2.0F},          {"1e99", 3.4028234663852886e38F},
                        {"1e-99", 0.0F},       {"\r\n 42\r\n", 42.0F}, {"--1", 0.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FLOAT_EQ(StrToFloatIndep(c.text), c.value);
  }
}

}  // namespace
}  // namespace scanner
