#pragma once

#include <optional>
#include <vector>

#include "viewer/area_points.h"
#include "viewer/iso_roughness.h"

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

}  // namespace viewer
