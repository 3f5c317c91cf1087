#include "demo_scan_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "station/probe_records.h"

namespace station {
namespace {

constexpr std::uint8_t kTimeSeries = jobfile::kKindTimeSeries;
constexpr std::uint8_t kOneAxis = jobfile::kKindOneAxis;
constexpr std::uint8_t kTwoAxes = jobfile::kKindTwoAxes;
constexpr std::uint8_t kTwoAxesB = jobfile::kKindTwoAxesB;

// Homing zeros on the world's axes (whose low limit switch is at -10 mm):
// the IMS and Faulhaber controllers and the ACS SB tables keep the world's
// zero; ACSPL backs off its LoLimit of 2 mm from the switch, the PI card
// 10000 counts (1 mm), the microscopes take the switch itself.
constexpr double kAcsplZeroMm = -8.0;
constexpr double kPiZeroMm = -9.0;
constexpr double kMicroscopeZeroMm = -10.0;

// Regions are in world millimetres. Tables without a Y drive scan the line
// where the Y carriage stands (world Y 0, or -9 once the PI card has homed
// both its axes); their station configurations place the part so that this
// line crosses the block and the cap. Tables without any drive measure one
// spot, the part's corner, for as long as a line would take. Otherwise the
// whole part where travel and speed allow it; the MM2000
// stages' 24 mm of Y travel end at world 14 mm, and the slow microscopes
// (Omega at its velocity rate 50, about 2 mm/s) scan a window over the
// block's corner or the cap, so that a demo scan takes minutes of station
// time, not hours.
constexpr std::array<DemoScanTable, 17> kTables{{
    // name, kind, X/Y driven, X/Y direction, zero X/Y, region X, length, Y, width,
    // points X/Y, line velocity, X motor's maximum
    {"1000", kTimeSeries, false, false, -1, -1, 0, 0, 0, 40, 0, 0, 200, 1, 48, 0},
    {"2000-standard", kOneAxis, true, false, 1, -1, 0, 0, 0, 40, 0, 0, 200, 1, 12, 15},
    {"2000-extended", kTwoAxes, true, false, 1, -1, 0, 0, 0, 40, 0, 0, 200, 1, 12, 15},
    {"2000-acspl-1axis", kOneAxis, true, false, -1, -1, kAcsplZeroMm, 0, 0, 40, 0, 0, 200, 1, 20, 37.5},
    {"2000-pi500-1axis", kOneAxis, true, false, -1, -1, kPiZeroMm, kPiZeroMm, 0, 40, kPiZeroMm, 0, 200, 1, 20, 60},
    {"2000-faulhaber", kOneAxis, true, false, 1, -1, 0, 0, 0, 40, 0, 0, 200, 1, 20, 60},
    {"3000-thk", kTwoAxes, true, true, -1, -1, 0, 0, 0, 40, 0, 30, 200, 150, 48, 50},
    {"3000-pi500", kTwoAxes, true, true, -1, -1, kPiZeroMm, kPiZeroMm, 0, 40, 0, 30, 200, 60, 20, 60},
    {"3000-mini", kTwoAxes, true, true, -1, -1, 0, 0, 0, 40, 0, 30, 200, 60, 20, 37.5},
    {"3000-cnc", kTwoAxes, false, false, -1, -1, 0, 0, 0, 40, 0, 0, 200, 1, 20, 80},
    {"3000-mini-escap", kTwoAxes, true, true, -1, -1, 0, 0, 0, 40, 0, 30, 200, 60, 20, 50},
    {"3000-mini-short", kTwoAxes, true, true, -1, -1, 0, 0, 0, 40, 0, 30, 200, 60, 20, 37.5},
    {"3000-acspl", kTwoAxes, true, true, -1, -1, kAcsplZeroMm, kAcsplZeroMm, 0, 40, 0, 30, 200, 60, 20, 37.5},
    {"microscope-omega", kTwoAxesB, true, true, -1, -1, kMicroscopeZeroMm, kMicroscopeZeroMm, 21, 12, 5, 10, 60,
     11, 2, 2},
    {"microscope-mm2000-dc", kTwoAxesB, true, true, -1, -1, kMicroscopeZeroMm, kMicroscopeZeroMm, 3, 6, 3, 6, 60, 7,
     0.5, 0.55555},
    {"microscope-mm2000-step15m", kTwoAxesB, true, true, -1, -1, kMicroscopeZeroMm, kMicroscopeZeroMm, 2, 32, 5, 8,
     160, 9, 4, 4.5},
    {"microscope-nanomotion", kTwoAxesB, true, true, -1, -1, kMicroscopeZeroMm, kMicroscopeZeroMm, 0, 40, 0, 30, 200,
     60, 20, 50},
}};

constexpr std::int32_t kMaxFrequencyHz = 8000;  // the probe's fastest rate

std::int32_t FrequencyFor(const DemoScanTable& table, std::int32_t pointsX) {
  const double hz = std::floor(table.lineVelocityMmPerS * pointsX / table.lengthXMm);
  return static_cast<std::int32_t>(std::clamp(hz, 1.0, static_cast<double>(kMaxFrequencyHz)));
}

}  // namespace

std::span<const DemoScanTable> DemoScanTables() { return kTables; }

const DemoScanTable* FindDemoScanTable(std::string_view name) {
  const auto found =
      std::find_if(kTables.begin(), kTables.end(), [name](const DemoScanTable& t) { return t.name == name; });
  return found != kTables.end() ? &*found : nullptr;
}

std::string DemoScanTableNames() {
  std::string names;
  for (const DemoScanTable& table : kTables) {
    if (!names.empty()) names += ", ";
    names += table.name;
  }
  return names;
}

std::optional<std::string> FillDemoScanJob(jobfile::TJob& job, const DemoScanTable& table,
                                           const DemoScanChoices& choices) {
  const std::string tableName(table.name);
  if (!table.yDriven && choices.pointsY.value_or(1) != 1) {
    return "the " + tableName + " table has no Y drive: its scan is one line (--points-y 1)";
  }
  const std::int32_t pointsX = choices.pointsX.value_or(table.pointsX);
  const std::int32_t pointsY = table.yDriven ? choices.pointsY.value_or(table.pointsY) : 1;
  const std::int32_t frequencyHz = choices.frequencyHz.value_or(FrequencyFor(table, pointsX));
  // In float, as the scanner's own check computes it, so that the two agree
  // on a velocity right at the maximum.
  const float velocityMmPerS =
      static_cast<float>(table.lengthXMm) / static_cast<float>(pointsX) * static_cast<float>(frequencyHz);
  if (table.maxVelocityMmPerS > 0.0 && velocityMmPerS > static_cast<float>(table.maxVelocityMmPerS)) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "at %d Hz a line of %d points over %g mm runs at %g mm/s; the X motor of the %s table "
                  "allows at most %g mm/s",
                  frequencyHz, pointsX, table.lengthXMm, static_cast<double>(velocityMmPerS), tableName.c_str(),
                  table.maxVelocityMmPerS);
    return std::string(text);
  }

  const LensRecord lens = MakeDemoLensTable().front();
  job.Name = "Demo part scan";
  job.Description = "The virtual station's demo part, to be scanned on the " + tableName + " table.";
  job.ScanTableKind = table.jobKind;
  job.ScanMode = choices.mode;
  job.DeliveryMode = choices.delivery;
  job.ScanPath = choices.path;
  // A line starts at the end of the region its motor runs away from.
  const double firstXMm = table.xDirection < 0 ? table.lowXMm + table.lengthXMm : table.lowXMm;
  const double firstYMm = table.yDirection < 0 ? table.lowYMm + table.widthYMm : table.lowYMm;
  job.StartX = static_cast<float>(firstXMm - table.zeroXMm);
  job.LengthX = static_cast<float>(table.lengthXMm);
  job.StartY = static_cast<float>(firstYMm - table.zeroYMm);
  job.WidthY = static_cast<float>(table.widthYMm);
  job.SetPointsX(pointsX);
  job.SetPointsY(pointsY);
  job.UpdateStepX();
  job.UpdateStepY();
  job.Frequency = frequencyHz;
  job.Power = GetU16(lens, kLensDefaultPower);
  job.FinePower = GetU16(lens, kLensDefaultFinePower);
  job.DistanceMin = GetF32(lens, kLensRangeLowMm);
  job.DistanceMax = GetF32(lens, kLensRangeHighMm);
  job.Lens = "Default";
  job.NScans = 1;
  job.DataFlags = 0;
  return std::nullopt;
}

}  // namespace station
