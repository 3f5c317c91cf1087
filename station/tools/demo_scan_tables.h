// Where each scan table of the shipped configuration pairs
// (station/configs/NAME.ini with scanner/motion/configs/NAME.ini) scans the
// station's demo part, and the unmeasured scan job that does it.
//
// A table's own coordinates start at the zero its homing leaves on the
// world's axes, and its motors run a line towards their own direction, so
// the same region of the part is a different StartX/StartY on every table.
// The region, in world millimetres, is chosen to fit the table's travel and
// to cross the part's features at a speed the table's X motor allows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "jobfile/job.h"

namespace station {

struct DemoScanTable {
  std::string_view name;
  std::uint8_t jobKind;  // the ScanTableKind the table's scanner loads
  bool xDriven;
  bool yDriven;
  int xDirection;        // +1: a line runs towards higher X, -1 towards lower
  int yDirection;        // the same for the step from line to line
  double zeroXMm;        // world position of the table's zero once homed
  double zeroYMm;
  // The region on the part, world mm: X lowXMm .. lowXMm + lengthXMm,
  // Y lowYMm .. lowYMm + widthYMm (width 0 for one line).
  double lowXMm;
  double lengthXMm;
  double lowYMm;
  double widthYMm;
  std::int32_t pointsX;
  std::int32_t pointsY;
  double lineVelocityMmPerS;  // the scan's speed along a line
  double maxVelocityMmPerS;   // the X motor's maximum; 0 without a drive
};

// Every table family and kind that has a configuration pair.
std::span<const DemoScanTable> DemoScanTables();
const DemoScanTable* FindDemoScanTable(std::string_view name);
// "1000, 2000-standard, …" for a refusal's message.
std::string DemoScanTableNames();
// The table of the main job.
inline constexpr std::string_view kDefaultDemoScanTable = "3000-thk";

struct DemoScanChoices {
  std::uint8_t mode = jobfile::kScanModeTime;
  std::uint8_t delivery = jobfile::kDeliveryBuffer;
  std::uint8_t path = jobfile::kScanPathSaw;
  std::optional<std::int32_t> frequencyHz;  // else the table's line velocity
  std::optional<std::int32_t> pointsX;      // else the table's
  std::optional<std::int32_t> pointsY;      // else the table's; always 1 without a Y drive
};

// The scan's definition (no data) on that table, or a message saying why the
// choices do not fit it (a frequency that would move X faster than the
// motor allows).
std::optional<std::string> FillDemoScanJob(jobfile::TJob& job, const DemoScanTable& table,
                                           const DemoScanChoices& choices);

}  // namespace station
