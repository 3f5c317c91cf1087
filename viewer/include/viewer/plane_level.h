#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace viewer {

class TZHolder;

// A plane over the map, z = A + Bx * x + By * y. x and y are the holder's
// own coordinates in mm: the X of the column and the Y of the line, as its X
// and Y arrays hold them (so the slopes are mm per mm whatever the grid);
// z is in mm.
struct TPlane {
  double A = 0;
  double Bx = 0;
  double By = 0;
  double At(double x, double y) const { return A + Bx * x + By * y; }
};

// What the good points of a map can determine.
enum class TPlaneShape {
  None,   // no good point: nothing to level
  Point,  // one good point: the level plane through its height
  Line,   // every good point on one straight line (a map of one line or one
          // column, or only a diagonal left good): the best line along it,
          // level across it
  Plane,  // the least-squares plane
};

struct TPlaneFit {
  TPlane Plane;
  std::int64_t GoodPoints = 0;
  TPlaneShape Shape = TPlaneShape::None;
};

// The least-squares plane through the good heights (bad points, and any
// height that is not a finite number, are left out). The sums are taken
// about the map's middle and added up in double, so that coordinates and
// heights far from zero cost no precision. A holder built since its heights
// last changed has them from its statistics pass (TZHolder::PlaneMoments),
// and the fit reads no height; otherwise it reads them once.
TPlaneFit FitPlane(const TZHolder& holder);

// The pass alone: subtracts the plane from every good height, in place; bad
// points stay bad. Takes no undo copy and does not rebuild: for callers that
// do both themselves, as the viewer does around a filter. Returns the
// residual RMS: the root mean square of the levelled good heights, which is
// their distance from the plane (mm), summed from the heights themselves so
// that it keeps its digits on a steep map.
double SubtractPlaneHeights(TZHolder& holder, const TPlane& plane);

// The whole step: the holder's undo copy first, the pass, then a rebuild.
// Returns the residual RMS as above.
double SubtractPlane(TZHolder& holder, const TPlane& plane);

struct TLevelResult {
  TPlaneFit Fit;
  double ResidualRmsMm = 0;
};

// Fits and subtracts in one call; a map without a good point is left alone
// (no undo copy either).
TLevelResult LevelByFit(TZHolder& holder);

// --- a plane through three chosen points ------------------------------------

struct TMapPoint {
  double X = 0;  // mm
  double Y = 0;  // mm
};

// The grid point a chosen point was taken to, with its height.
struct TGridPoint {
  std::int32_t Column = 0;
  std::int32_t Line = 0;
  double X = 0;
  double Y = 0;
  double Z = 0;
};

// Why three chosen points give no plane.
struct TPointRefusal {
  enum class Reason {
    EmptyMap,   // the map has no points
    OutsideX,   // the point's X lies beyond the map's edge columns
    OutsideY,   // the same in Y
    BadHeight,  // the nearest grid point holds no good height
    OneLine,    // the three grid points lie on one straight line (or two coincide)
  };
  Reason Why = Reason::EmptyMap;
  int Point = -1;          // 0..2, the point refused; -1 for the three together
  double Value = 0;        // the refused coordinate, mm (OutsideX, OutsideY)
  double LowMm = 0;        // the map's range in that coordinate, mm
  double HighMm = 0;
  std::int32_t Column = 0;  // the grid point of a bad height
  std::int32_t Line = 0;
};

struct TThreePointPlane {
  std::optional<TPlane> Plane;  // empty when refused
  std::array<TGridPoint, 3> Points{};
  std::optional<TPointRefusal> Refusal;
};

// The plane through the grid points nearest to three points given in mm.
// A point counts as on the map up to half a step beyond the edge points (the
// edge point's own cell); one further out, one on a bad point, or three on
// one line are refused.
TThreePointPlane FitPlaneThroughPoints(const TZHolder& holder, const std::array<TMapPoint, 3>& points);

// The refusal in the operator's words, lengths shown as mm * unitFactor
// followed by the unit's name: "Point 2: X 45 mm lies outside the map
// (X from 0 to 40 mm)."
std::string DescribeRefusal(const TPointRefusal& refusal, double unitFactor = 1.0, std::string_view unit = "mm");

}  // namespace viewer
