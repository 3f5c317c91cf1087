// The demo part's scan job of every shipped table (station-demo-job --scan
// --table NAME) against the table the scanner really makes from that
// configuration pair: the job kind it loads, the speed its X motor allows,
// the station's encoders against the motor's pulses, and, moved as the scan
// moves it, a region that lies on the part. A table
// whose homing, direction or travel differs from what the job assumes puts
// its lines beside the part, or is refused before it moves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "demo_scan_tables.h"
#include "station/demo_part.h"
#include "table_rig.h"

namespace scanner {
namespace {

using station::DemoPart;
using station::DemoScanTable;
using testing_support::TableRig;

// A waited move ends within a few of the controller's steps; the coarsest
// (Omega, 100 steps per mm) sets the bound.
constexpr double kArrivalMm = 0.03;

int DirectionOf(const TMotor& motor) { return motor.Direction == TDirection::eNegative ? -1 : 1; }

}  // namespace
}  // namespace scanner

namespace station {
// The test's listing shows the table's name rather than its bytes.
void PrintTo(const DemoScanTable& table, std::ostream* out) { *out << table.name; }
}  // namespace station

namespace scanner {
namespace {

class DemoScan : public ::testing::TestWithParam<DemoScanTable> {};

TEST_P(DemoScan, FitsTheTableAndCrossesThePart) {
  const DemoScanTable& demo = GetParam();
  TableRig rig{std::string(demo.name)};
  ASSERT_TRUE(rig.Make()) << rig.made.Error;
  TScanTable& table = *rig.made.Table;
  ASSERT_TRUE(rig.Init()) << table.FailureText();

  jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
  const auto refused = station::FillDemoScanJob(job, demo, {});
  ASSERT_FALSE(refused) << *refused;

  EXPECT_EQ(job.ScanTableKind, rig.made.StoreTypeAs3 ? 3 : table.Type()) << "the scanner would not load the job";
  TMotor& x = *table.XMotor;
  TMotor& y = *table.YMotor;
  EXPECT_EQ(demo.xDirection, DirectionOf(x));
  EXPECT_EQ(demo.yDirection, DirectionOf(y));
  EXPECT_FLOAT_EQ(static_cast<float>(demo.maxVelocityMmPerS), x.MaxVelocity);
  const float lineVelocity = job.LengthX / static_cast<float>(job.PointsX) * static_cast<float>(job.Frequency);
  if (x.MaxVelocity > 0.0F) {
    EXPECT_LE(lineVelocity, x.MaxVelocity) << "the scanner refuses the run";
  }

  // Where the scan puts the stage: the job's start, then a line, then the
  // lines' step across the region.
  table.CommonMove(job.StartX, job.StartY, true);
  ASSERT_EQ(table.FailureText(), "");
  const double firstXMm = demo.xDirection < 0 ? demo.lowXMm + demo.lengthXMm : demo.lowXMm;
  const double lastXMm = demo.xDirection < 0 ? demo.lowXMm : demo.lowXMm + demo.lengthXMm;
  const double firstYMm = demo.yDirection < 0 ? demo.lowYMm + demo.widthYMm : demo.lowYMm;
  const double lastYMm = demo.yDirection < 0 ? demo.lowYMm : demo.lowYMm + demo.widthYMm;
  EXPECT_NEAR(TableRig::WorldMm(0), demo.xDriven ? firstXMm : demo.lowXMm, kArrivalMm);
  EXPECT_NEAR(TableRig::WorldMm(1), firstYMm, kArrivalMm);
  if (demo.xDriven) {
    x.Move(static_cast<float>(demo.xDirection) * job.LengthX, TMotorRefers::mrRelative, true);
    EXPECT_NEAR(TableRig::WorldMm(0), lastXMm, kArrivalMm) << "end of a line";
  }
  if (demo.yDriven) {
    y.Move(static_cast<float>(demo.yDirection) * job.WidthY, TMotorRefers::mrRelative, true);
    EXPECT_NEAR(TableRig::WorldMm(1), lastYMm, kArrivalMm) << "the last line";
  }

  // The region in the part's own coordinates, wherever the station placed it.
  const station::StationConfig& config = rig.station->Config();
  if (demo.xDriven && x.PulsesPerMM > 0.0F) {
    EXPECT_EQ(config.pulsesPerMm, static_cast<double>(x.PulsesPerMM))
        << "a Pulse-mode job would get records at another spacing than its steps";
  }
  const double partXMm = config.partXMm.value_or(0.0);
  const double partYMm = config.partYMm.value_or(0.0);
  EXPECT_GE(demo.lowXMm - partXMm, 0.0);
  EXPECT_LE(demo.lowXMm + demo.lengthXMm - partXMm, DemoPart::kRegionWidthMm);
  EXPECT_GE(demo.lowYMm - partYMm, 0.0);
  EXPECT_LE(demo.lowYMm + demo.widthYMm - partYMm, DemoPart::kRegionDepthMm);
}

INSTANTIATE_TEST_SUITE_P(ShippedTables, DemoScan, ::testing::ValuesIn(station::DemoScanTables().begin(),
                                                                       station::DemoScanTables().end()),
                         [](const ::testing::TestParamInfo<DemoScanTable>& param) {
                           std::string name(param.param.name);
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

// What a user may ask of a table beyond its defaults, and what is refused
// before a job that the scanner would refuse or mis-scan is written.
TEST(DemoScanChoices, KeepTheLineVelocityOrAreRefused) {
  struct Case {
    const char* table;
    std::optional<std::int32_t> pointsX;
    std::optional<std::int32_t> pointsY;
    std::optional<std::int32_t> askedHz;
    std::int32_t frequencyHz;  // 0: refused
    const char* refusal;
  };
  const std::nullopt_t none = std::nullopt;
  const Case cases[] = {
      {"3000-thk", none, none, none, 240, ""},
      {"3000-thk", 100, none, none, 120, ""},
      {"3000-thk", none, none, 255, 0,
       "at 255 Hz a line of 200 points over 40 mm runs at 51 mm/s; the X motor of the 3000-thk table allows at most "
       "50 mm/s"},
      {"3000-thk", none, none, 250, 250, ""},
      {"3000-thk", none, none, 100, 100, ""},
      {"2000-standard", 400, none, none, 120, ""},
      {"2000-standard", none, 5, none, 0, "the 2000-standard table has no Y drive: its scan is one line"},
      {"2000-standard", none, 1, none, 60, ""},
      // Too few points for the slowest stage even at the probe's slowest rate.
      {"microscope-mm2000-dc", 6, none, none, 0, "at 1 Hz a line of 6 points over 6 mm runs at 1 mm/s"},
      {"microscope-mm2000-dc", 12, none, none, 1, ""},
      {"3000-mini", 8192, none, none, 4096, ""},
      {"3000-thk", 8192, none, none, 8000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const DemoScanTable* demo = station::FindDemoScanTable(c.table);
    ASSERT_NE(demo, nullptr);
    jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
    station::DemoScanChoices choices;
    choices.pointsX = c.pointsX;
    choices.pointsY = c.pointsY;
    choices.frequencyHz = c.askedHz;
    const auto refused = station::FillDemoScanJob(job, *demo, choices);
    if (c.frequencyHz == 0) {
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->rfind(c.refusal, 0), 0U) << *refused;
      continue;
    }
    ASSERT_FALSE(refused) << *refused;
    EXPECT_EQ(job.Frequency, c.frequencyHz);
  }
}

}  // namespace
}  // namespace scanner
