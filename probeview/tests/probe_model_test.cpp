/*
 * Tests ProbeModel over the ScriptedProbe test double against a test lens with a 5..15 mm working
 * range. Each Tick reads one measurement record, plus raw signals when the selected graph needs
 * them. It returns a ProbeFrame with the range state, read-out texts, statistics rows and graph. A
 * failed read keeps the last values on show, marked stale. In the scanner window a failed read
 * also asks whether to continue, while the library dialog stays silent. Power and frequency
 * changes are parsed from text and sent to the probe. Refusals become warnings only where the host
 * reports them.
 */
#include "probeview/probe_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "scripted_probe.h"

namespace probeview {
namespace {

using probeview::testing::ScriptedProbe;
using probeview::testing::TestLens;

// memcpy writes roughMm over the first bytes of the record, which is where the range cases set
// their rough distance estimate. Snr, Total and Sat are fixed so the statistics rows have known
// values.
FifoMeasurement Record(float distanceMm, std::uint8_t bitSet = 0, float roughMm = 0.0F) {
  FifoMeasurement record{};
  std::memcpy(&record, &roughMm, sizeof roughMm);
  record.Distance = distanceMm;
  record.BitSet = bitSet;
  record.Snr = 800;
  record.Total = 12000;
  record.Sat = 3;
  return record;
}

// up and down hold the expected arrow texts, or nothing when no arrow is shown. row0 is the first
// statistics row, and levelPx is the level marker's top, checked only in range.
struct RangeCase {
  const char* name;
  ProbeHost host;
  bool rde;
  bool tableFollows;
  FifoMeasurement record;
  bool inRange;
  StatePanel panel;
  std::optional<std::string> up;
  std::optional<std::string> down;
  const char* row0;
  int levelPx;
};

// Z is RangeMax minus the distance: 10 mm gives 5 and 17 mm gives -2. The marker runs from 0 to
// 419 px and is clamped at both ends. With the rough estimate on, a rough value of 3 mm is 2 below
// the range and shows an up arrow "2". A rough value of 18 mm is 3 above and shows a down arrow
// "3". A rough 0 gives the out-of-RDE-range panel.
TEST(ProbeModelRange, StatePanelsArrowsAndTheLevelMarker) {
  const auto window = ProbeHost::ScannerWindow;
  const auto dialog = ProbeHost::LibraryDialog;
  // The test lens's working range is 5..15 mm.
  const RangeCase cases[] = {
      {"valid record", window, false, false, Record(10.0F), true, StatePanel::None, {}, {}, "5 mm", 209},
      {"valid at the upper end", window, false, false, Record(15.0F), true, StatePanel::None, {}, {}, "0 mm", 419},
      {"a valid distance past the end keeps the marker on the bar", window, false, false, Record(17.0F), true,
       StatePanel::None, {}, {}, "-2 mm", 419},
      {"a wild distance stays on the bar", window, false, false, Record(1e30F), true, StatePanel::None, {}, {},
       "-1e+30 mm", 419},
      {"below the range", window, false, false, Record(-1e30F), true, StatePanel::None, {}, {}, "1e+30 mm", 0},
      {"flagged record", window, false, false, Record(10.0F, 1), false, StatePanel::OutOfRange, {}, {},
       "Out of range", 0},
      {"rough estimate 0", window, true, false, Record(10.0F, 0, 0.0F), false, StatePanel::OutOfRdeRange, {}, {},
       "Out of RDE range", 0},
      {"rough estimate 2 mm below the range", window, true, false, Record(10.0F, 0, 3.0F), false,
       StatePanel::OutOfRange, "2", {}, "Out of range", 0},
      {"rough estimate 3 mm above the range", window, true, false, Record(10.0F, 0, 18.0F), false,
       StatePanel::OutOfRange, {}, "3", "Out of range", 0},
      {"rough estimate inside the range", window, true, false, Record(10.0F, 0, 9.0F), false,
       StatePanel::InRange, {}, {}, "In range", 0},
      {"a table that follows the surface shows valid records", window, true, true, Record(10.0F), true,
       StatePanel::None, {}, {}, "5 mm", 209},
      {"a table that follows the surface still refuses a rejected record", window, false, true,
       Record(10.0F, 255), false, StatePanel::OutOfRange, {}, {}, "Out of range", 0},
      {"the dialog knows no rough estimate", dialog, true, false, Record(10.0F, 0, 0.0F), true, StatePanel::None,
       {}, {}, "5 mm", 209},
      {"the dialog refuses a rejected record", dialog, false, false, Record(10.0F, 255), false,
       StatePanel::OutOfRange, {}, {}, "Out of range", 0},
      {"a distance that is not a number", window, false, false, Record(std::nanf("")), false,
       StatePanel::OutOfRange, {}, {}, "Out of range", 0},
  };
  // Each case builds a fresh probe and model, so no state carries between cases.
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedProbe probe;
    probe.Record = c.record;
    ProbeSetup setup;
    setup.Host = c.host;
    setup.Lens = TestLens();
    setup.RoughDistanceOption = c.rde;
    setup.TableFollowsSurface = c.tableFollows;
    setup.InitialGraph = GraphType::None;
    ProbeModel model(probe, setup);
    const ProbeFrame frame = model.Tick();
    EXPECT_EQ(frame.Outcome, TickOutcome::Shown);
    EXPECT_FALSE(frame.Stale);
    EXPECT_EQ(frame.Range.InRange, c.inRange);
    // The bar is shown only in range and blinks otherwise. Titles stay visible out of range only
    // in the dialog.
    EXPECT_EQ(frame.Range.BarShown, c.inRange);
    EXPECT_EQ(frame.Range.Blinking, !c.inRange);
    EXPECT_EQ(frame.Range.TitlesShown, c.inRange || c.host == dialog);
    EXPECT_EQ(frame.Range.Panel, c.panel);
    EXPECT_EQ(frame.Range.UpArrow, c.up);
    EXPECT_EQ(frame.Range.DownArrow, c.down);
    EXPECT_EQ(frame.StatisticsValues[0], c.row0);
    if (c.inRange) {
      EXPECT_EQ(frame.Range.LevelTopPx, c.levelPx);
    }
  }
}

// Both a zero signal scale and an empty range must give the out-of-range state with no Z text. Any
// drawn values must be finite, not the result of dividing by zero.
TEST(ProbeModelRange, ALensWithEqualWordsOrAnEmptyRangeShowsTheOutOfRangeState) {
  LensWords equalWords = TestLens();
  equalWords.RawLow = equalWords.RawHigh;
  LensWords emptyRange = TestLens();
  emptyRange.RangeMaxMm = emptyRange.RangeMinMm;
  for (const LensWords& lens : {equalWords, emptyRange}) {
    ScriptedProbe probe;
    probe.Record = Record(10.0F);
    probe.RawA = {2000, 2100};
    probe.RawB = {2000, 2100};
    ProbeSetup setup;
    setup.Lens = lens;
    ProbeModel model(probe, setup);
    const ProbeFrame frame = model.Tick();
    EXPECT_FALSE(frame.Range.InRange);
    EXPECT_EQ(frame.Range.Panel, StatePanel::OutOfRange);
    EXPECT_EQ(frame.StatisticsValues[0], "Out of range");
    EXPECT_EQ(frame.ZText, "");
    for (double y : frame.Graph.Blue.Y) EXPECT_TRUE(std::isfinite(y));
  }
}

// 7.46 mm / 0.0254 = 293.7 mils and 7.54 mm gives 296.85 mils. The micrometre system multiplies by
// 1000.
TEST(ProbeModelReadOuts, UnitSystemsAndTheStatisticsRows) {
  struct Case {
    int units;
    const char* z;
    const char* distance;
    const char* row0;
  };
  // Distance 7.54 mm in a 5..15 mm range: Z = 7.46 mm.
  const Case cases[] = {
      {0, "7.46", "7.54", "7.46 mm"},
      {1, "293.7", "296.85", "293.7 mils"},
      {2, "7460", "7540", "7460 \xC2\xB5m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    ScriptedProbe probe;
    probe.Record = Record(7.54F);
    ProbeSetup setup;
    setup.Lens = TestLens();
    setup.Units = c.units;
    setup.UseAnalogueOutput = true;
    setup.InitialGraph = GraphType::None;
    ProbeModel model(probe, setup);
    const ProbeFrame frame = model.Tick();
    EXPECT_EQ(frame.ZText, c.z);
    EXPECT_EQ(frame.DistanceText, c.distance);
    EXPECT_EQ(frame.AoVoltsText, "2.54");
    EXPECT_TRUE(frame.Range.AoShown);
    EXPECT_EQ(frame.StatisticsValues[0], c.row0);
    EXPECT_EQ(frame.StatisticsValues[2], "12000");
    EXPECT_EQ(frame.StatisticsValues[3], "3");
  }
}

// The percentage is snr × 100 / 1024 cut to a whole number: 1023 gives 99.9, shown as 99, and 1024
// gives 100.
TEST(ProbeModelReadOuts, SignalQualityIsAWholePercentOf1024) {
  struct Case {
    std::uint16_t snr;
    const char* shown;
  };
  const Case cases[] = {{1023, "99%"}, {512, "50%"}, {0, "0%"}, {1024, "100%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snr);
    ScriptedProbe probe;
    probe.Record = Record(10.0F);
    probe.Record.Snr = c.snr;
    ProbeSetup setup;
    setup.Lens = TestLens();
    ProbeModel model(probe, setup);
    EXPECT_EQ(model.Tick().StatisticsValues[1], c.shown);
  }
}

// In micrometres the 5..15 mm range reads 5000..15000 and the Z span reads 10000. The caller's
// texts replace the distance and analogue-output words, and the unit is appended.
TEST(ProbeModelReadOuts, TheRangeTitlesFollowTheUnitsAndTheTexts) {
  ScriptedProbe probe;
  ProbeSetup setup;
  setup.Lens = TestLens();
  setup.Units = 2;
  setup.Texts.Distance = "Abstand";
  setup.Texts.AnalogueOutput = "Analog Ausgang";
  const RangeTitles titles = ProbeModel(probe, setup).Titles();
  EXPECT_EQ(titles.ZTitle, "Z (\xC2\xB5m)");
  EXPECT_EQ(titles.DistanceTitle, "Abstand (\xC2\xB5m)");
  EXPECT_EQ(titles.AoTitle, "Analog Ausgang (\xC2\xB5m/v)");
  EXPECT_EQ(titles.ZMax, "10000");
  EXPECT_EQ(titles.DistanceMin, "5000");
  EXPECT_EQ(titles.DistanceMax, "15000");
  EXPECT_EQ(titles.AoUnitsPerVolt, "1000");
  EXPECT_EQ(titles.ZMin, "0.0000");
}

// The fixture uses 600 samples of opposite-phase sines at 0.3 rad per sample, so the contrast
// swings strongly at a single known frequency.
class ProbeModelTicks : public ::testing::Test {
 protected:
  ProbeModelTicks() {
    probe_.Record = Record(10.0F);
    probe_.RawA.assign(600, 0);
    probe_.RawB.assign(600, 0);
    for (std::size_t i = 0; i < 600; ++i) {
      const double phase = 0.3 * static_cast<double>(i);
      probe_.RawA[i] = static_cast<std::int16_t>(2000 + 600 * std::sin(phase));
      probe_.RawB[i] = static_cast<std::int16_t>(2100 - 600 * std::sin(phase));
    }
    setup_.Lens = TestLens();
  }

  ScriptedProbe probe_;
  ProbeSetup setup_;
};

TEST_F(ProbeModelTicks, EachGraphTypeReadsOnlyTheSignalsItDraws) {
  // The counts are indexed by type number: None reads nothing, RawA and RawB read one signal, and
  // every later type reads both.
  const int readsPerType[] = {0, 1, 1, 2, 2, 2, 2, 2};
  for (int type = 0; type < kGraphTypeCount; ++type) {
    SCOPED_TRACE(type);
    probe_.RawReads = 0;
    setup_.InitialGraph = GraphTypeOf(type);
    ProbeModel model(probe_, setup_);
    const ProbeFrame frame = model.Tick();
    EXPECT_EQ(probe_.RawReads, readsPerType[type]);
    EXPECT_TRUE(frame.GraphChanged);
  }
}

// An out-of-list value becomes None both at construction and through SelectGraph, so no raw signal
// is read.
TEST_F(ProbeModelTicks, AGraphNumberOutsideTheListDrawsNothing) {
  setup_.InitialGraph = static_cast<GraphType>(200);
  ProbeModel model(probe_, setup_);
  EXPECT_EQ(model.Graph(), GraphType::None);
  const ProbeFrame frame = model.Tick();
  EXPECT_EQ(probe_.RawReads, 0);
  EXPECT_TRUE(frame.Graph.Blue.Y.empty());
  model.SelectGraph(static_cast<GraphType>(9));
  EXPECT_EQ(model.Graph(), GraphType::None);
}

TEST_F(ProbeModelTicks, TheFrequencyGraphFillsTheSpectrumRowsAndOtherTypesEmptyThem) {
  setup_.InitialGraph = GraphType::Frequency;
  ProbeModel model(probe_, setup_);
  ProbeFrame frame = model.Tick();
  const SpectrumStatistics& statistics = model.LastSpectrum().Statistics;
  // The fringes run at 0.3 rad per sample: bin 0.3 / 2 pi * 2048 = 97.8.
  EXPECT_NEAR(static_cast<double>(statistics.PeakBin), 97.8, 1.0);
  // Row 6 shows Ecp as a whole percent, cut rather than rounded.
  EXPECT_EQ(frame.StatisticsValues[6], std::to_string(static_cast<int>(statistics.Ecp * 100.0F)) + "%");
  EXPECT_FALSE(frame.StatisticsValues[4].empty());
  EXPECT_FALSE(frame.StatisticsValues[5].empty());
  EXPECT_EQ(frame.Graph.Blue.Y.size(), kSpectrumBins);

  model.SelectGraph(GraphType::Contrast);
  frame = model.Tick();
  // Leaving the frequency graph empties rows 4 to 6. The contrast graph keeps all 600 samples and
  // is not cut to the spectrum length.
  for (std::size_t row = 4; row < 7; ++row) EXPECT_EQ(frame.StatisticsValues[row], "");
  EXPECT_EQ(frame.Graph.Blue.Y.size(), 600U);
}

// ScriptedProbe reports error 7 with the message "No answer from the probe", and the question
// quotes both. The next successful tick clears the stale mark.
TEST_F(ProbeModelTicks, AFailedReadInTheWindowAsksAndMarksTheValuesStale) {
  setup_.InitialGraph = GraphType::RawAAndB;
  ProbeModel model(probe_, setup_);
  const ProbeFrame live = model.Tick();
  probe_.MeasurementFails = true;
  const ProbeFrame failed = model.Tick();
  EXPECT_EQ(failed.Outcome, TickOutcome::MeasurementFailed);
  EXPECT_TRUE(failed.Stale);
  EXPECT_FALSE(failed.GraphChanged);
  EXPECT_EQ(failed.FailureQuestion,
            "ReadMeasurement failed, error: 7, Error message :No answer from the probe\r\nDo you want to continue?");
  EXPECT_EQ(failed.ZText, live.ZText);
  EXPECT_EQ(failed.StatisticsValues, live.StatisticsValues);

  probe_.MeasurementFails = false;
  EXPECT_FALSE(model.Tick().Stale);
}

// The Z text is empty because no tick succeeded before the failure.
TEST_F(ProbeModelTicks, AFailedReadInTheDialogIsMarkedStaleWithoutAQuestion) {
  setup_.Host = ProbeHost::LibraryDialog;
  ProbeModel model(probe_, setup_);
  probe_.MeasurementFails = true;
  const ProbeFrame failed = model.Tick();
  EXPECT_TRUE(failed.Stale);
  EXPECT_EQ(failed.FailureQuestion, "");
  EXPECT_EQ(failed.ZText, "");
}

// The measurement read succeeded, so Z is live and not stale. Only the chart is left unchanged,
// and the question names ReadRawData.
TEST_F(ProbeModelTicks, AFailedRawReadLeavesTheChartAndAsksInTheWindow) {
  ProbeModel model(probe_, setup_);
  probe_.RawFails = true;
  const ProbeFrame frame = model.Tick();
  EXPECT_EQ(frame.Outcome, TickOutcome::RawReadFailed);
  EXPECT_FALSE(frame.Stale);
  EXPECT_FALSE(frame.GraphChanged);
  EXPECT_EQ(frame.ZText, "5");
  EXPECT_EQ(frame.FailureQuestion,
            "ReadRawData failed, error: 7, Error message :No answer from the probe\r\nDo you want to continue?");
}

// Surrounding spaces are accepted. Non-numbers, empty text and negative values are not sent and
// give no warning. A probe refusal is reported only in the scanner window.
TEST(ProbeModelSettings, PowersAreSentAsWholeNumbersAndRefusalsReported) {
  struct Case {
    const char* name;
    ProbeHost host;
    PowerChannel channel;
    const char* text;
    bool fails;
    bool sent;
    const char* warning;
  };
  const Case cases[] = {
      {"coarse", ProbeHost::ScannerWindow, PowerChannel::Coarse, "12", false, true, ""},
      {"fine", ProbeHost::ScannerWindow, PowerChannel::Fine, " 40 ", false, true, ""},
      {"not a number", ProbeHost::ScannerWindow, PowerChannel::Coarse, "1x", false, false, ""},
      {"empty", ProbeHost::LibraryDialog, PowerChannel::Coarse, "", false, false, ""},
      {"negative", ProbeHost::ScannerWindow, PowerChannel::Coarse, "-3", false, false, ""},
      {"coarse refused", ProbeHost::ScannerWindow, PowerChannel::Coarse, "12", true, false,
       "Set Coarse Power failed, error: 7, Error message :No answer from the probe"},
      {"fine refused", ProbeHost::ScannerWindow, PowerChannel::Fine, "12", true, false,
       "Set Fine Power failed, error: 7, Error message :No answer from the probe"},
      {"the dialog reports no refusal", ProbeHost::LibraryDialog, PowerChannel::Fine, "12", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedProbe probe;
    probe.SettingFails = c.fails;
    ProbeSetup setup;
    setup.Host = c.host;
    ProbeModel model(probe, setup);
    const SettingOutcome outcome = model.ChangePower(c.channel, c.text);
    EXPECT_EQ(outcome.Sent, c.sent);
    EXPECT_EQ(outcome.Warning, c.warning);
    if (c.sent) {
      ASSERT_EQ(probe.PowersSent.size(), 1U);
      EXPECT_EQ(probe.PowersSent[0].first, c.channel);
      EXPECT_EQ(probe.PowersSent[0].second, std::stoi(c.text));
    }
  }
}

// With limits 20..5000 both bounds are accepted. Anything outside them, or not a number, puts back
// the previous 1000 and sends nothing.
TEST(ProbeModelSettings, AFrequencyOutsideTheLimitsIsPutBack) {
  struct Case {
    const char* text;
    const char* shown;
    bool sent;
  };
  // The dialog's limits: above 19 Hz up to the probe's maximum.
  const Case cases[] = {{"19", "1000", false}, {"20", "20", true},     {"5000", "5000", true},
                        {"5001", "1000", false}, {"abc", "1000", false}, {"", "1000", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedProbe probe;
    ProbeSetup setup;
    setup.Host = ProbeHost::LibraryDialog;
    setup.MinFrequencyHz = 20;
    setup.MaxFrequencyHz = 5000;
    ProbeModel model(probe, setup);
    model.SetFrequencyShown(1000);
    const FrequencyOutcome outcome = model.LeaveFrequency(c.text);
    EXPECT_EQ(outcome.Shown, c.shown);
    EXPECT_EQ(outcome.Setting.Sent, c.sent);
    EXPECT_EQ(probe.FrequenciesSent.size(), c.sent ? 1U : 0U);
    EXPECT_EQ(model.FrequencyHz(), std::stoi(c.shown));
  }
}

// The host is left as ProbeSetup sets it, and 300 Hz is within the limits, so the value reaches
// the probe and its refusal comes back as a warning.
TEST(ProbeModelSettings, ARefusedFrequencyIsReportedInTheWindow) {
  ScriptedProbe probe;
  probe.SettingFails = true;
  ProbeSetup setup;
  setup.MaxFrequencyHz = 5000;
  ProbeModel model(probe, setup);
  EXPECT_EQ(model.LeaveFrequency("300").Setting.Warning,
            "Set Frequency failed, error: 7, Error message :No answer from the probe");
}

}  // namespace
}  // namespace probeview
