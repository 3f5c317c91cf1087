#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "viewer/area_points.h"
#include "viewer/profile_constructions.h"
#include "viewer/profile_objects.h"
#include "viewer/z_holder.h"

namespace viewer {

// --- area between two lines and the profile ------------------------------------

enum class AreaCode : std::uint8_t {
  Done = 0,
  TriangleBuild = 1,  // a line does not meet the profile on one side of the crossing
  BadPoints = 2,      // a bad height between the two meetings
  Parallel = 3,       // the lines do not cross
};

// A corner of the area: the lines' crossing (P0), where the profile meets a
// line on the left (P1) and on the right (P2). Index: the profile point the
// corner belongs to (for P1 and P2 the segment's first point).
struct TAreaCorner {
  double Abscissa = 0;  // mm
  double Z = 0;         // mm
  std::int32_t Index = 0;
};

struct TAreaBetween {
  AreaCode Code = AreaCode::Done;
  double AreaMm2 = 0;
  TAreaCorner P0, P1, P2;
};

// The area bounded by the two lines and the profile between the points where
// it meets them. From the profile point nearest the crossing, the segments
// to the left are searched for the first that line A (or, failing that,
// line B) meets, ends included, and likewise to the right; segments with a
// bad end are passed over. The area is the polygon crossing -> P1 -> the
// profile points between -> P2, so the end segments count only up to where
// the lines meet them.
TAreaBetween AreaBetweenLines(const TLineShape& a, const TLineShape& b, std::span<const float> abscissae,
                              std::span<const float> heights, int direction);

// The same for two line objects on a profile. With `shownPoints`, a result
// that is Done also adds the points "P0", "P1" and "P2" at the crossing and
// the two meetings (the coordinate across the profile the holder's first;
// no more once the list is full).
TAreaBetween AreaBetweenLines(const TProfileLineObject& a, const TProfileLineObject& b, const TZHolder& holder,
                              int direction, TPointExList* shownPoints);

// "Triangle build", "Profile contains bad points", or the parallel lines'
// refusal; empty for Done.
std::string AreaCodeText(AreaCode code);
// What the operator reads: "Area calculation error occurred. (Triangle
// build)" and so on; the parallel lines' refusal as it is.
std::string AreaErrorMessage(AreaCode code);

// --- form deviations of a curve --------------------------------------------------

// Signed distances of the curve's points from the line, across it: Up the
// largest (at least 0), Down the magnitude of the most negative (0 when
// none is), Total their sum. Refused for a curve without points.
struct TLinearity {
  double Up = 0, Down = 0, Total = 0;  // mm
  std::string Refusal;
};
TLinearity LinearityOf(std::span<const TPointEx> curve, const TLineShape& line);
TLinearity Linearity(const TProfileObject& curve, const TProfileLineObject& line);

// Distances of the curve's points from the circle's centre minus its
// radius: Out the largest (at least 0), In the magnitude of the most
// negative. Refused for a curve without points or a circle without radius.
struct TCircularity {
  double In = 0, Out = 0, Total = 0;  // mm
  std::string Refusal;
};
TCircularity CircularityOf(std::span<const TPointEx> curve, const TCircleShape& circle);
TCircularity Circularity(const TProfileObject& curve, const TProfileCircleObject& circle);

// --- circle centres ---------------------------------------------------------------

// A sphere's centre from circles fitted across it: circles on profiles along
// X give the centre's X (the mean of their centres), circles along Y its Y.
// Circles on free profiles do not count.
struct TCircleCentre {
  int Direction = 0;
  double CentreX = 0;  // mm, along the circle's profile
};

enum class CentresCode : std::uint8_t {
  Enough = 0,
  Few = 1,   // one direction has a single circle: the centre is poorly known
  None = 2,  // one direction has no circle
};

struct TCircleCentres {
  double X = 0, Y = 0;  // mm
  CentresCode Code = CentresCode::None;
};
TCircleCentres CircleCentresOf(std::span<const TCircleCentre> circles);

// --- the processing list -----------------------------------------------------------

// Copies of objects chosen for processing. A copy is independent of the
// object it was made from: it stays when that object is deleted or the
// profile changes, until the list is cleared (the tool box's "Clear", a new
// job).
class TProcessing {
 public:
  const TProfileObjectList& Objects() const { return objects_; }
  // A copy of `object` joins the list under an Id of the list's own.
  // Refused when the list is full.
  TObjectResult Add(const TProfileObject& object);
  void ClearObjects();
  // The sphere centre's parts from the circles in the list.
  TCircleCentres CircleCentres() const;

 private:
  TProfileObjectList objects_;
};

}  // namespace viewer
