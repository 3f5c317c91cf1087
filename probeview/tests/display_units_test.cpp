/*
 * Table tests for the unit conversions and text formatting in display_units, and for how
 * LensWords::Of maps a FifoLens into the words the model uses. Each table row is labelled with
 * SCOPED_TRACE, so a failing check names its case.
 */
#include "probeview/display_units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "probeview/lens_words.h"

namespace probeview {
namespace {

// 2.54 mm is exactly 100 mils, so every system has an exact expected value. System 2 shows
// distances in micrometres (×1000) but keeps lengths in mm. An unknown system, 9, falls back to
// mm.
TEST(DisplayUnits, EachSystemShowsHeightsAndLengthsInItsOwnUnit) {
  struct Case {
    const char* name;
    int units;
    float distanceShown;  // of 2.54 mm
    float lengthShown;
    const char* distanceUnit;
    const char* lengthUnit;
  };
  const Case cases[] = {
      {"millimetres", 0, 2.54F, 2.54F, "mm", "mm"},
      {"mils", 1, 100.0F, 100.0F, "mils", "mils"},
      {"micrometres for heights only", 2, 2540.0F, 2.54F, "\xC2\xB5m", "mm"},
      {"an unknown system stays in millimetres", 9, 2.54F, 2.54F, "mm", "mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(DistanceToDisplay(c.units, 2.54F), c.distanceShown);
    EXPECT_FLOAT_EQ(LengthToDisplay(c.units, 2.54F), c.lengthShown);
    // Converting the shown length back must return the original 2.54 mm in every system.
    EXPECT_FLOAT_EQ(LengthFromDisplay(c.units, c.lengthShown), 2.54F);
    EXPECT_EQ(DistanceUnitText(c.units), c.distanceUnit);
    EXPECT_EQ(LengthUnitText(c.units), c.lengthUnit);
  }
}

// The expected texts show the rules: ordinary values are cut to fit the width, exponent forms keep
// the whole exponent and shorten the mantissa, and NaN or infinity shows "---".
TEST(DisplayUnits, GeneralTextKeepsTheWidthWithoutChangingTheNumber) {
  struct Case {
    float value;
    int n;
    const char* shown;
  };
  const Case cases[] = {
      {3.14159265F, 6, "3.1416"},
      {-3.14159265F, 6, "-3.1416"},
      {12.5F, 6, "12.5"},
      {0.0F, 6, "0"},
      {2.0F, 3, "2"},
      {0.001234567F, 6, "0.0012"},  // a plain number is cut, as the read-outs always were
      {123456.7F, 6, "1e+05"},      // never "1.2346": the exponent stays whole
      {1.234e-5F, 6, "1e-05"},
      {-1.2e-7F, 6, "-1e-07"},
      {std::numeric_limits<float>::quiet_NaN(), 6, "---"},
      {std::numeric_limits<float>::infinity(), 6, "---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(GeneralText(c.value, c.n), c.shown);
  }
}

// With levels 2900, 3050, 1200 and 1100, RawHigh takes word 1 and RawLow takes word 3, while
// ReferenceA and ReferenceB are words 0 and 1.
TEST(LensWordsTest, TheSignalScaleTakesTheOuterReferenceWords) {
  FifoLens lens{};
  lens.RangeMin = 2.0F;
  lens.RangeMax = 4.0F;
  lens.ReferenceLevels[0] = 2900;
  lens.ReferenceLevels[1] = 3050;
  lens.ReferenceLevels[2] = 1200;
  lens.ReferenceLevels[3] = 1100;
  lens.PixelAxis[0] = 16;
  lens.PixelAxis[1] = 500;
  const LensWords words = LensWords::Of(lens);
  EXPECT_EQ(words.RawHigh, 3050);
  EXPECT_EQ(words.RawLow, 1100);
  EXPECT_EQ(words.ReferenceA, 2900);
  EXPECT_EQ(words.ReferenceB, 3050);
  EXPECT_EQ(words.FirstPixel, 16);
  EXPECT_EQ(words.PixelCount, 500);
  EXPECT_TRUE(words.SignalScaleValid());
  EXPECT_TRUE(words.RangeValid());

  // Raising words 2 and 3 to 3050 makes RawLow equal RawHigh, which leaves a zero-width signal
  // scale.
  lens.ReferenceLevels[2] = 3050;
  lens.ReferenceLevels[3] = 3050;
  EXPECT_FALSE(LensWords::Of(lens).SignalScaleValid());
  // An empty range (2..2) and a NaN upper bound must both count as invalid.
  lens.RangeMax = 2.0F;
  EXPECT_FALSE(LensWords::Of(lens).RangeValid());
  lens.RangeMax = std::nanf("");
  EXPECT_FALSE(LensWords::Of(lens).RangeValid());
}

}  // namespace
}  // namespace probeview
