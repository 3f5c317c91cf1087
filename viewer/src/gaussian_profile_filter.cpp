// The Gaussian mean line of a profile, weighted out at nodes and read
// between them.
#include "viewer/gaussian_profile_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <array>
#include <stdexcept>

#include "cpu_features.h"
#include "gaussian_weights.h"

namespace viewer {

namespace {

// The default node step is halfWidth_ / 12, so about twelve nodes fall in each cut-off; for
// example, a halfWidth_ of 100 gives a step of 8.
constexpr std::int32_t kNodesPerCutoff = 12;

// Lagrange weights of the nodes at offsets -kStencilBefore .. for a point t
// (0 <= t < 1) of the way from node 0 to node 1.
std::array<double, TGaussianProfileFilter::kStencil> LagrangeWeights(double t) {
  constexpr int stencil = TGaussianProfileFilter::kStencil;
  constexpr int before = TGaussianProfileFilter::kStencilBefore;
  std::array<double, stencil> w{};
  // Each w[m] is the product of (t - x_l) / (x_m - x_l) over the other nodes, with x_m = m -
  // before; at t = 0 the weight of node 0 is 1 and every other weight is 0.
  for (int m = 0; m < stencil; ++m) {
    double value = 1;
    for (int l = 0; l < stencil; ++l) {
      if (l != m) value *= (t - (l - before)) / static_cast<double>(m - l);
    }
    w[static_cast<std::size_t>(m)] = value;
  }
  return w;
}

}  // namespace

namespace detail {

double FoldedSum(const double* w, const float* z, std::int64_t halfWidth) { return FoldedSumBody(w, z, halfWidth); }
double FoldedSum(const double* w, const double* z, std::int64_t halfWidth) { return FoldedSumBody(w, z, halfWidth); }

}  // namespace detail

TGaussianProfileFilter::TGaussianProfileFilter(double cutoffMm, double spacingMm) {
  const double pointsPerCutoff = cutoffMm / spacingMm;
  // The negated comparisons also reject NaN; a ratio of at least 4.5 makes lround give a
  // halfWidth_ of at least 5.
  if (!(cutoffMm > 0) || !(spacingMm > 0) || !(pointsPerCutoff >= 4.5) || !(pointsPerCutoff <= 1e8)) {
    throw std::invalid_argument("Gaussian profile filter: cut-off and spacing out of range");
  }
  halfWidth_ = static_cast<std::int32_t>(std::lround(pointsPerCutoff));
  endPoints_ = halfWidth_ / 2;
  defaultNodeStep_ = std::max(1, halfWidth_ / kNodesPerCutoff);
  nodeStep_ = defaultNodeStep_;

  // With u = x / (alpha * cut-off), the weight exp(-pi u^2) is the Gaussian weighting function
  // that passes half the amplitude at the cut-off wavelength.
  const double alphaCutoff = std::sqrt(std::numbers::ln2 / std::numbers::pi) * cutoffMm;
  const std::size_t size = 2 * static_cast<std::size_t>(halfWidth_) + 1;
  weights_.resize(size);
  double sum = 0;
  for (std::size_t j = 0; j < size; ++j) {
    const double u = (static_cast<double>(j) - halfWidth_) * spacingMm / alphaCutoff;
    weights_[j] = std::exp(-std::numbers::pi * u * u);
    sum += weights_[j];
  }
  // Entry j + 1 of each prefix array holds the sum over offsets up to j - halfWidth_ of weight,
  // weight * k and weight * k^2, so WeightedAt reads any clipped window's sums as the difference
  // of two entries.
  before0_.assign(size + 1, 0);
  before1_.assign(size + 1, 0);
  before2_.assign(size + 1, 0);
  for (std::size_t j = 0; j < size; ++j) {
    // After this division the full window's weights add up to 1, so a constant profile comes out
    // unchanged.
    weights_[j] /= sum;
    const double k = static_cast<double>(j) - halfWidth_;
    before0_[j + 1] = before0_[j] + weights_[j];
    before1_[j + 1] = before1_[j] + weights_[j] * k;
    before2_[j + 1] = before2_[j] + weights_[j] * k * k;
  }
  BuildTable();
}

void TGaussianProfileFilter::SetNodeStep(std::int32_t step) {
  // A longer step would put the stencil's first node before the piece.
  nodeStep_ = std::clamp(step, 1, defaultNodeStep_);
  // The table depends on nodeStep_ alone; a TMeanLine keeps a pointer to columns_, so it reads
  // whatever table is current.
  BuildTable();
}

void TGaussianProfileFilter::BuildTable() {
  const auto step = static_cast<std::size_t>(nodeStep_);
  columns_.assign(kStencil * step, 0);
  for (std::size_t r = 0; r < step; ++r) {
    const auto weights = LagrangeWeights(static_cast<double>(r) / static_cast<double>(step));
    // Each entry columns_[m * step + r] is the weight of stencil node m for a point r steps past a
    // node; for example, step 4 and r 2 use t = 0.5.
    for (std::size_t m = 0; m < kStencil; ++m) columns_[m * step + r] = weights[m];
  }
}

template <class Height>
double TGaussianProfileFilter::WeightedAt(std::span<const Height> heights, std::int64_t centre) const {
  const std::int64_t n = static_cast<std::int64_t>(heights.size());
  // The window is clipped to the profile; for example, with centre 2 and halfWidth_ 10, lo is -2.
  const std::int64_t lo = std::max<std::int64_t>(-halfWidth_, -centre);
  const std::int64_t hi = std::min<std::int64_t>(halfWidth_, n - 1 - centre);
  // The pointer w is centred, so w[k] is the weight at offset k, negative k included.
  const double* w = weights_.data() + halfWidth_;
  if (lo == -halfWidth_ && hi == halfWidth_) {
    // Symmetric weights: each pair of points shares one multiplication.
    const Height* z = heights.data() + centre;
    // Both forms add in the same order, so the result is the same with or without AVX2.
    return detail::HasAvx2() ? detail::FoldedSumAvx2(w, z, halfWidth_) : detail::FoldedSum(w, z, halfWidth_);
  }
  // Part of the weights falls off: the weighted straight line through the
  // rest, taken about its first height to keep the digits.
  const Height* rest = heights.data() + (centre + lo);
  const double reference = static_cast<double>(rest[0]);
  // The code fits a weighted line a + b k through the remaining points and returns a, its value at
  // the centre: a = (S0 W2 - S1 W1) / (W0 W2 - W1^2), with the W sums taken from the prefix
  // arrays.
  double sum0 = 0, sum1 = 0;
  for (std::int64_t k = lo; k <= hi; ++k) {
    const double weighted = w[k] * (static_cast<double>(rest[k - lo]) - reference);
    sum0 += weighted;
    sum1 += weighted * static_cast<double>(k);
  }
  const auto between = [&](const std::vector<double>& before) {
    return before[static_cast<std::size_t>(hi + halfWidth_ + 1)] - before[static_cast<std::size_t>(lo + halfWidth_)];
  };
  const double w0 = between(before0_), w1 = between(before1_), w2 = between(before2_);
  const double determinant = w0 * w2 - w1 * w1;
  // The determinant collapses when all the remaining weight sits at one offset; the weighted mean
  // is then the answer.
  if (!(determinant > 1e-12 * w0 * w2)) return reference + sum0 / w0;  // one point left
  return reference + (sum0 * w2 - sum1 * w1) / determinant;
}

template <class Height>
void TGaussianProfileFilter::WeighNodes(std::span<const Height> heights, TMeanLine& meanLine) const {
  const std::int64_t n = static_cast<std::int64_t>(heights.size());
  // Mean-line values are reported only for points at least endPoints_ from either end of the
  // piece.
  const std::int64_t first = endPoints_;
  const std::int64_t last = n - 1 - endPoints_;
  meanLine.step_ = nodeStep_;
  meanLine.columns_ = &columns_;
  meanLine.values_.clear();
  // A piece shorter than 2 * endPoints_ + 1 gets no nodes, and values_ stays empty.
  if (last < first) return;
  // The nodes run from kStencilBefore before the node at or below first to the stencil's remaining
  // nodes past last's node, so every reported point has its full stencil; nodes near the ends use
  // the clipped window.
  meanLine.firstNode_ = first / nodeStep_ - kStencilBefore;
  const std::int64_t lastNode = last / nodeStep_ + (kStencil - kStencilBefore - 1);
  for (std::int64_t j = meanLine.firstNode_; j <= lastNode; ++j) {
    // Each node costs a full weighted sum, so weighing only every nodeStep_-th point cuts the work
    // by about that factor.
    meanLine.values_.push_back(WeightedAt(heights, j * nodeStep_));
  }
}

void TGaussianProfileFilter::Weigh(std::span<const float> heights, TMeanLine& meanLine) const {
  WeighNodes(heights, meanLine);
}

void TGaussianProfileFilter::Weigh(std::span<const double> heights, TMeanLine& meanLine) const {
  WeighNodes(heights, meanLine);
}

void TGaussianProfileFilter::MeanLine(std::span<const double> heights, std::span<double> meanLine) const {
  // If the output is shorter than the heights, nothing is written.
  if (meanLine.size() < heights.size()) return;
  TMeanLine nodes;
  Weigh(heights, nodes);
  const std::int64_t n = static_cast<std::int64_t>(heights.size());
  // Only entries endPoints_ through n - endPoints_ - 1 are written; the ends of meanLine keep what
  // the caller put there.
  if (n > 2 * endPoints_) nodes.Fill(endPoints_, n - 2 * endPoints_, meanLine.data() + endPoints_);
}

}  // namespace viewer
