// What the profile dialogs accept from the keyboard and the texts they
// write: typed areas and names, the output lines in each unit system.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "viewer_ui/add_object_rules.h"
#include "viewer_ui/processing_rules.h"
#include "viewer_ui/properties_rules.h"

namespace viewer_ui {
namespace {

// Each case pairs a typed text with what ParseArea must return: the number, or no value when the
// text is refused. The table requires surrounding spaces to be ignored and exponent notation to be
// read, while zero, negatives, blanks, trailing letters, a comma as decimal mark, two numbers,
// infinity, NaN and the overflowing 1e999 are all refused.
TEST(MarkDialogTexts, AreaTakesOnlyAPositiveNumber) {
  struct Case {
    const char* text;
    std::optional<double> area;
  };
  const Case cases[] = {
      {"1.5", 1.5},    {" 2 ", 2.0},        {"1e3", 1000.0},      {"0.000001", 1e-6},
      {"0", {}},       {"-1", {}},          {"", {}},             {"   ", {}},
      {"abc", {}},     {"1.5x", {}},        {"1,5", {}},          {"inf", {}},
      {"nan", {}},     {"1e999", {}},       {"1 2", {}},
  };
  for (const Case& c : cases) {
    // Tags any failure with the case's text, so the failing row can be told from the others.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseArea(c.text), c.area);
  }
}

// NameRefusal returns no value for an accepted name and a message otherwise. The limit counts
// characters, not bytes: six µ pass and seven fail. A name of spaces only is refused like an empty
// one.
TEST(MarkDialogTexts, NamesHaveOneToSixCharacters) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"a", true},       {"Cap R2", true},  {"abcdef", true}, {"µµµµµµ", true},  // six characters, twelve bytes
      {"abcdefg", false}, {"", false},      {"  ", false},    {"µµµµµµµ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!NameRefusal(c.name).has_value(), c.taken);
  }
  // The refusal messages are checked word for word, because the dialogs show them to the operator
  // unchanged.
  EXPECT_EQ(NameRefusal("abcdefg"), "A name has at most 6 characters.");
  EXPECT_EQ(NameRefusal(""), "A name needs at least one character.");
}

TEST(MarkDialogTexts, OutputLinesCarryTheLengthUnit) {
  // Unit system 0 shows lengths in mm and 2 in µm, a factor of 1000 per length. The linearity case
  // therefore turns 0.003 mm into 3 µm, and each figure carries its own unit.
  const DisplayUnits mm = UnitsFor(0);
  const DisplayUnits microns = UnitsFor(2);
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"area in mm", AreaOutputText(1.25, mm), "The area bounded by Line A, Line B and a Profile is: 1.25 mm²"},
      // The display factor applies twice to an area: 0.5 mm² is 500000 µm².
      {"area in µm", AreaOutputText(0.5, microns),
       "The area bounded by Line A, Line B and a Profile is: 500000 µm²"},
      {"linearity", LinearityOutputText(0.003, 0.002, 0.001, mm),
       "Linearity of a Curve based on Line is: 0.003 mm (Up: 0.002 mm, Down: 0.001 mm)"},
      {"linearity in µm", LinearityOutputText(0.003, 0.002, 0.001, microns),
       "Linearity of a Curve based on Line is: 3 µm (Up: 2 µm, Down: 1 µm)"},
      {"circularity", CircularityOutputText(0.25, 0.125, 0.125, mm),
       "Circularity of a Curve based on Circle is: 0.25 mm (In: 0.125 mm, Out: 0.125 mm)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
  }
}

}  // namespace
}  // namespace viewer_ui
