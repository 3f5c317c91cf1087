// Every table family and kind, made from its shipped configuration pair,
// homed and moved in two axes through the table interface only, on the
// virtual station; then the faults a table must turn into a reported
// failure within its time-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scanner/motion/pi_table_homing.h"
#include "scanner/motion/scan_table_3000.h"
#include "station/acs_sim.h"
#include "station/c842_sim.h"
#include "station/serial/pty_server.h"
#include "table_rig.h"

namespace scanner {
namespace {

using testing_support::TableRig;

constexpr double kLowSwitchMm = -10.0;  // both axes of the station's stage

struct TableCase {
  const char* name;  // of the configuration pair
  int type;
  int kind;
  bool xDriven;
  bool yDriven;
  // Where the table's zero lies on the world's axes once homed; none where
  // the controller keeps a zero of its own that homing does not move.
  std::optional<double> zeroWorldMm;
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

const TableCase kTables[] = {
    {"1000", 1, 0, false, false, std::nullopt},
    {"2000-standard", 2, 0, true, false, 0.0},  // the IMS home switch
    {"2000-extended", 2, 1, true, false, 0.0},
    {"2000-acspl-1axis", 2, 2, true, false, kLowSwitchMm + 2.0},  // LoLimit 2 mm off the end
    {"2000-pi500-1axis", 2, 3, true, false, kLowSwitchMm + 1.0},  // 10000 counts off the end
    {"2000-faulhaber", 2, 4, true, false, std::nullopt},
    {"3000-thk", 3, 0, true, true, std::nullopt},
    {"3000-pi500", 3, 1, true, true, kLowSwitchMm + 1.0},
    {"3000-mini", 3, 2, true, true, std::nullopt},
    {"3000-cnc", 3, 3, false, false, std::nullopt},
    {"3000-mini-escap", 3, 4, true, true, std::nullopt},
    {"3000-mini-short", 3, 5, true, true, std::nullopt},
    {"3000-acspl", 3, 6, true, true, kLowSwitchMm + 2.0},
    {"microscope-omega", 4, 0, true, true, kLowSwitchMm},
    {"microscope-mm2000-dc", 4, 1, true, true, kLowSwitchMm},
    {"microscope-mm2000-step15m", 4, 2, true, true, kLowSwitchMm},
    {"microscope-nanomotion", 4, 3, true, true, kLowSwitchMm},
};

std::string CaseName(const ::testing::TestParamInfo<TableCase>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

double Resolution(const TMotor& motor) {
  return motor.StepsPerMM != 0.0F ? 1.0 / std::fabs(static_cast<double>(motor.StepsPerMM)) : 1e-3;
}

class EveryTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(EveryTable, HomesAndReachesTwoAxisTargetsOnTheWorld) {
  const TableCase& c = GetParam();
  TableRig rig(c.name);
  ASSERT_TRUE(rig.Make()) << rig.made.Error;
  TScanTable& table = *rig.made.Table;
  EXPECT_EQ(table.Type(), c.type);
  EXPECT_EQ(table.KindNumber(), c.kind);
  EXPECT_FALSE(table.Initialized);
  ASSERT_TRUE(rig.Init()) << table.FailureText();
  EXPECT_TRUE(table.Initialized);

  // The table's zero on the world, from where homing left the carriages.
  const double zero[2] = {TableRig::WorldMm(0) - static_cast<double>(table.XMotor->Position(TMotorRefers::mrAbsolute)),
                          TableRig::WorldMm(1) - static_cast<double>(table.YMotor->Position(TMotorRefers::mrAbsolute))};
  const bool driven[2] = {c.xDriven, c.yDriven};
  for (int axis = 0; axis < 2; ++axis) {
    if (driven[axis] && c.zeroWorldMm) {
      EXPECT_NEAR(zero[axis], *c.zeroWorldMm, 2.0 * Resolution(axis == 0 ? *table.XMotor : *table.YMotor))
          << "axis " << axis;
    }
  }

  struct Target {
    float x;
    float y;
  };
  for (const Target target : {Target{12.5F, 7.25F}, Target{3.0F, 15.5F}, Target{0.5F, 0.25F}}) {
    SCOPED_TRACE(testing::Message() << "to (" << target.x << ", " << target.y << ")");
    const double before[2] = {TableRig::WorldMm(0), TableRig::WorldMm(1)};
    table.CommonMove(target.x, target.y, true);
    EXPECT_EQ(table.FailureText(), "");
    const double targets[2] = {static_cast<double>(target.x), static_cast<double>(target.y)};
    for (int axis = 0; axis < 2; ++axis) {
      const TMotor& motor = axis == 0 ? *table.XMotor : *table.YMotor;
      if (driven[axis]) {
        EXPECT_NEAR(TableRig::WorldMm(axis), zero[axis] + targets[axis], Resolution(motor)) << "axis " << axis;
      } else {
        EXPECT_EQ(TableRig::WorldMm(axis), before[axis]) << "axis " << axis << " has no drive";
      }
    }
  }
  table.DeInit();
  EXPECT_EQ(table.Context().Term, nullptr);
  EXPECT_EQ(table.Context().ACSHandle, 0);
}

INSTANTIATE_TEST_SUITE_P(Families, EveryTable, ::testing::ValuesIn(kTables), CaseName);

// The tables with at least one drive, each against the three faults.
class FaultedTable : public ::testing::TestWithParam<TableCase> {};

// Longest a failure may take to be reported, in station time: a wait per
// axis, with room for the queries around them.
constexpr std::int64_t kReportWithinMs = 2 * TMotor::kDefaultWaitMs + 20000;

TEST_P(FaultedTable, ASilentControllerFailsInit) {
  TableRig rig(GetParam().name);
  ASSERT_TRUE(rig.Make()) << rig.made.Error;
  rig.SetFault(TableRig::Fault::NoAnswer, true);
  const std::int64_t startMs = rig.NowMs();
  EXPECT_FALSE(rig.Init());
  EXPECT_FALSE(rig.made.Table->Initialized);
  EXPECT_NE(rig.made.Table->FailureText(), "");
  EXPECT_LE(rig.NowMs() - startMs, kReportWithinMs);
  EXPECT_EQ(rig.made.Table->Context().Term, nullptr) << "the line stays open after a failed Init";
  EXPECT_EQ(rig.made.Table->Context().ACSHandle, 0);
}

TEST_P(FaultedTable, AStalledDriveIsReportedAfterAWaitedMove) {
  TableRig rig(GetParam().name);
  ASSERT_TRUE(rig.Make()) << rig.made.Error;
  ASSERT_TRUE(rig.Init()) << rig.made.Table->FailureText();
  const double before = TableRig::WorldMm(0);
  rig.SetFault(TableRig::Fault::Stall, true);
  const std::int64_t startMs = rig.NowMs();
  rig.made.Table->CommonMove(10.0F, 10.0F, true);
  EXPECT_NE(rig.made.Table->FailureText(), "");
  EXPECT_LE(rig.NowMs() - startMs, kReportWithinMs);
  EXPECT_NEAR(TableRig::WorldMm(0), before, 1e-6) << "a stalled drive does not turn";
}

TEST_P(FaultedTable, AMoveStoppedByALimitSwitchIsReported) {
  TableRig rig(GetParam().name);
  ASSERT_TRUE(rig.Make()) << rig.made.Error;
  ASSERT_TRUE(rig.Init()) << rig.made.Table->FailureText();
  const double before = TableRig::WorldMm(0);
  const std::int64_t startMs = rig.NowMs();
  // Beyond the high switch of both axes of the station's stage.
  rig.made.Table->CommonMove(400.0F, 400.0F, true);
  EXPECT_NE(rig.made.Table->FailureText(), "");
  EXPECT_LE(rig.NowMs() - startMs, kReportWithinMs);
  // It went (until the switch, a software limit or the wait stopped it).
  EXPECT_GT(TableRig::WorldMm(0), before + 10.0);
}

std::vector<TableCase> DrivenTables() {
  std::vector<TableCase> driven;
  for (const TableCase& c : kTables) {
    if (c.xDriven) driven.push_back(c);
  }
  return driven;
}

INSTANTIATE_TEST_SUITE_P(Families, FaultedTable, ::testing::ValuesIn(DrivenTables()), CaseName);

}  // namespace
}  // namespace scanner
