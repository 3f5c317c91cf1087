// The weighted sum at the heart of the Gaussian mean line, in a portable
// and an AVX2 form with the same order of additions (so the same result).
#pragma once

#include <cstdint>

namespace viewer::detail {

// w[0] z[0] + sum over k = 1 .. halfWidth of w[k] (z[k] + z[-k]): the
// symmetric weights w around the point z[0].
double FoldedSum(const double* w, const float* z, std::int64_t halfWidth);
double FoldedSum(const double* w, const double* z, std::int64_t halfWidth);
// The same, only where HasAvx2() holds.
double FoldedSumAvx2(const double* w, const float* z, std::int64_t halfWidth);
double FoldedSumAvx2(const double* w, const double* z, std::int64_t halfWidth);

namespace {

// The one body of both forms; internal to each file that includes it, so
// that the AVX2 copy never stands in for the portable one. Eight running
// sums in a fixed order: the additions do not wait on each other, and any
// vector width adds the same numbers in the same order.
template <class Height>
double FoldedSumBody(const double* w, const Height* z, std::int64_t halfWidth) {
  constexpr int kLanes = 8;
  double acc[kLanes] = {};
  std::int64_t k = 1;
  for (; k + kLanes - 1 <= halfWidth; k += kLanes) {
    for (int j = 0; j < kLanes; ++j) {
      acc[j] += w[k + j] * (static_cast<double>(z[k + j]) + static_cast<double>(z[-(k + j)]));
    }
  }
  double tail = w[0] * static_cast<double>(z[0]);
  for (; k <= halfWidth; ++k) tail += w[k] * (static_cast<double>(z[k]) + static_cast<double>(z[-k]));
  return (((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]))) + tail;
}

}  // namespace

}  // namespace viewer::detail
