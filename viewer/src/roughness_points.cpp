// The profile parameters of a fitted object's points.
#include "viewer/roughness_points.h"

#include <algorithm>
#include <limits>

#include "jobfile/job.h"

namespace viewer {

// Lays both point sets out densely by Index, from the lowest to the highest Index found among good
// and bad points. Slots that no good point fills, such as a bad point's or a gap's, keep a NaN
// abscissa and a jobfile::kBadZ height. For example, good indices 3 and 5 with bad index 4 give
// three slots, and the middle one stays bad.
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
    // A good point whose Index repeats overwrites the earlier one in the same slot.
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
  // A refused filtered run falls through to an unfiltered retry only when a cut-off was asked for.
  // The retry's Values then carry the filtered refusal text in Note.
  if (result.Values || !cutoffMm) return result;
  // What the unfiltered parameters refuse as well stays refused.
  input.CutoffMm.reset();
  TRoughnessResult unfiltered = IsoRoughness(input);
  if (unfiltered.Values) unfiltered.Values->Note = result.Refusal + " Unfiltered instead.";
  return unfiltered;
}

std::vector<std::string> IsoRoughnessCaptions() {
  return {"Ra", "Rq", "Rz", "Rp", "Rv", "Rt", "Rsk", "Rku", "Cut-off"};
}

std::vector<std::string> IsoRoughnessValues(const TRoughnessResult& iso, const DisplayUnits& units) {
  if (!iso.Values) return std::vector<std::string>(IsoRoughnessCaptions().size(), "-");
  const TRoughness& v = *iso.Values;
  // Lengths come in millimetres and are shown in thousandths of one. The nine entries line up with
  // IsoRoughnessCaptions, with "-" in each slot when there are no values.
  const auto fine = [&](double mm) { return FormatValue(6, mm * 1000.0, units); };
  return {fine(v.Ra), fine(v.Rq),           fine(v.Rz),           fine(v.Rp),
          fine(v.Rv), fine(v.Rt),           FormatPlain(6, v.Rsk), FormatPlain(6, v.Rku),
          RoughnessCutoffText(v.CutoffMm)};
}

}  // namespace viewer
