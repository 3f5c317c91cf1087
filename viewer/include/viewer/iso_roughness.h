#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// The cut-offs offered for the roughness (mm).
inline constexpr std::array<double, 5> kRoughnessCutoffsMm = {0.08, 0.25, 0.8, 2.5, 8.0};
// Unfiltered roughness needs this many good points, five sampling lengths
// of two.
inline constexpr std::int32_t kUnfilteredRoughnessMinPoints = 10;

struct TRoughnessInput {
  // Point i: abscissa (mm) and height (mm). A height that is jobfile::kBadZ
  // (or below -9999999999.9999) or not a finite number is a bad point.
  std::span<const float> Abscissae;
  std::span<const float> Heights;
  // The distance between neighbouring points (mm), the profile's step.
  double SpacingMm = 0;
  // The Gaussian filter's cut-off (mm); none: unfiltered.
  std::optional<double> CutoffMm;
  // Keep the roughness profile itself (RoughnessAbscissae/Heights).
  bool KeepProfile = false;
};

// The profile parameters (heights in mm; Rsk and Rku have no unit), all
// taken from the roughness profile r, which lies about the mean line:
//
//   Ra  = mean |r|          Rsk = mean r^3 / Rq^3
//   Rq  = sqrt(mean r^2)    Rku = mean r^4 / Rq^4    (0 and 0 when Rq is 0)
//   Rp  = mean over the sampling lengths of the highest r in each
//   Rv  = mean over the sampling lengths of the depth (-r) of the lowest
//   Rz  = mean over the sampling lengths of highest + depth of lowest = Rp + Rv
//   Rt  = highest r - lowest r over the whole evaluation length
//
// Filtered: the mean line is the Gaussian one (TGaussianProfileFilter),
// straight up to the ends on a tilted profile. Bad points split the profile into pieces, each filtered on its
// own; half a cut-off is dropped at each end of a piece, and what remains is
// that piece's evaluation length, cut from its start into sampling lengths
// of one cut-off (a remainder shorter than that counts for every parameter
// but Rp, Rv and Rz). A piece too short for one sampling length is left out
// (PiecesLeftOut); the profile is refused when no piece is long enough.
//
// Unfiltered: the mean line is the least-squares line through every good
// point (on their abscissae; bad points simply drop out), the evaluation
// length all good points, cut into five sampling lengths of equal numbers of
// good points (the first of the five holds floor(n / 5) points, and so on).
struct TRoughness {
  double Ra = 0, Rq = 0, Rz = 0, Rp = 0, Rv = 0, Rt = 0, Rsk = 0, Rku = 0;
  std::optional<double> CutoffMm;  // none: unfiltered
  std::int32_t Points = 0;         // points of the evaluation length
  std::int32_t SamplingLengths = 0;
  std::int32_t PiecesLeftOut = 0;  // filtered: pieces too short for the cut-off
  // Why these parameters are not the ones asked for (IsoRoughnessOfPoints);
  // empty when they are.
  std::string Note;
  // With KeepProfile: the roughness profile, point by point, in profile order.
  std::vector<double> RoughnessAbscissae, RoughnessHeights;
};

struct TRoughnessResult {
  std::optional<TRoughness> Values;
  std::string Refusal;  // why there are no values
};

// The roughness parameters of a profile, or a refusal in the viewer's own
// words: sizes that differ, a spacing that is not a positive number, a
// cut-off that is not, points too far apart for the cut-off (fewer than five
// per cut-off), unfiltered a good point without a finite abscissa (the
// filter reads none: its points lie a spacing apart) or too few good points,
// filtered no piece long enough for the cut-off.
TRoughnessResult IsoRoughness(const TRoughnessInput& input);

// A cut-off as the user writes it: "none" (unfiltered) or one of
// kRoughnessCutoffsMm in mm ("0.8"). False for anything else.
bool ParseRoughnessCutoff(std::string_view text, std::optional<double>& cutoffMm);
// "0.8 mm", or "none".
std::string RoughnessCutoffText(const std::optional<double>& cutoffMm);

}  // namespace viewer
