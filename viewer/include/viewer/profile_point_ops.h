#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "viewer/area_points.h"
#include "viewer/profile_constructions.h"
#include "viewer/profile_objects.h"
#include "viewer/profile_processing.h"

namespace viewer {

// Where the perpendicular from (abscissa, z) meets the line. A level line
// gives the point's own abscissa.
double PerpendicularFootAbscissa(const TLineShape& line, double abscissa, double z);

// Where the ray from the circle's centre through (abscissa, z) meets the
// circle, as an abscissa; straight above or below the centre gives the
// centre's. None for a point on the centre (no direction) or a circle
// without radius.
std::optional<double> RadialAbscissa(const TCircleShape& circle, double abscissa, double z);

// The extension that makes a line drawn over [smallest, largest] reach the
// abscissa x with a margin: the distance to the nearer end over the span,
// times 250, plus 100, rounded up and held to 100 ... 1000. A line without
// span keeps `current`.
std::int32_t ExtensionToReach(double x, double smallest, double largest, std::int32_t current);

// --- profile points built on objects ---------------------------------------------------

// Every operation adds at most one point to the panel's list, named by its
// place ("a", "b", ...). A full list (16 points) discards the point without
// a refusal: Made is false and Refusal empty. Points "made on" an object
// carry its Id and go when it is deleted.
struct TPointResult {
  std::optional<std::int32_t> PointId;  // the Id of the point made
  std::string Refusal;                  // why none was made, in the operator's words
  bool Made() const { return PointId.has_value(); }
};

enum class ExtremeMethod : std::uint8_t { Lowest = 0, Highest = 1 };

// The profile sample holding the lowest (highest) height of the object's fit
// points (the first of equal ones), or of the whole profile without an
// object; with SNR and total 0.
TPointResult AddExtremePoint(const TPanelProfile& profile, ExtremeMethod method, const TProfileObject* object);

// The foot of the perpendicular from `point` on the line, made on the line;
// the point's coordinate across the profile is kept. A level line puts the
// foot straight below or above the point.
TPointResult AddPerpendicularFoot(const TPanelProfile& profile, const TProfileLineObject& line, const TPointEx& point);

enum class LinePointMethod : std::uint8_t { Begin = 0, Middle = 1, End = 2 };

// The line's fit point 0, count / 2 or count - 1, lifted onto the line, made
// on it.
TPointResult AddLinePoint(const TPanelProfile& profile, LinePointMethod method, const TProfileLineObject& line);

// The crossing of two lines, on line A and made on it; across the profile
// the holder's first coordinate. A line whose flag is set takes the
// extension that makes its drawing reach the crossing (at most 1000 %).
// Refused for parallel lines.
TPointResult AddIntersection(const TPanelProfile& profile, bool extendB, bool extendA, TProfileLineObject& b,
                             TProfileLineObject& a);

// The sample at `index` lifted onto the object (its height there), made on
// it, SNR and total 0. Refused for an index beyond the profile and where
// the object has no height (beside a circle).
TPointResult AddPointOnObject(const TPanelProfile& profile, const TProfileObject& object, std::int32_t index);

// Where the ray from the circle's centre through `point` meets the circle,
// at the height of the circle's drawn half there, made on the circle; the
// point's coordinate across the profile is kept. Straight above or below
// the centre gives the centre's abscissa. Refused for a point on the centre.
TPointResult AddRadialPoint(const TPanelProfile& profile, const TProfileCircleObject& circle, const TPointEx& point);

// --- sphere centre --------------------------------------------------------------

inline constexpr const char* kNotEnoughCirclesText = "There is not enough statistic data to complete this operation.";
inline constexpr const char* kFewCirclesText =
    "There is not enough statistic data for accurate calculation of sphere center.\n"
    "Please add additional circle objects to Processing.\n"
    "Do you want to continue?";

enum class SphereCentreOutcome : std::uint8_t {
  Added,
  NotEnoughCircles,  // an information box with the message; nothing more
  AskToContinue,     // a Yes/No warning with the message; Yes asks again, confirmed
  OutsideMap,        // the centre lies beyond the map's cells
  ListFull,          // 16 area points already: discarded without a message
};

struct TSphereCentre {
  SphereCentreOutcome Outcome = SphereCentreOutcome::NotEnoughCircles;
  std::string Message;
};

// The area point at the sphere's centre: the cell at round(X / StepX),
// round(Y / StepY) of the main holder gives the height, SNR and total; the
// point keeps the centre's X and Y. With few circles the operator is asked
// first: the call returns AskToContinue until `continueConfirmed`.
TSphereCentre AddSphereCentre(TPointExList& areaPoints, const TZHolder& mainHolder, const TCircleCentres& centres,
                              bool continueConfirmed);

}  // namespace viewer
