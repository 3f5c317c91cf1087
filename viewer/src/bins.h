#pragma once

// Height to histogram bin, the hot step of the histogram and the colouring.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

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
        top_(static_cast<double>(bins - 1)),
        minZFloat_(minZ),
        reciprocalFloat_(static_cast<float>(reciprocal_)),
        topFloat_(static_cast<float>(bins - 1)) {}

  int operator()(float z) const {
    const double offset = static_cast<double>(z) - minZ_;
    double quotient = std::clamp(offset * reciprocal_, 0.0, top_ + 1);
    // A height that is no number, or any height of a map whose extremes are
    // infinite, has no bin. A job file cannot hold such heights, but a
    // caller's map may: they must not reach an undefined conversion.
    if (std::isnan(quotient)) return 0;
    double bin = Nearest(quotient);
    // Product and quotient differ by a few units in the last place of a
    // number below 2^13: far less than this margin.
    if (std::fabs(std::fabs(quotient - bin) - 0.5) < 1e-6) {
      quotient = std::clamp(offset / binWidth_, 0.0, top_ + 1);
      bin = Nearest(quotient);
    }
    return static_cast<int>(std::min(bin, top_));
  }

  // Bins of count heights, -1 for a bad one. Four at a time in float, whose
  // quotient is within kFloatMargin of the double one; the few that land
  // that near a half, where the two could round apart, are redone exactly.
  void Many(const float* z, std::size_t count, std::int32_t* out) const {
    constexpr float kBadLimit = -1e10f;  // the bad-height test, in float
    constexpr std::int32_t kRedo = -2;
    bool redo = false;
    std::size_t j = 0;
#if defined(__SSE2__)
    const __m128 limit = _mm_set1_ps(kBadLimit);
    const __m128 minV = _mm_set1_ps(minZFloat_), reciprocalV = _mm_set1_ps(reciprocalFloat_);
    const __m128 zero = _mm_setzero_ps(), above = _mm_set1_ps(topFloat_ + 1), topV = _mm_set1_ps(topFloat_);
    const __m128 shift = _mm_set1_ps(kFloatShift), half = _mm_set1_ps(0.5f);
    const __m128 margin = _mm_set1_ps(kFloatMargin), sign = _mm_set1_ps(-0.0f);
    const __m128i bad = _mm_set1_epi32(-1), again = _mm_set1_epi32(kRedo);
    for (; j + 4 <= count; j += 4) {
      const __m128 h = _mm_loadu_ps(z + j);
      const __m128i good = _mm_castps_si128(_mm_cmpgt_ps(h, limit));
      const __m128 quotient = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(h, minV), reciprocalV), zero), above);
      const __m128 bin = _mm_sub_ps(_mm_add_ps(quotient, shift), shift);
      const __m128 distance = _mm_andnot_ps(sign, _mm_sub_ps(quotient, bin));
      const __m128i nearHalf =
          _mm_castps_si128(_mm_cmplt_ps(_mm_andnot_ps(sign, _mm_sub_ps(distance, half)), margin));
      const __m128i whole = _mm_cvttps_epi32(_mm_min_ps(bin, topV));
      const __m128i checked = _mm_or_si128(_mm_and_si128(nearHalf, again), _mm_andnot_si128(nearHalf, whole));
      const __m128i result = _mm_or_si128(_mm_and_si128(good, checked), _mm_andnot_si128(good, bad));
      redo = redo || _mm_movemask_epi8(_mm_and_si128(good, nearHalf)) != 0;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), result);
    }
#endif
    redo = redo || j < count;
    for (; j < count; ++j) out[j] = z[j] > kBadLimit ? kRedo : -1;
    if (!redo) return;
    for (std::size_t k = 0; k < count; ++k) {
      if (out[k] == kRedo) out[k] = (*this)(z[k]);
    }
  }

  // Nearest whole number, halves to even, for 0 <= x < 2^51: adding and
  // taking away 2^52 rounds in the default rounding mode (the compiler may
  // not fold it without fast-math). Inline where the
  // library call would not be (no rounding instruction in the base x86-64
  // set).
  static constexpr double kShift = 4503599627370496.0;  // 2^52
  static constexpr float kFloatShift = 8388608.0f;        // 2^23, the same for floats below 2^22
  // Float subtraction and product each err by at most 2^-24 relative, so a
  // quotient below 8070 is off by less than 2e-3.
  static constexpr float kFloatMargin = 4e-3f;
  static double Nearest(double x) {
    return (x + kShift) - kShift;
  }

  // The float forms of the mapping, for vector code.
  float MinZFloat() const { return minZFloat_; }
  // A finite height difference already past the last bin: larger ones (an
  // infinite height) can be held to it without changing their bin, and their
  // products stay finite.
  float DifferenceCapFloat() const {
    return static_cast<float>(std::min((top_ + 2) * binWidth_, static_cast<double>(std::numeric_limits<float>::max())));
  }
  float ReciprocalFloat() const { return reciprocalFloat_; }
  // What the float reciprocal lacks of the double one (0 when that is not
  // finite): the two together carry it to twice float precision.
  float ReciprocalRestFloat() const {
    const double rest = reciprocal_ - static_cast<double>(reciprocalFloat_);
    return std::isfinite(rest) ? static_cast<float>(rest) : 0.0f;
  }
  float TopFloat() const { return topFloat_; }

 private:
  double minZ_;
  double binWidth_;
  double reciprocal_;
  double top_;
  float minZFloat_;
  float reciprocalFloat_;
  float topFloat_;
};

}  // namespace viewer::detail
