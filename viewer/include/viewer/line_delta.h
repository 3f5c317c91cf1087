#pragma once

#include <string>

#include "viewer/profile_objects.h"

namespace viewer {

// The "Line(s) Delta" grid: how two line objects differ in direction. Cell
// (column j, row r) holds line j minus line r. Roughness objects are not
// lines here: the grid lists line objects only.
enum class LineDeltaKind { Angle = 0, Slope = 1 };

// Angles are degrees in [0, 180); their difference is the angle between the
// two lines, in (-90, 90], so a level line stored as 179.999° differs from a
// 3° line by about 3°, not by -177°. Slopes differ plainly.
double LineDelta(double toAngleDeg, double toSlope, double fromAngleDeg, double fromSlope, LineDeltaKind kind);
double LineDelta(const TProfileLineObject& to, const TProfileLineObject& from, LineDeltaKind kind);

// An angle difference in the general format of 6 characters, 7 when its
// magnitude is above 100 (so that 123.45 keeps a decimal); a slope
// difference in 6.
std::string LineDeltaText(double delta, LineDeltaKind kind, bool sexagesimal);

// Degrees, minutes and seconds, each truncated: 10.5125 gives 10°30'45".
// The sign leads the text even when the whole degrees are 0 (-0.5 gives
// -0°30'0"), so a small negative difference does not read as positive.
std::string SexagesimalText(double degrees);

// The grid's top-left cell: the degree sign for angles, nothing for slopes.
std::string LineDeltaCorner(LineDeltaKind kind);

}  // namespace viewer
