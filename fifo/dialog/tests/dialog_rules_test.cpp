// The dialog's texts, starting values and test script, without widgets.
#include <gtest/gtest.h>

#include <string>

#include "dialog_rules.h"
#include "dialog_strings.h"
#include "test_actions.h"

namespace fifo::dialog {
namespace {

// The thousands of an identifier pick the language (1 English, 2 French, 3 German) and the rest
// pick the text. Identifiers just outside, such as 999, 1023, 4000 or negatives, must give an
// empty text rather than a nearby entry.
TEST(DialogStrings, IdentifiersFindTheirLanguagesTexts) {
  struct Case {
    int identifier;
    std::string_view text;
  };
  const Case cases[] = {
      {1000, "Probe"},           {2000, "Sonde"},         {3000, "Sonde"},
      {1012, "Signal quality (Snr)"}, {2012, "Qualite de signal"}, {3012, "Signal Qualitaet"},
      {1011, "Cancel"},          {2011, "Annule"},        {3011, "Abbrechen"},
      {2004, "Settings"},        {3002, "Ausserhalb des Bereiches"},
      {2017, "ECP"},             {3014, "Saettigung der Pixel"},
      {1020, "\u00b5m"},         {2022, "Sortie analogique"}, {3022, "Analog Ausgang"},
      // Outside the table: nothing rather than a neighbour's text.
      {999, ""},                 {1023, ""},              {4000, ""},  {-1000, ""},
  };
  // SCOPED_TRACE tags any failing expectation with the identifier, so one loop still tells which
  // case failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(TextById(c.identifier), c.text);
  }
}

// Here languages are numbered from 0, so 2 is German ("Sonde"). An unknown number, 3 or -1, gives
// the English text.
TEST(DialogStrings, ALanguageOutsideTheTableFallsBackToEnglish) {
  EXPECT_EQ(Text(3, TextNumber::kCaption), "Probe");
  EXPECT_EQ(Text(-1, TextNumber::kCancel), "Cancel");
  EXPECT_EQ(Text(2, TextNumber::kCaption), "Sonde");
}

// A second argument outside the table, 9, still gives "mm", the first system's unit.
TEST(DialogStrings, UnitSystemsNameTheirUnits) {
  EXPECT_EQ(UnitText(0, 0), "mm");
  EXPECT_EQ(UnitText(1, 1), "mils");
  EXPECT_EQ(UnitText(2, 2), "\u00b5m");
  EXPECT_EQ(UnitText(0, 9), "mm");
}

// The start is held within [20, maximum]: 19 and -5 become 20, and 5000 with a maximum of 2000
// becomes 2000. A maximum below 20 leaves no acceptable value, so the requested 500 is returned
// with Send false.
TEST(DialogRules, TheStartingFrequencyIsOneTheProbeAccepts) {
  struct Case {
    int16_t requested;
    int32_t maximum;
    int32_t started;
    bool sent;
  };
  const Case cases[] = {
      {1000, 2000, 1000, true}, {20, 2000, 20, true},   {19, 2000, 20, true},
      {-5, 2000, 20, true},     {5000, 2000, 2000, true}, {2000, 2000, 2000, true},
      // No usable maximum: nothing is acceptable, so nothing is sent.
      {500, 0, 500, false},     {500, 19, 500, false},
  };
  for (const Case& c : cases) {
    // The trace names both the requested frequency and the maximum, because either one decides the
    // case.
    SCOPED_TRACE(testing::Message() << c.requested << " Hz, maximum " << c.maximum);
    const FrequencyChoice choice = StartingFrequency(c.requested, c.maximum);
    EXPECT_EQ(choice.FrequencyHz, c.started);
    EXPECT_EQ(choice.Send, c.sent);
  }
}

// Starting powers are clamped to 0..63: -1 gives 0 and 64 gives 63.
TEST(DialogRules, StartingPowersStayWithinTheUpDowns) {
  EXPECT_EQ(StartingPower(-1), 0);
  EXPECT_EQ(StartingPower(30), 30);
  EXPECT_EQ(StartingPower(64), 63);
}

// FifoLens{} zeroes every field. With no letter the text is "size unit", and a letter goes
// straight after the size: 10 and 'A' give "10A mm".
TEST(DialogRules, TheLensIsNamedBySizeLetterAndUnit) {
  FifoLens lens{};
  lens.NominalSize = 10;
  EXPECT_EQ(LensText(lens), "10 mm");
  lens.Letter = 'A';
  EXPECT_EQ(LensText(lens), "10A mm");
}

// Every item is set once, and the trailing ';' must be accepted as an empty last item.
TEST(DialogTestActions, AScriptSetsEveryAction) {
  std::string problem;
  const auto actions =
      ParseTestActions("ticks=3;power=20;finepower=7;frequency=abc;press=ok;report=1;", problem);
  ASSERT_TRUE(actions) << problem;
  EXPECT_EQ(actions->Ticks, 3);
  EXPECT_EQ(actions->Power, 20);
  EXPECT_EQ(actions->FinePower, 7);
  EXPECT_EQ(actions->Frequency, "abc");
  EXPECT_TRUE(actions->PressOk);
  EXPECT_TRUE(actions->Report);
}

// An empty script keeps the struct's defaults: one tick, Cancel, and no power to set.
TEST(DialogTestActions, AnEmptyScriptCancelsAfterOnePollingPeriod) {
  std::string problem;
  const auto actions = ParseTestActions("", problem);
  ASSERT_TRUE(actions);
  EXPECT_EQ(actions->Ticks, 1);
  EXPECT_FALSE(actions->PressOk);
  EXPECT_FALSE(actions->Power);
}

// Covers a bad press value, a zero tick count, a power that is not a number, an unknown item and
// an item without '='. Each must fail and name the offending text.
TEST(DialogTestActions, ItemsItDoesNotKnowAreRefusedByName) {
  for (const char* script : {"press=maybe", "ticks=0", "power=lots", "colour=red", "power"}) {
    SCOPED_TRACE(script);
    std::string problem;
    EXPECT_FALSE(ParseTestActions(script, problem));
    // Each script here is a single item, so the problem text must contain the whole script.
    EXPECT_NE(problem.find(script), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace fifo::dialog
