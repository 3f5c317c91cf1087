/*
 * Keeps the marks placed on an area map: a point list held here, and height levels stored in the
 * held map itself. Each change goes through the shared viewer functions and emits PointsChanged or
 * LevelsChanged only when something actually changed, so views can redraw from those signals
 * alone. Without a holder the map-based actions fail, though points can still be deleted or
 * cleared.
 */
#include "viewer_ui/area_marks.h"

#include <chrono>

#include "viewer/area_levels.h"
#include "viewer/z_holder.h"

namespace viewer_ui {

// Every run paints new levels in other colours, as the operator expects.
TAreaMarks::TAreaMarks(QObject* parent)
    : QObject(parent),
      random_(static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count())) {}

int TAreaMarks::LevelCount() const {
  return holder_ == nullptr ? 0 : static_cast<int>(holder_->Levels.Items.size());
}

bool TAreaMarks::AddPointAt(GridCell cell) {
  if (holder_ == nullptr || !viewer::AddPointAtCell(points_, *holder_, cell.Line, cell.Column)) return false;
  emit PointsChanged();
  return true;
}

viewer::TSphereCentre TAreaMarks::AddSphereCentre(const viewer::TCircleCentres& centres, bool continueConfirmed) {
  // Without a map the outcome is OutsideMap with its own message, and the viewer code is not
  // called.
  if (holder_ == nullptr) return {viewer::SphereCentreOutcome::OutsideMap, "There is no map to place the sphere centre on."};
  viewer::TSphereCentre result = viewer::AddSphereCentre(points_, *holder_, centres, continueConfirmed);
  if (result.Outcome == viewer::SphereCentreOutcome::Added) emit PointsChanged();
  return result;
}

bool TAreaMarks::DeletePoint(int index) {
  if (index < 0 || !points_.Delete(static_cast<std::size_t>(index))) return false;
  emit PointsChanged();
  return true;
}

void TAreaMarks::ClearPoints() {
  // An already empty list emits nothing.
  if (points_.Count() == 0) return;
  points_.Clear();
  emit PointsChanged();
}

bool TAreaMarks::AddLevelAt(GridCell cell) {
  if (holder_ == nullptr || !viewer::AddLevelAtCell(*holder_, cell.Line, cell.Column, random_)) return false;
  emit LevelsChanged();
  return true;
}

bool TAreaMarks::DeleteLevel(int index) {
  if (holder_ == nullptr || index < 0 || !viewer::DeleteLevel(*holder_, static_cast<std::size_t>(index))) return false;
  emit LevelsChanged();
  return true;
}

void TAreaMarks::ClearLevels() {
  // LevelCount is 0 without a holder, so the dereference below always has a map.
  if (LevelCount() == 0) return;
  viewer::ClearLevels(*holder_);
  emit LevelsChanged();
}

}  // namespace viewer_ui
