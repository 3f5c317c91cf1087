#pragma once

// Height to histogram bin, the hot step of the histogram and the colouring.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace viewer::detail {

// nearest((z - minZ) / binWidth), halves to even, held within 0..bins - 1.
// Multiplies by the reciprocal and divides only when the quotient lies so
// near a half that the two could round apart, so the bin is always that of
// the division.
class BinMapper {
 public:
  BinMapper(float minZ, float binWidth, int bins)
      : minZ_(static_cast<double>(minZ)),
        binWidth_(static_cast<double>(binWidth)),
        reciprocal_(1.0 / static_cast<double>(binWidth)),
        top_(static_cast<double>(bins - 1)) {}

  int operator()(float z) const {
    const double offset = static_cast<double>(z) - minZ_;
    double quotient = std::clamp(offset * reciprocal_, 0.0, top_ + 1);
    double bin = Nearest(quotient);
    // Product and quotient differ by a few units in the last place of a
    // number below 2^13: far less than this margin.
    if (std::fabs(std::fabs(quotient - bin) - 0.5) < 1e-6) {
      quotient = std::clamp(offset / binWidth_, 0.0, top_ + 1);
      bin = Nearest(quotient);
    }
    return static_cast<int>(std::min(bin, top_));
  }

  // Bins of count heights, -1 for a bad one. The loop over the batch has no
  // calls or branches, so it vectorises; the rare near-half quotients are
  // redone by division afterwards.
  void Many(const float* z, std::size_t count, std::int32_t* out) const {
    constexpr float kBadLimit = -1e10f;  // the bad-height test, in float
    // Locals, not members: the stores through `out` could otherwise alias
    // them and keep the loop scalar.
    const double minZ = minZ_, reciprocal = reciprocal_, top = top_;
    unsigned nearHalf = 0;
    std::size_t j = 0;
#if defined(__SSE2__)
    const __m128 limit = _mm_set1_ps(kBadLimit);
    const __m128d minV = _mm_set1_pd(minZ), reciprocalV = _mm_set1_pd(reciprocal);
    const __m128d zero = _mm_setzero_pd(), above = _mm_set1_pd(top + 1), topV = _mm_set1_pd(top);
    const __m128d shift = _mm_set1_pd(kShift), half = _mm_set1_pd(0.5), margin = _mm_set1_pd(1e-6);
    const __m128d sign = _mm_set1_pd(-0.0);
    auto bins = [&](__m128d x) {
      const __m128d quotient = _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_sub_pd(x, minV), reciprocalV), zero), above);
      const __m128d bin = _mm_sub_pd(_mm_add_pd(quotient, shift), shift);
      const __m128d distance = _mm_andnot_pd(sign, _mm_sub_pd(quotient, bin));
      const __m128d nearer = _mm_cmplt_pd(_mm_andnot_pd(sign, _mm_sub_pd(distance, half)), margin);
      nearHalf |= static_cast<unsigned>(_mm_movemask_pd(nearer));
      return _mm_cvttpd_epi32(_mm_min_pd(bin, topV));
    };
    for (; j + 4 <= count; j += 4) {
      const __m128 h = _mm_loadu_ps(z + j);
      const __m128i good = _mm_castps_si128(_mm_cmpgt_ps(h, limit));
      const __m128i whole = _mm_unpacklo_epi64(bins(_mm_cvtps_pd(h)), bins(_mm_cvtps_pd(_mm_movehl_ps(h, h))));
      const __m128i result = _mm_or_si128(_mm_and_si128(good, whole), _mm_andnot_si128(good, _mm_set1_epi32(-1)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), result);
    }
#endif
    for (; j < count; ++j) {
      const double offset = static_cast<double>(z[j]) - minZ;
      const double quotient = std::clamp(offset * reciprocal, 0.0, top + 1);
      const double bin = Nearest(quotient);
      nearHalf |= std::fabs(std::fabs(quotient - bin) - 0.5) < 1e-6 ? 1u : 0u;
      const auto whole = static_cast<std::int32_t>(std::min(bin, top));
      out[j] = z[j] > kBadLimit ? whole : -1;
    }
    if (nearHalf == 0) return;
    for (std::size_t k = 0; k < count; ++k) {
      if (out[k] >= 0) out[k] = (*this)(z[k]);
    }
  }

  // Nearest whole number, halves to even, for 0 <= x < 2^51: adding and
  // taking away 2^52 rounds in the default rounding mode (the compiler may
  // not fold it without fast-math). Inline where the
  // library call would not be (no rounding instruction in the base x86-64
  // set).
  static constexpr double kShift = 4503599627370496.0;  // 2^52
  static double Nearest(double x) {
    return (x + kShift) - kShift;
  }

 private:
  double minZ_;
  double binWidth_;
  double reciprocal_;
  double top_;
};

}  // namespace viewer::detail
