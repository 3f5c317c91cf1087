#include "plane_passes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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

// The rise at one column as a float near it and the small rest: the
// product of the slope's float and the offset, split exactly by a fused
// multiply-add, then the products of the small parts.
Split RiseAt(const Rise& rise, std::size_t i) {
  const float high = rise.Slope * rise.Dx[i];
  float low = std::fma(rise.SlopeLow, rise.Dx[i], std::fma(rise.Slope, rise.Dx[i], -high));
  if (rise.DxLow != nullptr) low = std::fma(rise.Slope, rise.DxLow[i], low);
  return {high, low};
}

// Only bad heights need a test to stay as they are: a height that is no
// number, or infinite, stays so through the subtraction (and is left out of
// the residual's sums).
void SubtractLinePortable(float* z, const Rise& rise, std::size_t count, Split height, LevelSums& sums) {
  double squares = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(z[i] > kBadLimit)) continue;
    const Split r = RiseAt(rise, i);
    z[i] = ((z[i] - height.High) - r.High) - (r.Low + height.Low);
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

struct LevelBlock {
  __m256 High, Low;           // the line's height at x0
  __m256 Slope, SlopeLow;     // the plane's slope along the line
  __m256 SquaresA, SquaresB;  // two chains of float squares
  __m256i Counted;            // per lane, the good heights (a true compare, -1, taken off)
};

// Eight points, as RiseAt and the portable pass take them; the levelled
// heights that count for the residual are squared into `squares`, and
// counted. The offsets' rest is read only when a column has one
// (`withDxLow`): the pass is bound by memory, and a second table beside the
// heights costs more than all of its arithmetic.
template <bool withDxLow>
__attribute__((target("avx2,fma"))) inline void SubtractEight(float* z, const float* dx, const float* dxLow,
                                                            LevelBlock& b, __m256& squares) {
  const __m256 h = _mm256_loadu_ps(z);
  const __m256 d = _mm256_loadu_ps(dx);
  const __m256 riseHigh = _mm256_mul_ps(b.Slope, d);
  __m256 riseLow = _mm256_fmadd_ps(b.SlopeLow, d, _mm256_fmsub_ps(b.Slope, d, riseHigh));
  if constexpr (withDxLow) riseLow = _mm256_fmadd_ps(b.Slope, _mm256_loadu_ps(dxLow), riseLow);
  const __m256 levelled =
      _mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(h, b.High), riseHigh), _mm256_add_ps(riseLow, b.Low));
  const __m256 notBad = _mm256_cmp_ps(h, _mm256_set1_ps(kBadLimit), _CMP_GT_OQ);
  _mm256_storeu_ps(z, _mm256_blendv_ps(h, levelled, notBad));
  const __m256 counted = _mm256_and_ps(notBad, _mm256_cmp_ps(h, _mm256_set1_ps(kInfinity), _CMP_LT_OQ));
  b.Counted = _mm256_sub_epi32(b.Counted, _mm256_castps_si256(counted));
  const __m256 kept = _mm256_and_ps(counted, levelled);
  squares = _mm256_fmadd_ps(kept, kept, squares);
}

template <bool withDxLow>
__attribute__((target("avx2,fma"))) inline void SubtractSixteen(float* z, const float* dx, const float* dxLow,
                                                              LevelBlock& b) {
  SubtractEight<withDxLow>(z, dx, dxLow, b, b.SquaresA);
  SubtractEight<withDxLow>(z + 8, dx + 8, dxLow + (withDxLow ? 8 : 0), b, b.SquaresB);
}

__attribute__((target("avx2,fma"))) std::int64_t Total(__m256i v) {
  const __m128i pair = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  const __m128i quad = _mm_add_epi32(pair, _mm_unpackhi_epi64(pair, pair));
  return _mm_cvtsi128_si32(_mm_add_epi32(quad, _mm_shuffle_epi32(quad, 1)));
}

template <bool withDxLow>
__attribute__((target("avx2,fma"))) void SubtractLineAvx2(float* z, const Rise& rise, std::size_t count,
                                                        Split height, LevelSums& sums) {
  LevelBlock b{_mm256_set1_ps(height.High), _mm256_set1_ps(height.Low), _mm256_set1_ps(rise.Slope),
               _mm256_set1_ps(rise.SlopeLow), {}, {}, _mm256_setzero_si256()};
  const float* dxLow = rise.DxLow;
  std::size_t i = 0;
  while (count - i >= 16) {
    const std::size_t last = i + std::min(kFloatBlock, (count - i) / 16 * 16);
    b.SquaresA = _mm256_setzero_ps();
    b.SquaresB = _mm256_setzero_ps();
    for (; i < last; i += 16) SubtractSixteen<withDxLow>(z + i, rise.Dx + i, withDxLow ? dxLow + i : nullptr, b);
    sums.SquareSum += Total(_mm256_add_ps(b.SquaresA, b.SquaresB));
  }
  if (i < count) {
    // The last few columns go through the same sixteen lanes, the missing
    // ones padded with heights that are bad and so stay out of every sum.
    alignas(32) float zTail[16], dxTail[16] = {}, dxLowTail[16] = {};
    std::fill(std::begin(zTail), std::end(zTail), -kInfinity);
    const std::size_t rest = count - i;
    std::copy_n(z + i, rest, zTail);
    std::copy_n(rise.Dx + i, rest, dxTail);
    if constexpr (withDxLow) std::copy_n(dxLow + i, rest, dxLowTail);
    b.SquaresA = _mm256_setzero_ps();
    b.SquaresB = _mm256_setzero_ps();
    SubtractSixteen<withDxLow>(zTail, dxTail, dxLowTail, b);
    sums.SquareSum += Total(_mm256_add_ps(b.SquaresA, b.SquaresB));
    std::copy_n(zTail, rest, z + i);
  }
  sums.Good += Total(b.Counted);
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

bool ColumnOffsets(const float* x, std::size_t count, float x0, float* dx, float* dxLow) {
  bool anyLow = false;
  for (std::size_t i = 0; i < count; ++i) {
    // Exact in double for any coordinates a map holds.
    const double offset = static_cast<double>(x[i]) - static_cast<double>(x0);
    dx[i] = static_cast<float>(offset);
    dxLow[i] = static_cast<float>(offset - static_cast<double>(dx[i]));
    anyLow = anyLow || dxLow[i] != 0.0f;
  }
  return anyLow;
}

Rise RiseOf(double slopeX, const float* dx, const float* dxLow) {
  const Split slope = SplitDouble(slopeX);
  return {dx, dxLow, slope.High, slope.Low};
}

void SubtractLine(float* z, const Rise& rise, std::size_t count, double lineHeight, LevelSums& sums,
                  PlaneIsa isa) {
  const Split height = SplitDouble(lineHeight);
#ifdef VIEWER_PLANE_AVX2
  if (UseAvx2(isa)) {
    if (rise.DxLow != nullptr) {
      SubtractLineAvx2<true>(z, rise, count, height, sums);
    } else {
      SubtractLineAvx2<false>(z, rise, count, height, sums);
    }
    return;
  }
#endif
  (void)isa;
  SubtractLinePortable(z, rise, count, height, sums);
}

}  // namespace viewer::detail
