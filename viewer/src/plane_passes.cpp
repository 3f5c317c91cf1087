#include "plane_passes.h"

#include <algorithm>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VIEWER_PLANE_AVX2 1
#endif

#include "cpu_features.h"

namespace viewer::detail {

namespace {

// No float lies strictly between -1e10 and the bad limit -9999999999.9999,
// so the float test is the holder's. A height that is not a finite number
// would spoil every sum and is treated as bad too.
constexpr float kBadLimit = -1e10f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
static_assert(static_cast<double>(kBadLimit) <= -9999999999.9999);

bool Good(float z) { return z > kBadLimit && z < kInfinity; }

void AddBad(float dx, LineSums& sums) {
  const auto d = static_cast<double>(dx);
  ++sums.Bad;
  sums.BadDx += d;
  sums.BadDxDx += d * d;
}

// Each product of two floats is exact in double.
void AddLineSumsPortable(const float* z, const float* x, std::size_t count, float x0, float z0, LineSums& sums) {
  double dzSum = 0, dxdzSum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float dx = x[i] - x0;
    if (!Good(z[i])) {
      AddBad(dx, sums);
      continue;
    }
    const auto dz = static_cast<double>(z[i] - z0);
    dzSum += dz;
    dxdzSum += static_cast<double>(dx) * dz;
  }
  sums.Dz += dzSum;
  sums.DxDz += dxdzSum;
}

// A double as a float near it and the small rest: the plane's height at a
// line's start and its rise along the line, split so, are taken off the
// heights large part first. On a map that follows the plane those
// differences are exact, and what is left keeps its own digits; a steep map
// or one far from zero levels to within a float's rounding of its heights.
struct Split {
  float High;
  float Low;
};
Split SplitDouble(double value) {
  const auto high = static_cast<float>(value);
  return {high, static_cast<float>(value - static_cast<double>(high))};
}

// Only bad heights need a test to stay as they are: a height that is no
// number, or infinite, stays so through the subtraction (and is left out of
// the residual's sums).
void SubtractLinePortable(float* z, const Rise& rise, std::size_t count, Split height, LevelSums& sums) {
  double squares = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(z[i] > kBadLimit)) continue;
    z[i] = ((z[i] - height.High) - rise.High[i]) - (rise.Low[i] + height.Low);
    if (z[i] < kInfinity) {
      squares += static_cast<double>(z[i]) * static_cast<double>(z[i]);
      ++sums.Good;
    }
  }
  sums.SquareSum += squares;
}

#ifdef VIEWER_PLANE_AVX2

// Float sums (the products dx dz of the fit, the squares of the levelled
// heights) are kept per lane over a block of points and handed to double
// sums at the block's end: eight additions per lane and block keep them
// within a millionth of their size. The fit's heights themselves, which set
// the slope across the lines, go straight into double sums.
constexpr std::size_t kFloatBlock = 128;

struct BlockSums {
  __m256d DzLow, DzHigh;
  __m256 DxDz;
};

__attribute__((target("avx2,fma"))) double Total(__m256d v) {
  const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

__attribute__((target("avx2,fma"))) double Total(__m256 v) {
  return Total(_mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(v)), _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1))));
}

// Eight points: a bad one is replaced by z0, so that it adds an exact zero
// and no branch is needed; the rare group holding one is also counted point
// by point for the grid's moments.
__attribute__((target("avx2,fma"))) inline void AddEight(const float* z, const float* x, __m256 x0, __m256 z0,
                                                         BlockSums& f, LineSums& sums) {
  const __m256 h = _mm256_loadu_ps(z);
  const __m256 good = _mm256_and_ps(_mm256_cmp_ps(h, _mm256_set1_ps(kBadLimit), _CMP_GT_OQ),
                                    _mm256_cmp_ps(h, _mm256_set1_ps(kInfinity), _CMP_LT_OQ));
  const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(x), x0);
  if (const int bits = _mm256_movemask_ps(good); bits != 0xFF) {
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, dx);
    for (int lane = 0; lane < 8; ++lane) {
      if ((bits & (1 << lane)) == 0) AddBad(lanes[lane], sums);
    }
  }
  const __m256 dz = _mm256_sub_ps(_mm256_blendv_ps(z0, h, good), z0);
  f.DzLow = _mm256_add_pd(f.DzLow, _mm256_cvtps_pd(_mm256_castps256_ps128(dz)));
  f.DzHigh = _mm256_add_pd(f.DzHigh, _mm256_cvtps_pd(_mm256_extractf128_ps(dz, 1)));
  f.DxDz = _mm256_fmadd_ps(dx, dz, f.DxDz);
}

__attribute__((target("avx2,fma"))) void AddLineSumsAvx2(const float* z, const float* x, std::size_t count,
                                                       float x0, float z0, LineSums& sums) {
  const __m256 x0v = _mm256_set1_ps(x0);
  const __m256 z0v = _mm256_set1_ps(z0);
  // Two sets of sums: two independent chains of additions.
  BlockSums a{_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_ps()};
  BlockSums b = a;
  std::size_t i = 0;
  while (count - i >= 16) {
    const std::size_t last = i + std::min(kFloatBlock, (count - i) / 16 * 16);
    a.DxDz = _mm256_setzero_ps();
    b.DxDz = _mm256_setzero_ps();
    for (; i < last; i += 16) {
      AddEight(z + i, x + i, x0v, z0v, a, sums);
      AddEight(z + i + 8, x + i + 8, x0v, z0v, b, sums);
    }
    sums.DxDz += Total(_mm256_add_ps(a.DxDz, b.DxDz));
  }
  sums.Dz += Total(_mm256_add_pd(_mm256_add_pd(a.DzLow, a.DzHigh), _mm256_add_pd(b.DzLow, b.DzHigh)));
  AddLineSumsPortable(z + i, x + i, count - i, x0, z0, sums);
}

// Eight points; returns the levelled heights that count for the residual
// (zero for the others), and counts them.
__attribute__((target("avx2,fma"))) inline __m256 SubtractEight(float* z, const float* riseHigh,
                                                              const float* riseLow, __m256 high, __m256 low,
                                                              int& good) {
  const __m256 h = _mm256_loadu_ps(z);
  const __m256 levelled = _mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(h, high), _mm256_loadu_ps(riseHigh)),
                                        _mm256_add_ps(_mm256_loadu_ps(riseLow), low));
  const __m256 notBad = _mm256_cmp_ps(h, _mm256_set1_ps(kBadLimit), _CMP_GT_OQ);
  _mm256_storeu_ps(z, _mm256_blendv_ps(h, levelled, notBad));
  const __m256 counted = _mm256_and_ps(notBad, _mm256_cmp_ps(h, _mm256_set1_ps(kInfinity), _CMP_LT_OQ));
  good += __builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(counted)));
  return _mm256_and_ps(counted, levelled);
}

__attribute__((target("avx2,fma"))) void SubtractLineAvx2(float* z, const Rise& rise, std::size_t count,
                                                        Split height, LevelSums& sums) {
  const __m256 high = _mm256_set1_ps(height.High);
  const __m256 low = _mm256_set1_ps(height.Low);
  std::size_t i = 0;
  int good = 0;
  while (count - i >= 16) {
    const std::size_t last = i + std::min(kFloatBlock, (count - i) / 16 * 16);
    __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps();
    for (; i < last; i += 16) {
      const __m256 ra = SubtractEight(z + i, rise.High + i, rise.Low + i, high, low, good);
      const __m256 rb = SubtractEight(z + i + 8, rise.High + i + 8, rise.Low + i + 8, high, low, good);
      a = _mm256_fmadd_ps(ra, ra, a);
      b = _mm256_fmadd_ps(rb, rb, b);
    }
    sums.SquareSum += Total(_mm256_add_ps(a, b));
    sums.Good += good;
    good = 0;
  }
  SubtractLinePortable(z + i, Rise{rise.High + i, rise.Low + i}, count - i, height, sums);
}

#endif

bool UseAvx2(PlaneIsa isa) {
#ifdef VIEWER_PLANE_AVX2
  return isa != PlaneIsa::Portable && HasAvx2();
#else
  (void)isa;
  return false;
#endif
}

}  // namespace

bool PlaneIsaAvailable(PlaneIsa isa) { return isa != PlaneIsa::Avx2 || UseAvx2(isa); }

void AddLineSums(const float* z, const float* x, std::size_t count, float x0, float z0, LineSums& sums,
                 PlaneIsa isa) {
#ifdef VIEWER_PLANE_AVX2
  if (UseAvx2(isa)) {
    AddLineSumsAvx2(z, x, count, x0, z0, sums);
    return;
  }
#endif
  (void)isa;
  AddLineSumsPortable(z, x, count, x0, z0, sums);
}

void RiseAlongLine(const float* x, std::size_t count, float x0, double slopeX, float* high, float* low) {
  for (std::size_t i = 0; i < count; ++i) {
    const Split rise = SplitDouble(slopeX * (static_cast<double>(x[i]) - static_cast<double>(x0)));
    high[i] = rise.High;
    low[i] = rise.Low;
  }
}

void SubtractLine(float* z, const Rise& rise, std::size_t count, double lineHeight, LevelSums& sums,
                  PlaneIsa isa) {
  const Split height = SplitDouble(lineHeight);
#ifdef VIEWER_PLANE_AVX2
  if (UseAvx2(isa)) {
    SubtractLineAvx2(z, rise, count, height, sums);
    return;
  }
#endif
  (void)isa;
  SubtractLinePortable(z, rise, count, height, sums);
}

}  // namespace viewer::detail
