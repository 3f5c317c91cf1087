#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace viewer {

// The Gaussian mean line of a profile: the heights weighted by
//   s(x) = exp(-pi (x / (alpha lc))^2) / (alpha lc),  alpha = sqrt(ln 2 / pi),
// which passes a sine of wavelength lc (the cut-off) with half its
// amplitude, longer waves nearly whole and shorter ones hardly at all
// (amplitude factor 2^-(lc / wavelength)^2). The roughness is what lies
// above the mean line.
//
// Points are equally spaced by the spacing (mm). The weights reach one
// cut-off either side (what lies further carries less than 1e-7 of the
// weight). Ends: the mean line is given only from half a cut-off after the
// first point to half a cut-off before the last; there the weights that fall
// off the profile (at most 0.4 % of them) are left out and the rest scaled
// to a sum of 1:
//
//   points:     |o o o o o o o o o o o o o o o o o o o o o o o o|
//   mean line:  |<- lc/2 ->|x x x x x x x x x x x x|<- lc/2 ->|
//   weights of the first x:  [........lc........|........lc........]
//                               falls off ^ (scaled away)
//
// Speed: the mean line holds no wave much shorter than a fifth of the
// cut-off, so it is weighted out in full only every lc/16 and read between
// those nodes through the six nearest (Lagrange, error below 1e-4 of the
// wave's own amplitude); with fewer than 32 points per cut-off every point is
// a node.
class TGaussianProfileFilter {
 public:
  // cutoffMm and spacingMm positive and finite, at least 5 points per
  // cut-off (the caller checks: see IsoRoughness's refusals).
  TGaussianProfileFilter(double cutoffMm, double spacingMm);

  // Points dropped at each end of a piece: half a cut-off.
  std::int32_t EndPoints() const { return endPoints_; }
  // Points of one cut-off, the sampling length.
  std::int32_t CutoffPoints() const { return halfWidth_; }
  // Nodes every NodeStep points; 1 weights every point out in full.
  std::int32_t NodeStep() const { return nodeStep_; }
  void SetNodeStep(std::int32_t step);

  // Writes the mean line of `heights` to meanLine[i] for i from EndPoints()
  // to heights.size() - EndPoints() - 1 (nothing else is written); meanLine
  // is at least as long as heights. A piece of 2 EndPoints() points or fewer
  // has no mean line.
  void MeanLine(std::span<const double> heights, std::span<double> meanLine) const;

 private:
  double WeightedAt(std::span<const double> heights, std::int64_t centre) const;

  std::int32_t halfWidth_ = 0;
  std::int32_t endPoints_ = 0;
  std::int32_t nodeStep_ = 1;
  std::vector<double> weights_;       // offsets -halfWidth_ .. halfWidth_, sum 1
  std::vector<double> weightBefore_;  // [j]: the sum of weights_[0 .. j - 1]
};

}  // namespace viewer
