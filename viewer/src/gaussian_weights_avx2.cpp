// The Gaussian mean line's weighted sum compiled for AVX2 (without fused
// multiply-add, so that it adds exactly as the portable form does); runs
// only where HasAvx2() holds.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "gaussian_weights.h"

namespace viewer::detail {

double FoldedSumAvx2(const double* w, const float* z, std::int64_t halfWidth) {
  return FoldedSumBody(w, z, halfWidth);
}

double FoldedSumAvx2(const double* w, const double* z, std::int64_t halfWidth) {
  return FoldedSumBody(w, z, halfWidth);
}

}  // namespace viewer::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
