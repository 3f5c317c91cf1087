#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "viewer/area_points.h"
#include "viewer/profile_constructions.h"
#include "viewer/profile_processing.h"

namespace viewer {

// The largest extension of a line's drawing, per cent of its span.
inline constexpr int kMaxLineExtension = 1000;
inline constexpr int kMinLineExtension = 100;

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
std::int16_t ExtensionToReach(double x, double smallest, double largest, std::int16_t current);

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
