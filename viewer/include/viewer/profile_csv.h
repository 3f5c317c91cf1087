#pragma once

#include <string>

#include "viewer/profile.h"
#include "viewer/value_format.h"

namespace viewer {

// The profile as comma-separated text for spreadsheets and scripts: a
// header line naming each column with its unit, then one line per point.
// Along X or Y: X, Y, Z; free: L (the distance from the first point), Z;
// then SNR (%) and Total when the profile has them. Lengths and heights in
// the display unit, with the digits a stored value holds; a bad height is
// an empty field. Lines end in "\n".
std::string ProfileCsv(const TProfile& profile, const DisplayUnits& units);

}  // namespace viewer
