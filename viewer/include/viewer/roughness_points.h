#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/area_points.h"
#include "viewer/iso_roughness.h"
#include "viewer/value_format.h"

namespace viewer {

// The cut-off a roughness object starts with (mm).
inline constexpr double kDefaultRoughnessCutoffMm = 0.8;

// The profile parameters of an object's points: the good ones and the bad
// ones of its range, put back in the order of their profile indexes (an
// index neither list holds, as between joined objects, is a bad point, so
// the filter does not bridge it), spacingMm apart. A range the cut-off
// cannot take (too short, or its points too far apart) gets the unfiltered
// parameters instead, and TRoughness::Note says why; what the unfiltered
// parameters cannot take either is refused.
TRoughnessResult IsoRoughnessOfPoints(const std::vector<TPointEx>& goodPoints, const std::vector<TPointEx>& badPoints,
                                      double spacingMm, std::optional<double> cutoffMm);

// The standard parameters as tables and reports show them beside an
// object's own values: the captions "Ra", "Rq", "Rz", "Rp", "Rv", "Rt",
// "Rsk", "Rku", "Cut-off" and the values, heights in the fine unit (6
// characters, display factor applied), Rsk and Rku plain, the cut-off as
// "0.8 mm" or "none". Without values every field is "-".
std::vector<std::string> IsoRoughnessCaptions();
std::vector<std::string> IsoRoughnessValues(const TRoughnessResult& iso, const DisplayUnits& units);

}  // namespace viewer
