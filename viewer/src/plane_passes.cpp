#include "plane_passes.h"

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

void AddBad(double dx, LineSums& sums) {
  ++sums.Bad;
  sums.BadDx += dx;
  sums.BadDxDx += dx * dx;
}

void AddLineSumsPortable(const float* z, const float* x, std::size_t count, double x0, float z0, LineSums& sums) {
  double dzSum = 0, dxdzSum = 0, dzdzSum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double dx = static_cast<double>(x[i]) - x0;
    if (!Good(z[i])) {
      AddBad(dx, sums);
      continue;
    }
    const double dz = static_cast<double>(z[i]) - static_cast<double>(z0);
    dzSum += dz;
    dxdzSum += dx * dz;
    dzdzSum += dz * dz;
  }
  sums.Dz += dzSum;
  sums.DxDz += dxdzSum;
  sums.DzDz += dzdzSum;
}

// A double as a float near it and the small rest. The plane's height at a
// line's origin, split so, loses nothing on a map far from zero when the
// two are taken off one after the other; the slope, split so, keeps a
// steep map's levelled slope at double precision.
struct Split {
  float High;
  float Low;
};
Split SplitDouble(double value) {
  const auto high = static_cast<float>(value);
  return {high, static_cast<float>(value - static_cast<double>(high))};
}

void SubtractLinePortable(float* z, const float* x, std::size_t count, float x0, Split slope, Split height) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!Good(z[i])) continue;
    const float dx = x[i] - x0;
    z[i] = (z[i] - height.High) - (slope.High * dx + (slope.Low * dx + height.Low));
  }
}

#ifdef VIEWER_PLANE_AVX2

__attribute__((target("avx2,fma"))) inline __m256 GoodMask(__m256 z) {
  return _mm256_and_ps(_mm256_cmp_ps(z, _mm256_set1_ps(kBadLimit), _CMP_GT_OQ),
                       _mm256_cmp_ps(z, _mm256_set1_ps(kInfinity), _CMP_LT_OQ));
}

__attribute__((target("avx2,fma"))) double Total(__m256d v) {
  const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

// Eight points a step: a bad point is replaced by z0, so that it adds an
// exact zero to the height sums and no branch is needed; the rare group
// holding one is also counted point by point for the grid's moments.
__attribute__((target("avx2,fma"))) void AddLineSumsAvx2(const float* z, const float* x, std::size_t count,
                                                       double x0, float z0, LineSums& sums) {
  const __m256 z0f = _mm256_set1_ps(z0);
  const __m256d z0d = _mm256_set1_pd(static_cast<double>(z0));
  const __m256d x0d = _mm256_set1_pd(x0);
  __m256d dzLow = _mm256_setzero_pd(), dzHigh = _mm256_setzero_pd();
  __m256d dxdzLow = _mm256_setzero_pd(), dxdzHigh = _mm256_setzero_pd();
  __m256d dzdzLow = _mm256_setzero_pd(), dzdzHigh = _mm256_setzero_pd();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256 h = _mm256_loadu_ps(z + i);
    const __m256 good = GoodMask(h);
    if (const int bits = _mm256_movemask_ps(good); bits != 0xFF) {
      for (int lane = 0; lane < 8; ++lane) {
        if ((bits & (1 << lane)) == 0) AddBad(static_cast<double>(x[i + static_cast<std::size_t>(lane)]) - x0, sums);
      }
    }
    h = _mm256_blendv_ps(z0f, h, good);
    const __m256 xs = _mm256_loadu_ps(x + i);
    const __m256d dz0 = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(h)), z0d);
    const __m256d dz1 = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(h, 1)), z0d);
    const __m256d dx0 = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(xs)), x0d);
    const __m256d dx1 = _mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(xs, 1)), x0d);
    dzLow = _mm256_add_pd(dzLow, dz0);
    dzHigh = _mm256_add_pd(dzHigh, dz1);
    dxdzLow = _mm256_fmadd_pd(dx0, dz0, dxdzLow);
    dxdzHigh = _mm256_fmadd_pd(dx1, dz1, dxdzHigh);
    dzdzLow = _mm256_fmadd_pd(dz0, dz0, dzdzLow);
    dzdzHigh = _mm256_fmadd_pd(dz1, dz1, dzdzHigh);
  }
  sums.Dz += Total(_mm256_add_pd(dzLow, dzHigh));
  sums.DxDz += Total(_mm256_add_pd(dxdzLow, dxdzHigh));
  sums.DzDz += Total(_mm256_add_pd(dzdzLow, dzdzHigh));
  AddLineSumsPortable(z + i, x + i, count - i, x0, z0, sums);
}

__attribute__((target("avx2,fma"))) void SubtractLineAvx2(float* z, const float* x, std::size_t count, float x0,
                                                        Split slope, Split height) {
  const __m256 x0v = _mm256_set1_ps(x0);
  const __m256 slopeHigh = _mm256_set1_ps(slope.High);
  const __m256 slopeLow = _mm256_set1_ps(slope.Low);
  const __m256 high = _mm256_set1_ps(height.High);
  const __m256 low = _mm256_set1_ps(height.Low);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 h = _mm256_loadu_ps(z + i);
    const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(x + i), x0v);
    const __m256 along =
        _mm256_add_ps(_mm256_mul_ps(slopeHigh, dx), _mm256_add_ps(_mm256_mul_ps(slopeLow, dx), low));
    const __m256 levelled = _mm256_sub_ps(_mm256_sub_ps(h, high), along);
    _mm256_storeu_ps(z + i, _mm256_blendv_ps(h, levelled, GoodMask(h)));
  }
  SubtractLinePortable(z + i, x + i, count - i, x0, slope, height);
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

void AddLineSums(const float* z, const float* x, std::size_t count, double x0, float z0, LineSums& sums,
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

void SubtractLine(float* z, const float* x, std::size_t count, float x0, double slopeX, double lineHeight,
                  PlaneIsa isa) {
  const Split slope = SplitDouble(slopeX);
  const Split height = SplitDouble(lineHeight);
#ifdef VIEWER_PLANE_AVX2
  if (UseAvx2(isa)) {
    SubtractLineAvx2(z, x, count, x0, slope, height);
    return;
  }
#endif
  (void)isa;
  SubtractLinePortable(z, x, count, x0, slope, height);
}

float ExactOrigin(const float* v, std::size_t count) {
  if (count == 0) return 0.0f;
  const float origin = v[0];
  for (std::size_t i = 0; i < count; ++i) {
    // Within a factor of two of the origin and of its sign: the difference
    // is exact (Sterbenz).
    const bool near = origin > 0 ? v[i] >= origin / 2 && v[i] <= origin * 2
                                 : v[i] <= origin / 2 && v[i] >= origin * 2;
    if (!near) return 0.0f;
  }
  return origin;
}

}  // namespace viewer::detail
