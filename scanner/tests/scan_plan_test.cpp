// The arithmetic a run settles before anything moves.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "jobfile/job.h"
#include "scanner/scan_plan.h"
#include "scanner/scanner_job.h"

namespace scanner {
namespace {

// MeasurementPeriod gives one million divided by the frequency, rounded up (300 Hz: 3333.3 becomes
// 3334), in time and time-trigger modes; in pulse mode it gives the encoder pulses per point,
// length times pulses per mm over points.
TEST(ScanPlanTest, MeasurementPeriods) {
  struct Case {
    const char* name;
    PeriodInputs inputs;
    std::optional<std::int32_t> period;
  };
  // The inputs are, in order: scan mode, frequency in Hz, table type, length X in mm, points per
  // line and encoder pulses per mm.
  const Case cases[] = {
      {"time 1000 Hz", {jobfile::kScanModeTime, 1000, kTable3000, 5, 500, 2000}, 1000},
      {"time 300 Hz rounds up", {jobfile::kScanModeTime, 300, kTable3000, 5, 500, 2000}, 3334},
      {"time-trigger like time", {jobfile::kScanModeTimeTrigger, 300, kTable3000, 5, 500, 0}, 3334},
      {"pulse 0.1 mm at 2000/mm", {jobfile::kScanModePulse, 1000, kTable3000, 5, 50, 2000}, 200},
      {"pulse 0.0125 mm at 2000/mm", {jobfile::kScanModePulse, 1000, kTable3000, 5, 400, 2000}, 25},
      // 0.25 mm at 10 pulses per mm is 2.5 pulses: halves go down.
      {"pulse half rounds down", {jobfile::kScanModePulse, 1000, kTable3000, 0.75F, 3, 10}, 2},
      {"pulse above a half rounds up", {jobfile::kScanModePulse, 1000, kTable3000, 0.75F, 3, 11}, 3},
      {"pulse without axes", {jobfile::kScanModePulse, 1000, kTableTimeSeries, 5, 50, 0}, 1},
      {"no frequency", {jobfile::kScanModeTime, 0, kTable3000, 5, 500, 2000}, std::nullopt},
      {"no points", {jobfile::kScanModeTime, 1000, kTable3000, 5, 0, 2000}, std::nullopt},
      {"pulse without encoder", {jobfile::kScanModePulse, 1000, kTable3000, 5, 50, 0}, std::nullopt},
      {"point under a pulse", {jobfile::kScanModePulse, 1000, kTable3000, 0.01F, 500, 2000},
       std::nullopt},
  };
  // Pulse cases: 5 × 2000 / 50 = 200 and 5 × 2000 / 400 = 25; 0.75 × 11 / 3 = 2.75 rounds to 3;
  // 0.01 × 2000 / 500 = 0.04 is under one pulse and gives no period, as do zero frequency, zero
  // points and pulse mode with no encoder; a time-series table in pulse mode gives 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeasurementPeriod(c.inputs), c.period);
  }
}

// ScanRefusal returns the reason a run cannot start, or nullopt; buffered runs are held to 7000
// points per line, streamed runs are not.
TEST(ScanPlanTest, ARunThatWouldDivideByZeroIsRefusedWithTheReason) {
  struct Case {
    const char* name;
    PeriodInputs inputs;
    std::int32_t pointsY;
    bool buffered;
    const char* reasonStart;  // nullptr: runs
  };
  // In pulse mode the line's pulses must split evenly: 16 × 2000 = 32000 over 80 points is 400
  // each, while 16.01 × 2000 = 32020 over 80 is 400.25.
  const Case cases[] = {
      {"fine", {jobfile::kScanModeTime, 1000, kTable3000, 5, 500, 2000}, 10, true, nullptr},
      {"no columns", {jobfile::kScanModeTime, 1000, kTable3000, 5, 0, 2000}, 10, true,
       "The job has no points to scan."},
      {"no lines", {jobfile::kScanModeTime, 1000, kTable3000, 5, 10, 2000}, 0, true,
       "The job has no points to scan."},
      {"no frequency", {jobfile::kScanModeTime, 0, kTable3000, 5, 10, 2000}, 1, true,
       "The frequency of the job is 0 Hz."},
      {"no encoder", {jobfile::kScanModePulse, 100, kTable3000, 5, 10, 0}, 1, true,
       "The X motor has no encoder pulses per mm"},
      {"buffer too long", {jobfile::kScanModeTime, 1000, kTable3000, 50, 7001, 2000}, 1, true,
       "Buffer mode takes at most 7000 points per line."},
      {"stream has no limit", {jobfile::kScanModeTime, 1000, kTable3000, 50, 7001, 2000}, 1, false,
       nullptr},
      // 16 mm at 2000 pulses per mm is 32000 pulses: 80 points of 400.
      {"pulse steps of whole pulses", {jobfile::kScanModePulse, 100, kTable3000, 16, 80, 2000}, 1, true, nullptr},
      // 16.01 mm is 32020 pulses: 80 points of 400.25 would lose the last one.
      {"pulse steps of part pulses", {jobfile::kScanModePulse, 100, kTable3000, 16.01F, 80, 2000}, 1, true,
       "Length X of 16.01 mm is 32020 encoder pulses, which do not split into 80 points"},
      {"time mode has no pulses to split", {jobfile::kScanModeTime, 100, kTable3000, 16.01F, 80, 2000}, 1, true,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> reason = ScanRefusal(c.inputs, c.pointsY, c.buffered);
    if (c.reasonStart == nullptr) {
      EXPECT_EQ(reason, std::nullopt);
    } else {
      ASSERT_TRUE(reason.has_value());
      // rfind with position 0 matches only at the start, so this checks that the reason begins
      // with the expected words and lets its tail vary.
      EXPECT_EQ(reason->rfind(c.reasonStart, 0), 0u) << *reason;
    }
  }
}

// Line velocity is length times frequency over points: 5 × 1000 / 500 = 10 mm/s; with zero points
// it comes out 0 rather than dividing by zero.
TEST(ScanPlanTest, TheVelocityCheck) {
  // 500 points over 5 mm at 1000 Hz: 10 mm/s.
  const float velocity = LineVelocity(5, 500, 1000);
  EXPECT_FLOAT_EQ(velocity, 10.0F);
  struct Case {
    const char* name;
    int type;
    int kind;
    float maxVelocity;
    std::uint8_t raw;
    bool refused;
  };
  // A maximum equal to the velocity passes and only one below it is refused; raw A or B runs, the
  // time-series table and microscope kinds 0 and 3 pass even with a maximum of 8.
  const Case cases[] = {
      {"3000 too slow", kTable3000, 0, 8, 0, true},
      {"3000 fast enough", kTable3000, 0, 10, 0, false},
      {"2000 too slow", kTable2000, 0, 8, 0, true},
      {"raw A measures point by point", kTable3000, 0, 8, jobfile::kRawA, false},
      {"raw B too", kTable2000, 0, 8, jobfile::kRawB, false},
      {"no axes", kTableTimeSeries, 0, 8, 0, false},
      {"microscope MM2000 DC", kTableMicroscope, 1, 8, 0, true},
      {"microscope MM2000 stepper", kTableMicroscope, 2, 8, 0, true},
      {"microscope Omega", kTableMicroscope, 0, 8, 0, false},
      {"microscope Nanomotion", kTableMicroscope, 3, 8, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VelocityRefused(c.type, c.kind, velocity, c.maxVelocity, c.raw), c.refused);
  }
  EXPECT_FLOAT_EQ(LineVelocity(5, 0, 1000), 0.0F);
}

// Both figures show one decimal unless that would print them alike; then decimals are added until
// they part: 40.04 and 40.0 both read 40.0, so two decimals are used.
TEST(ScanPlanTest, TheVelocityFiguresNeverReadTheSame) {
  struct Case {
    VelocityExcess excess;
    const char* text;
  };
  const Case cases[] = {
      {{48.0F, 40.0F}, "The job needs 48.0 mm/s; the table allows at most 40.0 mm/s."},
      {{100.0F, 50.0F}, "The job needs 100.0 mm/s; the table allows at most 50.0 mm/s."},
      {{1234.5F, 0.5F}, "The job needs 1234.5 mm/s; the table allows at most 0.5 mm/s."},
      // A job just over the limit shows the digit where they part.
      {{40.04F, 40.0F}, "The job needs 40.04 mm/s; the table allows at most 40.00 mm/s."},
      {{10.003F, 10.0F}, "The job needs 10.003 mm/s; the table allows at most 10.000 mm/s."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VelocityExcessText(c.excess), c.text);
  }
}

// Run-in and run-out are a tenth of length X (10 mm gives 1 mm) only for the Nanomotion microscope
// kind in pulse or time-trigger mode without raw signals; the other cases get 0.
TEST(ScanPlanTest, RunInAndRunOutOnlyForTheTriggeredNanomotionStage) {
  struct Case {
    const char* name;
    int type;
    int kind;
    std::uint8_t mode;
    std::uint8_t raw;
    float lengthX, startX, stageSize;
    RunInOut expected;
  };
  // At start 99.5 on a 100 mm stage only 0.5 mm are left for the run-in; at start 5 with length 10
  // the run-out is held at 0 rather than going negative.
  const Case cases[] = {
      {"a tenth each way", kTableMicroscope, kKindNanomotion, jobfile::kScanModePulse, 0, 10, 30,
       100, {1, 1}},
      {"time-trigger too", kTableMicroscope, kKindNanomotion, jobfile::kScanModeTimeTrigger, 0, 10,
       30, 100, {1, 1}},
      {"little room at the stage's end", kTableMicroscope, kKindNanomotion,
       jobfile::kScanModePulse, 0, 10, 99.5F, 100, {0.5F, 1}},
      {"region at the low end: no negative run-out", kTableMicroscope, kKindNanomotion,
       jobfile::kScanModePulse, 0, 10, 5, 100, {1, 0}},
      {"time mode", kTableMicroscope, kKindNanomotion, jobfile::kScanModeTime, 0, 10, 30, 100,
       {0, 0}},
      {"raw signals", kTableMicroscope, kKindNanomotion, jobfile::kScanModePulse, jobfile::kRawA,
       10, 30, 100, {0, 0}},
      {"another microscope", kTableMicroscope, 1, jobfile::kScanModePulse, 0, 10, 30, 100, {0, 0}},
      {"a 3000 of kind 3", kTable3000, 3, jobfile::kScanModePulse, 0, 10, 30, 100, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunInOut run = LineRunInOut(c.type, c.kind, c.mode, c.raw, c.lengthX, c.startX, c.stageSize);
    EXPECT_FLOAT_EQ(run.runInMm, c.expected.runInMm);
    EXPECT_FLOAT_EQ(run.runOutMm, c.expected.runOutMm);
  }
}

// NextScanPower adds the gradient and stops at 63: 62 + 2 and 10 + 63 both give 63.
TEST(ScanPlanTest, RisingPowerStopsAtTheTop) {
  // Power 60, gradient 2, three scans: 60, 62, 63.
  std::int32_t power = 60;
  power = NextScanPower(power, 2);
  EXPECT_EQ(power, 62);
  power = NextScanPower(power, 2);
  EXPECT_EQ(power, 63);
  EXPECT_EQ(NextScanPower(61, 1), 62);
  EXPECT_EQ(NextScanPower(62, 1), 63);
  EXPECT_EQ(NextScanPower(10, 63), 63);
}

// RecordForColumn maps a column to its record within the line: with direction 1 the order is
// reversed (record = 499 − column for 500 points); with −1 the record is the column.
TEST(ScanPlanTest, TheFirstRecordOfALineTowardsPlusXLandsInTheLastColumn) {
  EXPECT_EQ(RecordForColumn(0, 500, 1), 499);
  EXPECT_EQ(RecordForColumn(499, 500, 1), 0);
  EXPECT_EQ(RecordForColumn(0, 500, -1), 0);
  EXPECT_EQ(RecordForColumn(499, 500, -1), 499);
}

// A double-peak line run takes probe periods of 1000 to 100000 µs and one
// reply of the analysis program carries at most 4095 records.
TEST(ScanPlan, DoublePeakLinesAreRefusedWhereTheLineRunCannotGo) {
  struct Case {
    const char* name;
    std::int32_t frequencyHz;
    std::int32_t pointsX;
    const char* reasonStart;
  };
  // 10 Hz and 1000 Hz give the periods of 100000 and 1000 µs at the ends of the range, so both
  // pass, while 9 Hz and 1001 Hz are refused.
  const Case cases[] = {
      {"fastest period", 1000, 100, nullptr},
      {"one hertz too fast", 1001, 100, "Double Peak Analysis measures at 10 to 1000 Hz; the job asks for 1001 Hz."},
      {"slowest period", 10, 100, nullptr},
      {"one hertz too slow", 9, 100, "Double Peak Analysis measures at 10 to 1000 Hz; the job asks for 9 Hz."},
      {"a full reply", 500, 4095, nullptr},
      {"one record past a reply", 500, 4096,
       "Double Peak Analysis takes at most 4095 points per line; the job has 4096."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> reason = DoublePeakRefusal(c.frequencyHz, c.pointsX);
    if (c.reasonStart == nullptr) {
      EXPECT_EQ(reason, std::nullopt);
    } else {
      ASSERT_TRUE(reason.has_value());
      EXPECT_EQ(reason->rfind(c.reasonStart, 0), 0u) << *reason;
    }
  }
}

// Forward and saw lines start at 0; a backward snake line starts at the far end, 16 mm, and in
// pulse mode one step of 0.2 mm further, at 16.2.
TEST(ScanPlanTest, SnakeLinesRunBackwardsStartAtTheFarEndInPulseModeOneStepBeyond) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    std::uint8_t path;
    bool backwards;
    float offsetMm;
  };
  const Case cases[] = {
      {"pulse snake, forwards", jobfile::kScanModePulse, jobfile::kScanPathSnake, false, 0},
      {"pulse snake, backwards", jobfile::kScanModePulse, jobfile::kScanPathSnake, true, 16.2F},
      {"pulse saw", jobfile::kScanModePulse, jobfile::kScanPathSaw, false, 0},
      {"time snake, backwards", jobfile::kScanModeTime, jobfile::kScanPathSnake, true, 16},
      {"time snake, forwards", jobfile::kScanModeTime, jobfile::kScanPathSnake, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(LineStartOffset(c.mode, c.path, c.backwards, 16, 0.2F), c.offsetMm);
  }
}

}  // namespace
}  // namespace scanner
