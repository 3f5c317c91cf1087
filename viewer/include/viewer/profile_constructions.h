#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/area_points.h"
#include "viewer/profile_objects.h"
#include "viewer/profile_panel.h"
#include "viewer/z_holder.h"

namespace viewer {

// The shapes the constructions work on, in the profile's plane: abscissa
// along the profile and height, both mm.
struct TLineShape {
  double Slope = 0;
  double Offset = 0;    // height at abscissa 0
  double AngleDeg = 0;  // atan(Slope) in degrees, in [0, 180)
  double ValueAt(double x) const { return Slope * x + Offset; }
};

// The upper half (Side -1) or the lower half (Side +1) of a circle.
struct TCircleShape {
  double CentreX = 0;
  double CentreZ = 0;
  double Radius = 0;
  int Side = 1;
};

TLineShape ShapeOf(const TProfileLineObject& line);
// The radius the circle was fitted with (not the corrected one): the arc
// drawn and every value taken from the circle use it.
TCircleShape ShapeOf(const TProfileCircleObject& circle);

inline constexpr const char* kParallelLinesText = "The lines are parallel: they do not cross.";

// Where two lines cross; none for parallel lines (equal slopes, or a
// crossing too far away to be a number).
std::optional<double> CrossingAbscissa(const TLineShape& a, const TLineShape& b);

// "Convex" rounds a ridge: the circle lies below the crossing and its upper
// half is drawn. "Cocave" (the operator's word) rounds a groove: above, lower
// half.
enum class EffectiveRadiusType : std::uint8_t { Convex = 0, Concave = 1 };

// The circle tangent to both lines that cuts off `areaMm2` in their corner:
// the corner's half angle c is half the difference of the lines' angles, the
// cut-off area of a circle of radius r there is r^2 (cot c - (pi/2 - c)).
// Refused (with the reason) for parallel lines, for an area that is not
// positive, and for lines that meet in a straight angle (no corner to fit).
struct TEffectiveRadius {
  std::optional<TCircleShape> Circle;
  std::string Refusal;
};
TEffectiveRadius EffectiveRadiusGeometry(EffectiveRadiusType type, double areaMm2, const TLineShape& b,
                                         const TLineShape& a);

// --- objects made by construction ---------------------------------------------------

// The profile a construction works on (the panel's current series) and the
// panel whose objects and points it adds to.
struct TPanelProfile {
  TProfileMarks& Marks;
  const TZHolder& Holder;
  int Direction = kAlongX;
  ProfileSeries Series = ProfileSeries::Source;
};

// A line through two profile points, named by its place, then resampled:
// one point per profile step between them. Refused for two points at one
// abscissa and for a full object list.
TObjectResult LineThroughPoints(const TPanelProfile& profile, const TPointEx& b, const TPointEx& a);

// One object of `kind` (line, circle, roughness or curve) over the points of
// `objects`, each profile index taken once, in the objects' order; with the
// direction and series of the first. Lines and circles are resampled; a
// roughness object and a curve keep the measured points. With
// `deleteJoined` the given objects (and the points made on them) go; single
// letter names then follow the places again. Refused without objects, for
// the base kind, and when the joined points cannot carry the shape (the
// given objects then stay).
TObjectResult JoinCurves(const TPanelProfile& profile, bool deleteJoined, ObjectKind kind,
                         const std::vector<const TProfileObject*>& objects);

// The circle "eR" of EffectiveRadiusGeometry, with the profile's direction,
// its centre as a point, S 0, and as fit points the profile's samples whose
// abscissae lie strictly inside its span, each at the arc's height. Refused
// as EffectiveRadiusGeometry refuses, and for a full object list.
TObjectResult EffectiveRadiusCircle(const TPanelProfile& profile, EffectiveRadiusType type, double areaMm2,
                                    const TProfileLineObject& b, const TProfileLineObject& a);

}  // namespace viewer
