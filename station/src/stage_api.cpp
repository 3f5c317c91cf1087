// The C face of the station's stage. Nothing escapes: a refused or failed
// call reads as a carriage standing at 0.
#include "station/stage_api.h"

#include <cmath>

#include "station/station.h"

namespace {

// Maps 0, 1 and 2 to X, Y and Z. Any other number gives nullptr, and so does an exception while
// creating the station, such as the StationError thrown for a bad config.
station::StageAxis* AxisOf(int32_t axis) {
  try {
    station::World& world = station::Station::Instance().World();
    switch (axis) {
      case 0: return &world.X();
      case 1: return &world.Y();
      case 2: return &world.Z();
      default: return nullptr;
    }
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

// Returns 1 when the target lay within the limits and 0 when it was clamped to one. It returns -1
// for a bad axis, a non-finite target, a velocity that is not above 0 (NaN included, through the
// negated test), or an exception.
int32_t StationStageMoveTo(int32_t axis, double targetMm, double velocityMmPerS) {
  station::StageAxis* stage = AxisOf(axis);
  if (stage == nullptr || !std::isfinite(targetMm) || !(velocityMmPerS > 0.0)) return -1;
  try {
    return station::Station::Instance().Locked([&] { return stage->MoveTo(targetMm, velocityMmPerS); }) ? 1 : 0;
  } catch (...) {
    return -1;
  }
}

// Queries read the axis without Locked; only commands that change it go through it.
double StationStagePositionMm(int32_t axis) {
  const station::StageAxis* stage = AxisOf(axis);
  return stage != nullptr ? stage->PositionMm() : 0.0;
}

int32_t StationStageIsMoving(int32_t axis) {
  const station::StageAxis* stage = AxisOf(axis);
  return stage != nullptr && stage->IsMoving() ? 1 : 0;
}

void StationStageStop(int32_t axis) {
  station::StageAxis* stage = AxisOf(axis);
  if (stage != nullptr) station::Station::Instance().Locked([stage] { stage->Stop(); });
}

// -1 at or below the low limit, 1 at or above the high limit, 0 between them.
int32_t StationStageAtLimit(int32_t axis) {
  const station::StageAxis* stage = AxisOf(axis);
  if (stage == nullptr) return 0;
  if (stage->AtLowLimit()) return -1;
  return stage->AtHighLimit() ? 1 : 0;
}

// Out-of-range positions are clamped by the axis without any report back.
void StationStagePlaceMm(int32_t axis, double positionMm) {
  station::StageAxis* stage = AxisOf(axis);
  if (stage != nullptr && std::isfinite(positionMm)) {
    station::Station::Instance().Locked([stage, positionMm] { stage->PlaceAtMm(positionMm); });
  }
}

}  // extern "C"
