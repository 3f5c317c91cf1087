// The Gaussian mean line of a profile, weighted out at nodes and read
// between them.
#include "viewer/gaussian_profile_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace viewer {

namespace {

// Nodes per cut-off, and the reach of the interpolation between them (the
// node before and the two after each side of a point).
constexpr std::int32_t kNodesPerCutoff = 16;
constexpr std::int32_t kStencilBefore = 2;
constexpr std::int32_t kStencil = 6;

// Lagrange weights of the nodes at offsets -2 .. 3 for a point t (0 <= t < 1)
// of the way from node 0 to node 1.
std::array<double, kStencil> LagrangeWeights(double t) {
  std::array<double, kStencil> w{};
  for (int m = 0; m < kStencil; ++m) {
    double value = 1;
    for (int l = 0; l < kStencil; ++l) {
      if (l != m) value *= (t - (l - kStencilBefore)) / static_cast<double>(m - l);
    }
    w[static_cast<std::size_t>(m)] = value;
  }
  return w;
}

}  // namespace

TGaussianProfileFilter::TGaussianProfileFilter(double cutoffMm, double spacingMm) {
  if (!(cutoffMm > 0) || !(spacingMm > 0) || !std::isfinite(cutoffMm / spacingMm) ||
      cutoffMm / spacingMm < 4.5 || cutoffMm / spacingMm > 1e8) {
    throw std::invalid_argument("Gaussian profile filter: cut-off and spacing out of range");
  }
  halfWidth_ = static_cast<std::int32_t>(std::lround(cutoffMm / spacingMm));
  endPoints_ = halfWidth_ / 2;
  nodeStep_ = std::max(1, halfWidth_ / kNodesPerCutoff);

  const double alphaCutoff = std::sqrt(std::numbers::ln2 / std::numbers::pi) * cutoffMm;
  const std::size_t size = 2 * static_cast<std::size_t>(halfWidth_) + 1;
  weights_.resize(size);
  double sum = 0;
  for (std::size_t j = 0; j < size; ++j) {
    const double u = (static_cast<double>(j) - halfWidth_) * spacingMm / alphaCutoff;
    weights_[j] = std::exp(-std::numbers::pi * u * u);
    sum += weights_[j];
  }
  weightBefore_.resize(size + 1);
  weightBefore_[0] = 0;
  for (std::size_t j = 0; j < size; ++j) {
    weights_[j] /= sum;
    weightBefore_[j + 1] = weightBefore_[j] + weights_[j];
  }
}

void TGaussianProfileFilter::SetNodeStep(std::int32_t step) {
  // The interpolation needs its stencil inside the piece's kept part.
  nodeStep_ = std::clamp(step, 1, std::max(1, halfWidth_ / kNodesPerCutoff));
}

double TGaussianProfileFilter::WeightedAt(std::span<const double> heights, std::int64_t centre) const {
  const std::int64_t n = static_cast<std::int64_t>(heights.size());
  const std::int64_t lo = std::max<std::int64_t>(-halfWidth_, -centre);
  const std::int64_t hi = std::min<std::int64_t>(halfWidth_, n - 1 - centre);
  const double* w = weights_.data() + halfWidth_;
  const double* z = heights.data() + centre;
  if (lo == -halfWidth_ && hi == halfWidth_) {
    // Symmetric weights: each pair of points shares one multiplication, in
    // four running sums so that the loop does not wait on one addition.
    double acc[4] = {w[0] * z[0], 0, 0, 0};
    std::int64_t k = 1;
    for (; k + 3 <= halfWidth_; k += 4) {
      for (int j = 0; j < 4; ++j) acc[j] += w[k + j] * (z[k + j] + z[-(k + j)]);
    }
    for (; k <= halfWidth_; ++k) acc[0] += w[k] * (z[k] + z[-k]);
    return (acc[0] + acc[1]) + (acc[2] + acc[3]);
  }
  double sum = 0;
  for (std::int64_t k = lo; k <= hi; ++k) sum += w[k] * z[k];
  const double* before = weightBefore_.data() + halfWidth_;
  return sum / (before[hi + 1] - before[lo]);
}

void TGaussianProfileFilter::MeanLine(std::span<const double> heights, std::span<double> meanLine) const {
  const std::int64_t n = static_cast<std::int64_t>(heights.size());
  const std::int64_t first = endPoints_;
  const std::int64_t last = n - 1 - endPoints_;
  if (last < first || meanLine.size() < heights.size()) return;
  double* out = meanLine.data();
  if (nodeStep_ == 1) {
    for (std::int64_t i = first; i <= last; ++i) out[i] = WeightedAt(heights, i);
    return;
  }
  const std::int64_t step = nodeStep_;
  const std::int64_t firstNode = first / step - kStencilBefore;
  const std::int64_t lastNode = last / step + (kStencil - kStencilBefore - 1);
  std::vector<double> nodeValues(static_cast<std::size_t>(lastNode - firstNode + 1));
  double* nodes = nodeValues.data() - firstNode;
  for (std::int64_t j = firstNode; j <= lastNode; ++j) nodes[j] = WeightedAt(heights, j * step);

  std::vector<std::array<double, kStencil>> table;
  for (std::int64_t r = 0; r < step; ++r) {
    table.push_back(LagrangeWeights(static_cast<double>(r) / static_cast<double>(step)));
  }
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t node = i / step;
    const double* w = table[static_cast<std::size_t>(i - node * step)].data();
    const double* v = nodes + (node - kStencilBefore);
    double sum = 0;
    for (int m = 0; m < kStencil; ++m) sum += w[m] * v[m];
    out[i] = sum;
  }
}

}  // namespace viewer
