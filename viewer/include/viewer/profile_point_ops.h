#pragma once

#include <cstdint>
#include <optional>

#include "viewer/profile_constructions.h"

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

}  // namespace viewer
