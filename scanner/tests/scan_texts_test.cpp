// What a run writes for people: the status row's texts, the measurement
// text file's lines, and the run script it reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "scanner/measurement_text.h"
#include "scanner/run_script.h"
#include "scanner/scan_progress.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

TEST(ScanTextsTest, TimeLeft) {
  struct Case {
    std::int64_t elapsedMs;
    std::int32_t done;
    std::int32_t total;
    const char* text;
  };
  const Case cases[] = {
      {90000, 1, 4, "00:04:30"},        // 90 s a line, three lines to go
      {1000, 1, 1, "00:00:00"},         // nothing left
      {0, 0, 4, "00:00:00"},            // no line yet
      {1999, 1, 2, "00:00:01"},         // seconds are cut, not rounded
      {3600000, 1, 101, "100:00:00"},   // hours are not limited to two digits
      {100, 3, 4, "00:00:00"},          // 33 ms
      {59999, 1, 2, "00:00:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimeLeftText(c.elapsedMs, c.done, c.total), c.text);
  }
}

TEST(ScanTextsTest, ProgressAndLineCounts) {
  EXPECT_EQ(ProgressText(1, 3), "33.3%");
  EXPECT_EQ(ProgressText(2, 3), "66.7%");
  EXPECT_EQ(ProgressText(1, 2), "50%");
  EXPECT_EQ(ProgressText(4, 4), "100%");
  EXPECT_EQ(ProgressText(1, 1000), "0.1%");
  EXPECT_EQ(ProgressText(0, 0), "0%");
  // The probe's count is shown as far as the line holds it.
  EXPECT_EQ(LineCountText(480, 500, 3), "480 at line 3");
  EXPECT_EQ(LineCountText(600, 500, 1), "500 at line 1");
  EXPECT_EQ(LineCountText(-1, 500, 1), "0 at line 1");
}

FifoMeasurement Numbered(std::uint16_t k) {
  FifoMeasurement record{};
  record.PulseX = static_cast<std::uint16_t>(100 + k);
  record.PulseY = 7;
  record.Distance = 2.5F + static_cast<float>(k) * 0.25F;
  record.Snr = static_cast<std::uint16_t>(500 + k);
  record.Sat = k;
  record.Total = 12000;
  record.BitSet = k == 1 ? 255 : 0;
  record.Tag = static_cast<std::uint8_t>(200 + k);
  return record;
}

TEST(ScanTextsTest, AMeasurementLinesBlock) {
  const std::vector<FifoMeasurement> records{Numbered(0), Numbered(1)};
  float leading = 0;
  std::memcpy(&leading, &records[0], sizeof leading);
  char first[32];
  std::snprintf(first, sizeof first, "%f", static_cast<double>(leading));
  const std::string header =
      "\r\nX Scan number: 4, Number of points 2, Power 40\r\n"
      "#\tFrequency\\RDE\tPulseX\tPulseY\tDistance\tSnr\tSat\tTotal\tBitSet\tTag\r\n";
  // The leading float of record 0 is its two counters' bytes read as one
  // float: a tiny denormal that prints as 0.000000.
  EXPECT_STREQ(first, "0.000000");
  EXPECT_EQ(MeasurementLineText(4, 2, 40, records, false),
            header +
                "0\t0.000000\t100\t7\t2.500000\t500\t0\t12000\t0\t200\r\n"
                "1\t0.000000\t101\t7\t2.750000\t501\t1\t12000\t255\t201\r\n");
  EXPECT_EQ(MeasurementLineText(4, 2, 40, records, true),
            header +
                "0\t0.000000\t101\t7\t2.750000\t501\t1\t12000\t255\t201\r\n"
                "1\t0.000000\t100\t7\t2.500000\t500\t0\t12000\t0\t200\r\n");

  // With the rough distance estimate the first four bytes are a float.
  FifoMeasurement rough = Numbered(0);
  const float estimate = 2.125F;
  std::memcpy(&rough, &estimate, sizeof estimate);
  const std::string text = MeasurementLineText(0, 1, 0, std::vector<FifoMeasurement>{rough}, false);
  EXPECT_NE(text.find("\r\n0\t2.125000\t"), std::string::npos) << text;
}

TEST(ScanTextsTest, TheRunScript) {
  const fs::path folder = fs::temp_directory_path() / ("run-script-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  EXPECT_EQ(ReadRunScript(folder / "JobRunScript.ini"), std::nullopt);

  std::ofstream(folder / "full.ini")
      << "[Script]\r\nTimes=3\r\nMacroFileName=/macros/level.mac\r\nCPowerStep=2\r\n"
         "FPowerStep=-1\r\nFrequencyStep=$64\r\nSleepStep=5\r\n";
  const std::optional<RunScript> full = ReadRunScript(folder / "full.ini");
  ASSERT_TRUE(full.has_value());
  EXPECT_TRUE(full->Active());
  EXPECT_EQ(full->Times, 3);
  EXPECT_EQ(full->MacroFileName, "/macros/level.mac");
  EXPECT_EQ(full->CPowerStep, 2);
  EXPECT_EQ(full->FPowerStep, -1);
  EXPECT_EQ(full->FrequencyStep, 100);
  EXPECT_EQ(full->SleepStep, 5);

  // A script without repetitions is there but not active; keys that are
  // not numbers read as their defaults.
  std::ofstream(folder / "idle.ini") << "[script]\r\ntimes=0\r\nCPowerStep=many\r\n";
  const std::optional<RunScript> idle = ReadRunScript(folder / "idle.ini");
  ASSERT_TRUE(idle.has_value());
  EXPECT_FALSE(idle->Active());
  EXPECT_EQ(idle->CPowerStep, 0);
  fs::remove_all(folder);
}

// A script's steps are typed by hand; an absurd one must end at a value the
// library refuses, not wrap round to one it would take.
TEST(ScanTextsTest, ARunScriptStepStopsAtTheEndOfTheRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t value, step, next;
  };
  const Case cases[] = {
      {60, 2, 62}, {60, -70, -10}, {60, kMax, kMax}, {-60, kMin, kMin}, {kMax, 0, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " + " + std::to_string(c.step));
    EXPECT_EQ(NextScriptValue(c.value, c.step), c.next);
  }
}

}  // namespace
}  // namespace scanner
