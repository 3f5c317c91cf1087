#pragma once

#include <QObject>
#include <random>

#include "viewer/area_points.h"
#include "viewer/profile_point_ops.h"
#include "viewer_ui/view_geometry.h"

namespace viewer {
class TZHolder;
}

namespace viewer_ui {

// The area analysis's points and the holder's levels, changed only through
// here so that the top view, the tool forms and the map's colours hear of
// every change. The levels live in the holder, which paints them.
class TAreaMarks : public QObject {
  Q_OBJECT

 public:
  explicit TAreaMarks(QObject* parent = nullptr);

  void SetHolder(viewer::TZHolder* holder) { holder_ = holder; }
  const viewer::TPointExList& Points() const { return points_; }
  int LevelCount() const;

  // Each returns false, changing nothing, where the model refuses (a full
  // list, a cell outside the map, an index outside the list).
  bool AddPointAt(GridCell cell);
  // The sphere centre of the processing circles, at its cell of the map.
  viewer::TSphereCentre AddSphereCentre(const viewer::TCircleCentres& centres, bool continueConfirmed);
  bool DeletePoint(int index);
  void ClearPoints();
  bool AddLevelAt(GridCell cell);
  bool DeleteLevel(int index);
  void ClearLevels();

  // Level colours from a known seed, for pictures that must not change.
  void SeedColors(unsigned seed) { random_.seed(seed); }

 signals:
  void PointsChanged();
  // The holder must be recoloured: its levels differ.
  void LevelsChanged();

 private:
  viewer::TZHolder* holder_ = nullptr;
  viewer::TPointExList points_;
  std::mt19937 random_;
};

}  // namespace viewer_ui
