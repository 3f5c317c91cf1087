// Every point of a scan lies where the grid says: a part with slopes of
// 0.05, sharp steps and a cap, placed off the round millimetres, scanned in
// every acquisition method, scan path and scan mode, and each height
// compared with the truth at its point's nominal place. The records of a
// Pulse-mode line are triggered by the encoder, so a height may differ
// from the truth by the probe's noise and what one encoder count of
// position explains; in Time mode, once the table's lag is calibrated,
// by what half a point's spacing (and the lag's spread, see kLagSpreadS)
// explains. A Time-mode scan without a calibration is measured and
// reported, not held to it.
//
// Built once for each of two tables whose X motors run opposite ways:
// PLACEMENT_TABLE 0 is the 3000 THK (lines start towards -X), 1 the 2000
// Faulhaber (towards +X, no Y drive: every line crosses the same Y).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "station/placed_part.h"
#include "station/steep_part.h"
#include "virtual_scanner.h"

namespace e2e {
namespace {

using scanner::TaskStatus;
using station::SteepPart;

constexpr std::uint8_t kBuffer = jobfile::kDeliveryBuffer;
constexpr std::uint8_t kStream = jobfile::kDeliveryStream;
constexpr std::uint8_t kSaw = jobfile::kScanPathSaw;
constexpr std::uint8_t kSnake = jobfile::kScanPathSnake;
constexpr std::uint8_t kTime = jobfile::kScanModeTime;
constexpr std::uint8_t kPulse = jobfile::kScanModePulse;
constexpr std::uint8_t kTrigger = jobfile::kScanModeTimeTrigger;

// The part's corner sits off the round millimetres, and the region starts
// 0.05 mm off a multiple of the point spacing.
constexpr double kPartXMm = 3.3;
constexpr double kRegionLowXMm = kPartXMm + 0.05;
constexpr double kRegionLengthMm = 24.0;
constexpr std::int32_t kPointsX = 120;  // 0.2 mm
// A Time-mode record lies within half its spacing (the line velocity
// times the period, a little less than the points') of a point's place
// once the lag is right; the lag itself spreads from line to line by the
// host's scheduling between the probe's start and the move command, which
// the station's clock, ten times real time, magnifies: up to kLagSpreadS
// of station time on a busy machine. Calibrated Time mode is held to half
// a point spacing plus what that spread moves the stage, and the share
// within half a spacing alone is reported.
constexpr std::int32_t kTimePointsX = 60;  // 0.4 mm
constexpr double kLagSpreadS = 0.02;
constexpr double kPulseVelocityMmPerS = 20.0;
constexpr double kTimeVelocityMmPerS = 5.0;
constexpr double kRequiredWithin = 0.999;

#if PLACEMENT_TABLE == 0
constexpr double kPartYMm = 2.7;
constexpr double kRegionLowYMm = kPartYMm + 4.0;  // over the block and the cap
constexpr double kRegionWidthMm = 6.0;
constexpr std::int32_t kPointsY = 4;
constexpr double kPulsesPerMm = 2000;
RigTable TableUnderTest() {
  RigTable table;
  table.name = "3000 THK over the steep part";
  table.scannerSettings = "Type=3\r\nKind=0\r\nPort=1\r\nSwapAxis=0\r\n";
  table.stationSections = "[Part]\nShape=Steep\nX=3.3\nY=2.7\n[Stage]\nPulsesPerMm=2000\n"
                          "[Motion]\nController=AcsSb\nUnitsPerMm=-2000\nComPort=1\n";
  table.encoderPulsesPerMm = kPulsesPerMm;
  table.part = std::make_shared<station::PlacedPart>(std::make_shared<SteepPart>(), kPartXMm, kPartYMm);
  return table;
}
#else
// The Y carriage stands at world 0: the part is placed so that this line
// crosses the block and the cap's middle.
constexpr double kPartYMm = -7.0;
constexpr double kRegionLowYMm = 0.0;
constexpr double kRegionWidthMm = 0.0;
constexpr std::int32_t kPointsY = 4;
constexpr double kPulsesPerMm = 10000;
RigTable TableUnderTest() {
  RigTable table;
  table.name = "2000 Faulhaber over the steep part";
  table.scannerSettings = "Type=2\r\nKind=4\r\nPort=1\r\nSwapAxis=0\r\n";
  table.stationSections = "[Part]\nShape=Steep\nX=3.3\nY=-7\n[Stage]\nPulsesPerMm=10000\n"
                          "[Motion]\nController=Faulhaber\nUnitsPerMm=10000\nComPort=1\n";
  table.encoderPulsesPerMm = kPulsesPerMm;
  table.part = std::make_shared<station::PlacedPart>(std::make_shared<SteepPart>(), kPartXMm, kPartYMm);
  return table;
}
#endif

struct PlacementCase {
  const char* name;
  std::uint8_t delivery;
  std::uint8_t path;
  std::uint8_t mode;
  std::uint8_t raw;  // raw signals: the point method
  bool calibrated;   // the table's lag is known
  bool held;         // held to the figure; otherwise measured and reported
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

const PlacementCase kCases[] = {
    {"buffer saw pulse", kBuffer, kSaw, kPulse, 0, false, true},
    {"buffer snake pulse", kBuffer, kSnake, kPulse, 0, false, true},
    {"stream saw pulse", kStream, kSaw, kPulse, 0, false, true},
    {"stream snake pulse", kStream, kSnake, kPulse, 0, false, true},
    {"buffer saw time calibrated", kBuffer, kSaw, kTime, 0, true, true},
    {"buffer snake time calibrated", kBuffer, kSnake, kTime, 0, true, true},
    {"stream saw time calibrated", kStream, kSaw, kTime, 0, true, true},
    {"stream snake time calibrated", kStream, kSnake, kTime, 0, true, true},
    {"buffer saw time uncalibrated", kBuffer, kSaw, kTime, 0, false, false},
    {"buffer snake time uncalibrated", kBuffer, kSnake, kTime, 0, false, false},
    {"stream snake time uncalibrated", kStream, kSnake, kTime, 0, false, false},
#if PLACEMENT_TABLE != 0
    // The 3000 family takes the time trigger for one line only.
    {"buffer snake time-trigger calibrated", kBuffer, kSnake, kTrigger, 0, true, true},
    {"stream saw time-trigger calibrated", kStream, kSaw, kTrigger, 0, true, true},
#endif
    {"point by point with raw A", kBuffer, kSaw, kTime, jobfile::kRawA, false, true},
};

class Placement : public ::testing::TestWithParam<PlacementCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig_.Ready()) << rig_.Error();
    factory_.Preprocessing.Enabled = false;
    factory_.StatusList.Clear();
  }

  // The region of every case: low X at the start of the first line.
  void DefineRegion(std::int32_t pointsX, std::int32_t pointsY, double velocityMmPerS) {
    rig_.DefineJob(kRegionLowXMm, kRegionLengthMm, kRegionLowYMm, kRegionWidthMm, pointsX, pointsY, velocityMmPerS);
  }

  // The table's lag, calibrated once per process over the whole region's
  // first line.
  void Calibrate() {
    static bool calibrated = false;
    if (calibrated) return;
    DefineRegion(kPointsX, 1, kTimeVelocityMmPerS);
    const std::optional<double> lag = factory_.Job.CalibrateLag(1.0);
    ASSERT_TRUE(lag.has_value()) << Rows();
    ::testing::Test::RecordProperty("calibrated_lag_ms", std::to_string(*lag * 1000.0));
    std::printf("calibrated lag of the %s: %.1f ms\n", TableUnderTest().name, *lag * 1000.0);
    calibrated = true;
  }

  std::string Rows() const {
    std::string text;
    for (const scanner::StatusRow& row : factory_.StatusList.Rows()) {
      text += "\n  " + row.task + " | " + row.information + " | " + row.status;
    }
    return text;
  }

  // spreadMm: how far the lag's spread may move a Time-mode record.
  ScanGeometry GeometryOf(const jobfile::TJob& job, double spreadMm) const {
    const scanner::TScanTable& table = *factory_.ScanTable;
    ScanGeometry g = GeometryOfJob(job, table.XMotor->Direction == scanner::TDirection::eNegative ? -1 : 1,
                                   table.YMotor->Direction == scanner::TDirection::eNegative ? -1 : 1);
    const double count = 1.0 / kPulsesPerMm;
    g.encoderPulsesPerMm = kPulsesPerMm;
    g.yWindowMm = PulseWindowMm(0.0, kPulsesPerMm);
    if (g.pointByPoint) {
      g.pulseWindowMm = PulseWindowMm(0.0, kPulsesPerMm);
    } else if (job.ScanMode == kPulse) {
      g.pulseWindowMm = count;
      g.pulsesPerPoint = static_cast<std::int32_t>(
          std::lround(static_cast<double>(job.LengthX) / job.PointsX * kPulsesPerMm));
    } else {
      g.placedWindowMm = static_cast<double>(job.LengthX) / (job.PointsX - 1) / 2.0 + spreadMm;
    }
    return g;
  }

  VirtualScanner& rig_ = VirtualScanner::Instance(TableUnderTest());
  scanner::TScannerFactory& factory_ = rig_.Factory();
};

TEST_P(Placement, EveryHeightLiesAtItsPointsPlace) {
  const PlacementCase& c = GetParam();
  std::optional<std::int32_t> keptLag = factory_.TimeLag.DelayUs;
  if (c.calibrated) {
    Calibrate();
    keptLag = factory_.TimeLag.DelayUs;
  } else {
    factory_.TimeLag.DelayUs.reset();
  }
  const bool pointByPoint = c.raw != 0;
  const std::int32_t pointsX = pointByPoint ? 25 : c.mode == kPulse ? kPointsX : kTimePointsX;
  DefineRegion(pointsX, pointByPoint ? 2 : kPointsY,
               c.mode == kPulse ? kPulseVelocityMmPerS : kTimeVelocityMmPerS);
  scanner::TJob& job = factory_.Job;
  job.DeliveryMode = c.delivery;
  job.ScanPath = c.path;
  job.ScanMode = c.mode;
  job.RawFlags = c.raw;
  const bool ran = job.Run();
  factory_.TimeLag.DelayUs = keptLag;
  ASSERT_TRUE(ran) << Rows();
  ASSERT_EQ(job.RunOutcome, TaskStatus::Completed) << Rows();
  ASSERT_EQ(job.ScanMode, c.mode);

  const Comparison strict = CompareWithTruth(job, GeometryOf(job, 0.0), rig_.Part(), rig_.NoiseOf(job));
  const double spreadMm = c.calibrated ? kLagSpreadS * kTimeVelocityMmPerS : 0.0;
  const Comparison result = CompareWithTruth(job, GeometryOf(job, spreadMm), rig_.Part(), rig_.NoiseOf(job));
  std::string faults;
  for (const std::string& fault : result.firstFaults) faults += "\n  " + fault;
  const std::string figures = std::string(c.name) + ": " + std::to_string(result.goodWithin) + " of " +
                              std::to_string(result.goodPoints) + " good points within (" +
                              std::to_string(100.0 * result.GoodWithinFraction()) + " %), worst " +
                              std::to_string(result.worstSigmas) + " sigma beyond; within the point's own window " +
                              std::to_string(100.0 * strict.GoodWithinFraction()) + " %";
  std::printf("%s on the %s\n", figures.c_str(), TableUnderTest().name);
  ::testing::Test::RecordProperty("good_within_fraction", std::to_string(result.GoodWithinFraction()));
  ::testing::Test::RecordProperty("strict_within_fraction", std::to_string(strict.GoodWithinFraction()));
  ::testing::Test::RecordProperty("worst_sigmas", std::to_string(result.worstSigmas));
  EXPECT_EQ(result.measurableLost, 0) << figures << faults;
  if (c.held) {
    EXPECT_GE(result.GoodWithinFraction(), kRequiredWithin) << figures << faults;
  }
}

INSTANTIATE_TEST_SUITE_P(MethodPathMode, Placement, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlacementCase>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace e2e
