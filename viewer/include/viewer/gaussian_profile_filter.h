#pragma once

#include <algorithm>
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
// first point to half a cut-off before the last. There, where up to 0.4 % of
// the weights would fall off the profile, the mean line is the value at the
// point of the straight line fitted to the heights that remain, weighted
// the same way, so that a tilted profile keeps a straight mean line up to
// its ends (inside, this is the weighted mean itself):
//
//   points:             |o o o o o o o o o o o o o o o o o o o o o o|
//   mean line:          |<- lc/2 ->|x x x x x x x x x x|<- lc/2 ->|
//   weights of the      :          |
//   first x:   [. . . . : . . . . .x. . . . . . . . . .]
//               off the   on the profile: the weighted line through
//               profile   these heights gives the mean line at x
//
// Speed: the mean line holds no wave much shorter than a fifth of the
// cut-off, so it is weighted out in full only every lc/12 and read between
// those nodes through the eight nearest (Lagrange, error near 1e-4 of the
// wave's own amplitude at most); with fewer than 24 points per cut-off every
// point is a node.
class TGaussianProfileFilter {
 public:
  static constexpr std::int32_t kStencil = 8;
  static constexpr std::int32_t kStencilBefore = 3;

  // cutoffMm and spacingMm positive and finite, 4.5 to 1e8 points per
  // cut-off, else std::invalid_argument (IsoRoughness refuses such input
  // before it gets here).
  TGaussianProfileFilter(double cutoffMm, double spacingMm);

  // Points dropped at each end of a piece: half a cut-off.
  std::int32_t EndPoints() const { return endPoints_; }
  // Points of one cut-off, the sampling length.
  std::int32_t CutoffPoints() const { return halfWidth_; }
  // Nodes every NodeStep points; 1 weights every point out in full.
  std::int32_t NodeStep() const { return nodeStep_; }
  // Clamped to 1 .. the default step.
  void SetNodeStep(std::int32_t step);

  // The mean line of one piece, read a run of points at a time: Weigh
  // fills it, Fill(first, count, out) writes it at points first .. first +
  // count - 1 of the piece to out[0 ..], for points from EndPoints() to size
  // - EndPoints() - 1. A piece of 2 EndPoints() points or fewer has no mean
  // line. Valid while its filter lives and keeps its node step.
  class TMeanLine {
   public:
    void Fill(std::int64_t first, std::int64_t count, double* out) const {
      const std::int64_t end = first + count;
      for (std::int64_t i = first; i < end;) {
        // Between two nodes the same eight nodes serve every point: their
        // weighted sums run along the points, which vectorises.
        const std::int64_t node = i / step_;
        const std::int64_t offset = i - node * step_;
        const std::int64_t run = std::min(step_ - offset, end - i);
        const double* v = values_.data() + (node - kStencilBefore - firstNode_);
        const double* column = columns_->data() + offset;
        for (std::int64_t r = 0; r < run; ++r) out[r] = 0;
        for (int m = 0; m < kStencil; ++m, column += step_) {
          const double value = v[m];
          for (std::int64_t r = 0; r < run; ++r) out[r] += column[r] * value;
        }
        out += run;
        i += run;
      }
    }

   private:
    friend class TGaussianProfileFilter;
    std::vector<double> values_;  // the nodes firstNode_, firstNode_ + 1, ...
    std::int64_t firstNode_ = 0;
    std::int64_t step_ = 1;
    const std::vector<double>* columns_ = nullptr;
  };
  void Weigh(std::span<const float> heights, TMeanLine& meanLine) const;
  void Weigh(std::span<const double> heights, TMeanLine& meanLine) const;

  // The whole mean line at once, into meanLine[EndPoints() .. size -
  // EndPoints() - 1] (nothing else is written); meanLine at least as long
  // as heights.
  void MeanLine(std::span<const double> heights, std::span<double> meanLine) const;

 private:
  template <class Height>
  void WeighNodes(std::span<const Height> heights, TMeanLine& meanLine) const;
  template <class Height>
  double WeightedAt(std::span<const Height> heights, std::int64_t centre) const;
  void BuildTable();

  std::int32_t halfWidth_ = 0;
  std::int32_t endPoints_ = 0;
  std::int32_t nodeStep_ = 1;
  std::int32_t defaultNodeStep_ = 1;
  // Offsets -halfWidth_ .. halfWidth_, the weights summing to 1, and the
  // sums of w, w k and w k^2 over the offsets below each (index + halfWidth_).
  std::vector<double> weights_;
  std::vector<double> before0_, before1_, before2_;
  // Lagrange weights of the stencil: for node m of it, the weights of the
  // points 0 .. step - 1 after the node before them, at m * step.
  std::vector<double> columns_;
};

}  // namespace viewer
