// Scans of the virtual station's demo part, in every acquisition method,
// scan path and scan mode a 3000 table allows, each compared point by
// point with the world's true heights: a measured point lies within three
// sigma of the probe's noise of the truth, and a point over the hole cut
// through the part is bad, never a height.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "scan_truth.h"
#include "virtual_scanner.h"

namespace e2e {
namespace {

using scanner::TaskStatus;

struct ScanCase {
  const char* name;
  std::uint8_t delivery;
  std::uint8_t path;
  std::uint8_t mode;
  std::uint8_t raw;           // raw signals: the point method
  std::int32_t pointsX;
  std::int32_t pointsY;
  double lineYMm;             // the line of a one-line scan
  std::uint8_t modeRun;       // the mode the run really uses
  const char* scanRow;        // the status row of the scan
};

// The test's listing shows the case's name rather than its bytes.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

constexpr std::uint8_t kBuffer = jobfile::kDeliveryBuffer;
constexpr std::uint8_t kStream = jobfile::kDeliveryStream;
constexpr std::uint8_t kSaw = jobfile::kScanPathSaw;
constexpr std::uint8_t kSnake = jobfile::kScanPathSnake;
constexpr std::uint8_t kTime = jobfile::kScanModeTime;
constexpr std::uint8_t kPulse = jobfile::kScanModePulse;
constexpr std::uint8_t kTrigger = jobfile::kScanModeTimeTrigger;

// A line of the one-line scans crosses the block, the hole and the cap.
constexpr double kLineYMm = 6.0;
// Time modes: slow enough that a record's place is known to about a
// millimetre (see TimeWindowOf). Pulse mode places records exactly at any
// speed.
constexpr double kTimeVelocityMmPerS = 5.0;
constexpr double kPulseVelocityMmPerS = 20.0;
constexpr double kRequiredWithin = 0.999;

const ScanCase kCases[] = {
    {"buffer saw time", kBuffer, kSaw, kTime, 0, 80, 16, 0, kTime, "Scanning (80x16) [Time Buffer Saw]"},
    {"buffer snake time", kBuffer, kSnake, kTime, 0, 80, 16, 0, kTime, "Scanning (80x16) [Time Buffer Snake]"},
    {"buffer saw pulse", kBuffer, kSaw, kPulse, 0, 80, 25, 0, kPulse, "Scanning (80x25) [Pulse Buffer Saw]"},
    {"buffer snake pulse", kBuffer, kSnake, kPulse, 0, 80, 25, 0, kPulse, "Scanning (80x25) [Pulse Buffer Snake]"},
    {"stream saw time", kStream, kSaw, kTime, 0, 80, 16, 0, kTime, "Scanning (80x16) [Time Stream Saw]"},
    {"stream snake time", kStream, kSnake, kTime, 0, 80, 16, 0, kTime, "Scanning (80x16) [Time Stream Snake]"},
    {"stream saw pulse", kStream, kSaw, kPulse, 0, 80, 25, 0, kPulse, "Scanning (80x25) [Pulse Stream Saw]"},
    {"stream snake pulse", kStream, kSnake, kPulse, 0, 80, 25, 0, kPulse, "Scanning (80x25) [Pulse Stream Snake]"},
    // One line: the table takes the time trigger.
    {"buffer time-trigger, one line", kBuffer, kSaw, kTrigger, 0, 200, 1, kLineYMm, kTrigger,
     "Scanning (200x1) [Time-Trigger Buffer Saw]"},
    {"stream time-trigger, one line", kStream, kSaw, kTrigger, 0, 200, 1, kLineYMm, kTrigger,
     "Scanning (200x1) [Time-Trigger Stream Saw]"},
    // More lines: the table refuses it and scans in time mode.
    {"buffer time-trigger, several lines", kBuffer, kSaw, kTrigger, 0, 40, 6, 0, kTime,
     "Scanning (40x6) [Time Buffer Saw]"},
    // Raw signals: point by point, the stage standing at every point.
    {"point by point with raw A", kBuffer, kSaw, kTime, jobfile::kRawA, 12, 7, 0, kTime,
     "Scanning (12x7) [Time Buffer Saw]"},
};

class ScanTable : public ::testing::TestWithParam<ScanCase> {};

std::string RowsOf(const scanner::TStatusList& list) {
  std::string text;
  for (const scanner::StatusRow& row : list.Rows()) {
    text += "\n  " + row.task + " | " + row.information + " | " + row.status;
  }
  return text;
}

TEST_P(ScanTable, GivesBackTheTrueSurfaceAndMarksTheHoleBad) {
  const ScanCase& c = GetParam();
  VirtualScanner& rig = VirtualScanner::Instance();
  ASSERT_TRUE(rig.Ready()) << rig.Error();
  scanner::TScannerFactory& factory = rig.Factory();
  const bool oneLine = c.pointsY == 1;
  rig.DefineJob(0.0, 40.0, oneLine ? c.lineYMm : 0.0, oneLine ? 0.0 : 30.0, c.pointsX, c.pointsY,
                c.mode == kPulse ? kPulseVelocityMmPerS : kTimeVelocityMmPerS);
  scanner::TJob& job = factory.Job;
  job.DeliveryMode = c.delivery;
  job.ScanPath = c.path;
  job.ScanMode = c.mode;
  job.RawFlags = c.raw;
  factory.StatusList.Clear();
  rig.Operator().ClearShown();

  ASSERT_TRUE(job.Run()) << RowsOf(factory.StatusList);
  ASSERT_EQ(job.RunOutcome, TaskStatus::Completed) << RowsOf(factory.StatusList);
  EXPECT_EQ(job.ScanMode, c.modeRun);
  bool scanRowCompleted = false;
  for (const scanner::StatusRow& row : factory.StatusList.Rows()) {
    if (row.task == c.scanRow) scanRowCompleted = row.image == TaskStatus::Completed;
  }
  EXPECT_TRUE(scanRowCompleted) << "no completed row \"" << c.scanRow << "\" in" << RowsOf(factory.StatusList);
  if (c.mode == kTrigger && c.modeRun == kTime) {
    ASSERT_FALSE(rig.Operator().Shown().empty());
    EXPECT_EQ(rig.Operator().Shown()[0].text,
              "Time-Trigger mode is not supported in Kestrascan 3000 for scans of more than one line.\r\n"
              "Swiching to Time mode.");
  }
  ASSERT_EQ(job.Z.size(), static_cast<std::size_t>(job.Points));
  if (c.raw != 0) {
    EXPECT_EQ(job.RawA.size(), static_cast<std::size_t>(job.Points));
  }

  const ScanGeometry geometry = rig.GeometryOf(job);
  const Comparison result = CompareWithTruth(job, geometry, rig.Part(), rig.NoiseOf(job));
  std::string faults;
  for (const std::string& fault : result.firstFaults) faults += "\n  " + fault;
  SCOPED_TRACE(std::string(c.name) + ": " + std::to_string(result.goodPoints) + " good points, " +
               std::to_string(result.goodWithin) + " within 3 sigma, worst " +
               std::to_string(result.worstSigmas) + " sigma; X window " +
               std::to_string(geometry.timeBehindMm + geometry.pulseWindowMm) + " mm behind, " +
               std::to_string(geometry.timeAheadMm + geometry.pulseWindowMm) + " mm ahead" + faults);
  ::testing::Test::RecordProperty("good_points", std::to_string(result.goodPoints));
  ::testing::Test::RecordProperty("good_within_fraction", std::to_string(result.GoodWithinFraction()));
  ::testing::Test::RecordProperty("worst_sigmas", std::to_string(result.worstSigmas));
  ::testing::Test::RecordProperty("x_window_behind_mm",
                                  std::to_string(geometry.timeBehindMm + geometry.pulseWindowMm));
  ::testing::Test::RecordProperty("x_window_ahead_mm",
                                  std::to_string(geometry.timeAheadMm + geometry.pulseWindowMm));
  ::testing::Test::RecordProperty("hole_points", std::to_string(result.holePoints));
  ::testing::Test::RecordProperty("measurable_lost", std::to_string(result.measurableLost));
  EXPECT_GT(result.holePoints, 0) << "the scan must cross the hole";
  EXPECT_EQ(result.inventedPoints, 0);
  EXPECT_GE(result.GoodWithinFraction(), kRequiredWithin);
  // The probe sees the whole surface: a point lost there is a record the
  // run dropped.
  EXPECT_LE(result.measurableLost, result.measurablePoints / 1000);
}

INSTANTIATE_TEST_SUITE_P(MethodPathMode, ScanTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScanCase>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace e2e
