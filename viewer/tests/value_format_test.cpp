// The shared number format across magnitudes and field widths: every text
// must read back as the value it stands for, to the digits it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jobfile/job.h"
#include "viewer/value_format.h"

namespace {

using viewer::FormatPlain;
using viewer::FormatValue;
using viewer::UnitsFor;

TEST(ValueFormat, TextsAcrossMagnitudesAndWidths) {
  struct Case {
    const char* name;
    int width;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"fits as it is", 6, 1.5, "1.5"},
      {"fraction digits beyond the field are dropped", 6, 3.14159265, "3.1416"},
      {"small value keeps its leading zeros", 6, 0.00012345, "0.0001"},
      {"whole number of the field's width", 6, 150000, "150000"},
      {"whole number rather than a short exponent", 6, 300000, "300000"},
      {"whole number rounded", 6, 123456.7, "123457"},
      {"negative whole number takes the extra character", 6, -150000, "-150000"},
      {"too many digits for the field: exponent kept whole", 6, 1234567, "1e+06"},
      {"negative, exponent kept whole", 6, -1234567, "-1e+06"},
      {"exponent with a fraction where it fits", 8, 123456789, "1.23e+08"},
      {"ten characters take the whole number", 10, 1234567890, "1234567890"},
      {"wide field, exponent form", 10, 1.5e15, "1.5e+15"},
      {"round-up to the next power stays right", 6, 999999.7, "1e+06"},
      {"narrowest field", 2, 150000, "2e+05"},
      {"huge value", 6, 1e300, "1e+300"},
      {"below the smallest shown is zero", 6, 0.00004, "0"},
      {"a cut leaving no significant digit rounds instead", 4, 0.0098765, "0.01"},
      {"negative small value", 6, -0.0098765, "-0.0098"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatPlain(c.width, c.value), c.text);
  }
}

// Whatever the width, the text never stands for another order of
// magnitude: reading it back gives the value within the digits shown.
TEST(ValueFormat, EveryTextReadsBackAsItsValue) {
  for (int width : {2, 4, 6, 8, 10}) {
    for (int exponent = -3; exponent <= 16; ++exponent) {
      for (double mantissa : {1.0, 1.5, -2.75, 9.87654321}) {
        const double value = mantissa * std::pow(10.0, exponent);
        const std::string text = FormatPlain(width, value);
        SCOPED_TRACE(std::to_string(width) + " " + std::to_string(value) + " -> " + text);
        const double back = std::stod(text);
        // One shown digit at least: the text is within half of its leading
        // digit's place (a cut fraction at most one unit of its last place).
        EXPECT_LE(std::fabs(back - value), 0.51 * std::fabs(value));
        EXPECT_EQ(std::signbit(back), std::signbit(value));
      }
    }
  }
}

TEST(ValueFormat, DisplayFactorAppliesBeforeTheWidth) {
  // 150 mm shown in micrometres is 150000: the field takes the whole number.
  EXPECT_EQ(FormatValue(6, 150.0, UnitsFor(jobfile::kUnitsMicrometres)), "150000");
  EXPECT_EQ(FormatValue(6, 1500.0, UnitsFor(jobfile::kUnitsMicrometres)), "2e+06");
}

}  // namespace
