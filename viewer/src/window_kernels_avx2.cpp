// Window filters eight columns at a time. Everything here is compiled for
// AVX2 and runs only where HasAvx2() holds; nothing from the standard
// library is instantiated under that target, so no shared inline function
// can carry AVX2 code into the portable ways.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "sorted_columns_network.h"
#include "window_kernels.h"

// GCC takes the target for the region; clang gives every function in it
// (lambdas included) the same attribute.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace viewer::detail {

namespace {

constexpr std::size_t kLanes = 8;
// Columns per block: the block's sorted columns or column sums stay in L1.
constexpr std::size_t kBlockColumns = 256;
constexpr std::size_t kMaxSide = 9;
// No float lies strictly between -1e10 and the bad-point limit
// -9999999999.9999, so "above -1e10" is "good".
constexpr float kBadLimit = -1e10f;

std::size_t Smaller(std::size_t a, std::size_t b) { return a < b ? a : b; }

// Splits the inner columns [first, end) into blocks of at most kBlockColumns
// and at least kLanes columns, so that every block can be walked in whole
// vectors, the last one moved back to overlap its neighbour.
std::size_t BlockCount(std::size_t remaining) {
  std::size_t count = Smaller(kBlockColumns, remaining);
  if (remaining - count > 0 && remaining - count < kLanes) count = remaining - kLanes;
  return count;
}

// Calls step(j) for j = 0, 8, ... and last at span - 8 (span >= 8): every
// position of [0, span) is covered, some twice; the steps are pure.
template <typename Step>
inline __attribute__((always_inline)) void ForVectors(std::size_t span, Step step) {
  for (std::size_t j = 0;; j += kLanes) {
    if (j + kLanes >= span) {
      step(span - kLanes);
      return;
    }
    step(j);
  }
}

template <auto& kNetwork, std::size_t... kI>
inline __attribute__((always_inline)) void Apply(__m256* v, std::index_sequence<kI...>) {
  auto one = [v](auto index) {
    constexpr Comparator c = kNetwork[decltype(index)::value];
    const __m256 a = v[c.low];
    const __m256 b = v[c.high];
    if constexpr (c.keep != Keep::High) v[c.low] = _mm256_min_ps(a, b);
    if constexpr (c.keep != Keep::Low) v[c.high] = _mm256_max_ps(a, b);
  };
  (one(std::integral_constant<std::size_t, kI>{}), ...);
}

template <auto& kNetwork>
inline __attribute__((always_inline)) void Apply(__m256* v) {
  Apply<kNetwork>(v, std::make_index_sequence<kNetwork.size()>{});
}

template <std::size_t kSide>
void Medians(const WindowRows& w, float* out, float* keep, GeneralWindow general, void* context) {
  constexpr std::size_t kRadius = kSide / 2;
  alignas(32) float sorted[kSide][kBlockColumns + 2 * kRadius];
  const float* const* rows = w.rows;
  const __m256 limit = _mm256_set1_ps(kBadLimit);
  const std::size_t end = w.width - kRadius;
  for (std::size_t first = kRadius; first < end;) {
    const std::size_t count = BlockCount(end - first);
    // Each column of the block sorted once, for the kSide windows that
    // share it.
    ForVectors(count + 2 * kRadius, [&](std::size_t j) {
      __m256 v[kSide];
      for (std::size_t k = 0; k < kSide; ++k) v[k] = _mm256_loadu_ps(rows[k] + first - kRadius + j);
      if (keep != nullptr) _mm256_storeu_ps(keep + first - kRadius + j, v[kSide - 1]);
      Apply<kColumnSort<kSide>>(v);
      for (std::size_t k = 0; k < kSide; ++k) _mm256_storeu_ps(&sorted[k][j], v[k]);
    });
    ForVectors(count, [&](std::size_t j) {
      __m256 v[kSide * kSide];
      for (std::size_t c = 0; c < kSide; ++c) {
        for (std::size_t k = 0; k < kSide; ++k) v[c * kSide + k] = _mm256_loadu_ps(&sorted[k][j + c]);
      }
      __m256 lowest = v[0];
      for (std::size_t c = 1; c < kSide; ++c) lowest = _mm256_min_ps(lowest, v[c * kSide]);
      Apply<kMiddleOfSortedColumns<kSide>>(v);
      _mm256_storeu_ps(out + first + j, v[kSide * kSide / 2]);
      auto bad = static_cast<unsigned>(~_mm256_movemask_ps(_mm256_cmp_ps(lowest, limit, _CMP_GT_OQ)) & 0xFF);
      for (; bad != 0; bad &= bad - 1) general(context, first + j + static_cast<std::size_t>(__builtin_ctz(bad)));
    });
    first += count;
  }
}

void MedianPairs(const WindowRows& w, float* upper, float* lower, float* keep, GeneralWindow general,
                 void* upperContext, void* lowerContext) {
  constexpr std::size_t kSide = 5;
  constexpr std::size_t kRadius = 2;
  constexpr std::size_t kShared = 4;
  alignas(32) float sorted[kShared][kBlockColumns + 2 * kRadius];
  const float* const* rows = w.rows;  // lines line - 2 .. line + 3
  float* outs[2] = {upper, lower};
  void* contexts[2] = {upperContext, lowerContext};
  const __m256 limit = _mm256_set1_ps(kBadLimit);
  const std::size_t end = w.width - kRadius;
  for (std::size_t first = kRadius; first < end;) {
    const std::size_t count = BlockCount(end - first);
    // The four shared lines of each column sorted once.
    ForVectors(count + 2 * kRadius, [&](std::size_t j) {
      __m256 v[kShared];
      for (std::size_t k = 0; k < kShared; ++k) v[k] = _mm256_loadu_ps(rows[k + 1] + first - kRadius + j);
      if (keep != nullptr) {
        _mm256_storeu_ps(keep + first - kRadius + j, _mm256_loadu_ps(rows[kSide] + first - kRadius + j));
      }
      Apply<kColumnSort<kShared>>(v);
      for (std::size_t k = 0; k < kShared; ++k) _mm256_storeu_ps(&sorted[k][j], v[k]);
    });
    ForVectors(count, [&](std::size_t j) {
      __m256 shared[kSide * kShared];
      for (std::size_t c = 0; c < kSide; ++c) {
        for (std::size_t k = 0; k < kShared; ++k) shared[c * kShared + k] = _mm256_loadu_ps(&sorted[k][j + c]);
      }
      __m256 lowestShared = shared[0];
      for (std::size_t c = 1; c < kSide; ++c) lowestShared = _mm256_min_ps(lowestShared, shared[c * kShared]);
      Apply<kSharedRows>(shared);
      for (std::size_t which = 0; which < 2; ++which) {
        const float* own = rows[which == 0 ? 0 : kSide] + first - kRadius + j;
        __m256 v[11];
        for (std::size_t k = 0; k < 6; ++k) v[k] = shared[7 + k];
        __m256 lowest = lowestShared;
        for (std::size_t c = 0; c < kSide; ++c) {
          v[6 + c] = _mm256_loadu_ps(own + c);
          lowest = _mm256_min_ps(lowest, v[6 + c]);
        }
        Apply<kColumnSort<kSide>>(v + 6);
        Apply<kPairEnd>(v);
        _mm256_storeu_ps(outs[which] + first + j, v[5]);
        auto bad = static_cast<unsigned>(~_mm256_movemask_ps(_mm256_cmp_ps(lowest, limit, _CMP_GT_OQ)) & 0xFF);
        for (; bad != 0; bad &= bad - 1) {
          general(contexts[which], first + j + static_cast<std::size_t>(__builtin_ctz(bad)));
        }
      }
    });
    first += count;
  }
}

// The good values of eight heights (bad ones +0), their good mask, and the
// widening of an exponent range by them.
struct GoodLanes {
  __m256 kept;
  __m256 good;
};

// A NaN is no bad point: it counts as good, as in the general way, and its
// exponent 0xFF sends the line there.
inline __attribute__((always_inline)) __m256 GoodMask(__m256 v) {
  return _mm256_cmp_ps(v, _mm256_set1_ps(kBadLimit), _CMP_NLE_UQ);
}

inline __attribute__((always_inline)) GoodLanes Good(__m256 v, __m256i& low, __m256i& high) {
  const __m256 good = GoodMask(v);
  const __m256i exponentMask = _mm256_set1_epi32(0xFF);
  const __m256i bits = _mm256_castps_si256(v);
  const __m256i exponent = _mm256_and_si256(_mm256_srli_epi32(bits, 23), exponentMask);
  const __m256i goodBits = _mm256_castps_si256(good);
  high = _mm256_max_epi32(high, _mm256_and_si256(exponent, goodBits));
  // Zeros carry no digits; subnormals have the smallest normal's step.
  const __m256i nonZero = _mm256_andnot_si256(
      _mm256_cmpeq_epi32(_mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFFFF)), _mm256_setzero_si256()), goodBits);
  const __m256i smallest = _mm256_max_epi32(exponent, _mm256_set1_epi32(1));
  low = _mm256_min_epi32(low, _mm256_blendv_epi8(exponentMask, smallest, nonZero));
  return {_mm256_and_ps(v, good), good};
}

ExponentRange Reduce(__m256i low, __m256i high) {
  alignas(32) std::int32_t lows[kLanes];
  alignas(32) std::int32_t highs[kLanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
  ExponentRange range;
  for (std::size_t i = 0; i < kLanes; ++i) {
    range.low = lows[i] < range.low ? lows[i] : range.low;
    range.high = highs[i] > range.high ? highs[i] : range.high;
  }
  return range;
}

// The first count lanes (count <= 8).
inline __attribute__((always_inline)) __m256i LaneMask(std::size_t count) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)), lane);
}

// The last, partial vector of a line: only its first `count` lanes are
// read; the others load as +0 and land in the sums' padding.
inline __attribute__((always_inline)) __m256 LoadLanes(const float* from, std::size_t count) {
  if (count == kLanes) return _mm256_loadu_ps(from);
  return _mm256_maskload_ps(from, LaneMask(count));
}

// sums += entering (- leaving when Leaving), eight columns at a time, the
// partial last vector included; the entering line copied to keep too.
template <bool kLeaving>
ExponentRange UpdateSums(const float* entering, const float* leaving, std::size_t width, double* sums,
                         double* counts, float* keep) {
  __m256i low = _mm256_set1_epi32(0xFF);
  __m256i high = _mm256_setzero_si256();
  const __m256 one = _mm256_set1_ps(1.0f);
  for (std::size_t j = 0; j < width; j += kLanes) {
    const std::size_t lanes = Smaller(kLanes, width - j);
    const __m256 enteringValues = LoadLanes(entering + j, lanes);
    if (keep != nullptr) {
      if (lanes == kLanes) {
        _mm256_storeu_ps(keep + j, enteringValues);
      } else {
        _mm256_maskstore_ps(keep + j, LaneMask(lanes), enteringValues);
      }
    }
    const GoodLanes in = Good(enteringValues, low, high);
    __m256d sumLow = _mm256_add_pd(_mm256_loadu_pd(sums + j), _mm256_cvtps_pd(_mm256_castps256_ps128(in.kept)));
    __m256d sumHigh =
        _mm256_add_pd(_mm256_loadu_pd(sums + j + 4), _mm256_cvtps_pd(_mm256_extractf128_ps(in.kept, 1)));
    __m256 counted = _mm256_and_ps(one, in.good);
    if constexpr (kLeaving) {
      // The leaving line's range was taken when it entered.
      const __m256 out = LoadLanes(leaving + j, lanes);
      const __m256 good = GoodMask(out);
      const __m256 kept = _mm256_and_ps(out, good);
      sumLow = _mm256_sub_pd(sumLow, _mm256_cvtps_pd(_mm256_castps256_ps128(kept)));
      sumHigh = _mm256_sub_pd(sumHigh, _mm256_cvtps_pd(_mm256_extractf128_ps(kept, 1)));
      counted = _mm256_sub_ps(counted, _mm256_and_ps(one, good));
    }
    _mm256_storeu_pd(sums + j, sumLow);
    _mm256_storeu_pd(sums + j + 4, sumHigh);
    _mm256_storeu_pd(counts + j, _mm256_add_pd(_mm256_loadu_pd(counts + j),
                                              _mm256_cvtps_pd(_mm256_castps256_ps128(counted))));
    _mm256_storeu_pd(counts + j + 4, _mm256_add_pd(_mm256_loadu_pd(counts + j + 4),
                                                  _mm256_cvtps_pd(_mm256_extractf128_ps(counted, 1))));
  }
  return Reduce(low, high);
}

// Four neighbouring sums from a line's column values: the window's columns
// added as a tree of pairs and fours that neighbouring windows share, so a
// wider window costs few more additions. Exact sums need no order.
template <std::size_t kSide>
inline __attribute__((always_inline)) __m256d WindowSum(const double* columns, const double* pairs,
                                                        const double* fours, std::size_t at) {
  if constexpr (kSide == 3) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(columns + at), _mm256_loadu_pd(columns + at + 1)),
                         _mm256_loadu_pd(columns + at + 2));
  } else if constexpr (kSide == 5) {
    return _mm256_add_pd(_mm256_loadu_pd(fours + at), _mm256_loadu_pd(columns + at + 4));
  } else if constexpr (kSide == 7) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(fours + at), _mm256_loadu_pd(pairs + at + 4)),
                         _mm256_loadu_pd(columns + at + 6));
  } else {
    return _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(fours + at), _mm256_loadu_pd(fours + at + 4)),
                         _mm256_loadu_pd(columns + at + 8));
  }
}

// to[j] = from[j] + from[j + gap] for j in [0, span), span >= 8.
inline __attribute__((always_inline)) void AddShifted(const double* from, std::size_t gap, std::size_t span,
                                                      double* to) {
  ForVectors(span, [&](std::size_t j) {
    _mm256_storeu_pd(to + j, _mm256_add_pd(_mm256_loadu_pd(from + j), _mm256_loadu_pd(from + j + gap)));
    _mm256_storeu_pd(to + j + 4, _mm256_add_pd(_mm256_loadu_pd(from + j + 4), _mm256_loadu_pd(from + j + 4 + gap)));
  });
}

template <std::size_t kSide>
void Means(const double* sums, const double* counts, const float* own, std::size_t width, bool badOnly,
           float* out) {
  constexpr std::size_t kRadius = kSide / 2;
  constexpr std::size_t kSpan = kBlockColumns + 2 * kRadius;
  alignas(32) double pairSums[kSpan];
  alignas(32) double pairCounts[kSpan];
  alignas(32) double fourSums[kSpan];
  alignas(32) double fourCounts[kSpan];
  const std::size_t end = width - kRadius;
  for (std::size_t first = kRadius; first < end;) {
    const std::size_t count = BlockCount(end - first);
    // Column j of the block's windows (map column first - kRadius + j).
    const double* columnSums = sums + first - kRadius;
    const double* columnCounts = counts + first - kRadius;
    if constexpr (kSide >= 5) {
      AddShifted(columnSums, 1, count + 2 * kRadius - 1, pairSums);
      AddShifted(columnCounts, 1, count + 2 * kRadius - 1, pairCounts);
      AddShifted(pairSums, 2, count + 2 * kRadius - 3, fourSums);
      AddShifted(pairCounts, 2, count + 2 * kRadius - 3, fourCounts);
    }
    ForVectors(count, [&](std::size_t j) {
      __m256d result[2];
      __m128 counted[2];
      for (std::size_t half = 0; half < 2; ++half) {
        const std::size_t at = j + 4 * half;
        const __m256d sum = WindowSum<kSide>(columnSums, pairSums, fourSums, at);
        const __m256d n = WindowSum<kSide>(columnCounts, pairCounts, fourCounts, at);
        result[half] = _mm256_div_pd(sum, n);
        counted[half] = _mm256_cvtpd_ps(n);
      }
      const std::size_t column = first + j;
      const __m256 mean = _mm256_set_m128(_mm256_cvtpd_ps(result[1]), _mm256_cvtpd_ps(result[0]));
      const __m256 ownValues = _mm256_loadu_ps(own + column);
      __m256 keep = _mm256_cmp_ps(_mm256_set_m128(counted[1], counted[0]), _mm256_setzero_ps(), _CMP_EQ_OQ);
      if (badOnly) keep = _mm256_or_ps(keep, GoodMask(ownValues));
      _mm256_storeu_ps(out + column, _mm256_blendv_ps(mean, ownValues, keep));
    });
    first += count;
  }
}

}  // namespace

void InnerMedianPairsAvx2(const WindowRows& w, float* upper, float* lower, float* keep, GeneralWindow general,
                          void* upperContext, void* lowerContext) {
  MedianPairs(w, upper, lower, keep, general, upperContext, lowerContext);
}

void InnerMediansAvx2(const WindowRows& w, float* out, float* keep, GeneralWindow general, void* context) {
  if (w.radius == 1) {
    Medians<3>(w, out, keep, general, context);
  } else {
    Medians<5>(w, out, keep, general, context);
  }
}

ExponentRange AddLineAvx2(const float* line, std::size_t width, double* sums, double* counts) {
  return UpdateSums<false>(line, nullptr, width, sums, counts, nullptr);
}

ExponentRange ReplaceLineAvx2(const float* entering, const float* leaving, std::size_t width, double* sums,
                              double* counts, float* keep) {
  return UpdateSums<true>(entering, leaving, width, sums, counts, keep);
}

void WindowMeansAvx2(const double* sums, const double* counts, const float* own, std::size_t width,
                     std::size_t radius, bool badOnly, float* out) {
  switch (radius) {
    case 1: Means<3>(sums, counts, own, width, badOnly, out); break;
    case 2: Means<5>(sums, counts, own, width, badOnly, out); break;
    case 3: Means<7>(sums, counts, own, width, badOnly, out); break;
    default: Means<kMaxSide>(sums, counts, own, width, badOnly, out); break;
  }
}

}  // namespace viewer::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace viewer::detail {

bool MedianKernelFits(std::size_t width, std::size_t radius) {
  return (radius == 1 || radius == 2) && width >= 2 * radius + kLanes;
}

bool AverageKernelFits(std::size_t width, std::size_t radius) {
  return radius >= 1 && radius <= kMaxSide / 2 && width >= 2 * radius + kLanes;
}

std::size_t SumColumns(std::size_t width) { return (width + kLanes - 1) / kLanes * kLanes; }

ExponentRange Widest(ExponentRange a, ExponentRange b) {
  return {a.low < b.low ? a.low : b.low, a.high > b.high ? a.high : b.high};
}

bool SumsExact(ExponentRange range) {
  // Infinities and NaNs (exponent 0xFF) are never exact.
  return range.high < 0xFF && (range.low == 0xFF || range.high - range.low <= 22);
}

}  // namespace viewer::detail
