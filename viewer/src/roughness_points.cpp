// The profile parameters of a fitted object's points.
#include "viewer/roughness_points.h"

#include <algorithm>
#include <limits>

#include "jobfile/job.h"

namespace viewer {

TRoughnessResult IsoRoughnessOfPoints(const std::vector<TPointEx>& goodPoints, const std::vector<TPointEx>& badPoints,
                                      double spacingMm, std::optional<double> cutoffMm) {
  if (goodPoints.empty()) return {std::nullopt, "The roughness has no good point to work on."};
  std::int64_t first = std::numeric_limits<std::int64_t>::max(), last = std::numeric_limits<std::int64_t>::min();
  for (const auto* points : {&goodPoints, &badPoints}) {
    for (const TPointEx& p : *points) {
      first = std::min<std::int64_t>(first, p.Index);
      last = std::max<std::int64_t>(last, p.Index);
    }
  }
  const auto size = static_cast<std::size_t>(last - first + 1);
  std::vector<float> abscissae(size, std::numeric_limits<float>::quiet_NaN());
  std::vector<float> heights(size, jobfile::kBadZ);
  for (const TPointEx& p : goodPoints) {
    const auto at = static_cast<std::size_t>(p.Index - first);
    abscissae[at] = p.Abscissa;
    heights[at] = p.Z;
  }

  TRoughnessInput input;
  input.Abscissae = abscissae;
  input.Heights = heights;
  input.SpacingMm = spacingMm;
  input.CutoffMm = cutoffMm;
  TRoughnessResult result = IsoRoughness(input);
  if (result.Values || !cutoffMm) return result;
  // What the unfiltered parameters refuse as well stays refused.
  input.CutoffMm.reset();
  TRoughnessResult unfiltered = IsoRoughness(input);
  if (unfiltered.Values) unfiltered.Values->Note = result.Refusal + " Unfiltered instead.";
  return unfiltered;
}

}  // namespace viewer
