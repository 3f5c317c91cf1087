// Statistics, histograms and the cumulative table of the height-map holder.
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VIEWER_STATISTICS_AVX2 1
#endif

#include "bin_passes.h"
#include "bins.h"
#include "cpu_features.h"
#include "plane_sums.h"
#include "viewer/parallel_for.h"
#include "viewer/z_holder.h"

namespace viewer {

static_assert(kHistogramBins == detail::kHeightBins && kSnrBins == detail::kSnrValues);

namespace {

// Sums are combined in chunk order, and chunk bounds depend only on the
// number of points, so the mean is the same with any number of threads.
constexpr std::size_t kMaxChunks = 256;
constexpr std::size_t kMinChunkPoints = std::size_t{1} << 16;

std::size_t StatisticsChunk(std::size_t points) {
  return std::max(kMinChunkPoints, (points + kMaxChunks - 1) / kMaxChunks);
}

struct Partial {
  double sumZ = 0;
  std::uint64_t sumSnr = 0;
  std::int64_t good = 0;
  double minZ = std::numeric_limits<double>::infinity();
  double maxZ = -std::numeric_limits<double>::infinity();
  std::size_t minIndex = 0;
  std::size_t maxIndex = 0;
  TPlaneMoments plane;
};

// The same test as jobfile::IsBadZ, in float so that it vectorises: no float
// lies strictly between -1e10 and -9999999999.9999.
constexpr float kBadLimit = -1e10f;
static_assert(static_cast<double>(kBadLimit) <= -9999999999.9999);

// Points per block: extremes and sums vectorise over a block, and only a
// block that improves an extreme is scanned again (from cache) for the index
// of its first occurrence.
constexpr std::size_t kBlock = 2048;
// Independent partial sums per block, added in a fixed order.
constexpr std::size_t kLanes = 8;

// The points after the last whole group of lanes go to lane 0; then the
// lanes are added up in a fixed order.
template <bool kWithSnr>
void FinishBlock(const float* z, const std::uint8_t* snr, std::size_t i, std::size_t last,
                 std::array<double, kLanes>& sums, std::array<float, kLanes>& low, std::array<float, kLanes>& high,
                 std::uint64_t goods, std::uint64_t snrSum, float& blockLow, float& blockHigh, Partial& p) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (; i < last; ++i) {
    const float h = z[i];
    if (!(h > kBadLimit)) continue;
    low[0] = std::min(low[0], h);
    high[0] = std::max(high[0], h);
    sums[0] += static_cast<double>(h);
    ++goods;
    if constexpr (kWithSnr) snrSum += snr[i];
  }
  blockLow = kInf;
  blockHigh = -kInf;
  for (std::size_t l = 0; l < kLanes; ++l) {
    blockLow = std::min(blockLow, low[l]);
    blockHigh = std::max(blockHigh, high[l]);
    p.sumZ += sums[l];
  }
  p.sumSnr += snrSum;
  p.good += static_cast<std::int64_t>(goods);
}

// One block into lane-wise partials (lane l takes the points i with
// i - first = l mod 8), added up in a fixed order at the end of the block.
template <bool kWithSnr>
void ScanBlock(const float* z, const std::uint8_t* snr, std::size_t first, std::size_t last,
               float& blockLow, float& blockHigh, Partial& p) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  std::array<double, kLanes> sums{};
  std::array<float, kLanes> low, high;
  std::uint64_t goods = 0;
  std::uint64_t snrSum = 0;
  std::size_t i = first;
#if defined(__SSE2__)
  // Two sets of four lanes: two independent chains of additions.
  const __m128 limit = _mm_set1_ps(kBadLimit);
  const __m128 inf = _mm_set1_ps(kInf);
  const __m128 minusInf = _mm_set1_ps(-kInf);
  __m128 lowV[2] = {inf, inf};
  __m128 highV[2] = {minusInf, minusInf};
  __m128d sumV[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  __m128i countV = _mm_setzero_si128();
  for (; i + kLanes <= last; i += kLanes) {
    for (int half = 0; half < 2; ++half) {
      const __m128 h = _mm_loadu_ps(z + i + 4 * static_cast<std::size_t>(half));
      const __m128 good = _mm_cmpgt_ps(h, limit);
      lowV[half] = _mm_min_ps(_mm_or_ps(_mm_and_ps(good, h), _mm_andnot_ps(good, inf)), lowV[half]);
      highV[half] = _mm_max_ps(_mm_or_ps(_mm_and_ps(good, h), _mm_andnot_ps(good, minusInf)), highV[half]);
      const __m128d goodLow = _mm_castps_pd(_mm_unpacklo_ps(good, good));
      const __m128d goodHigh = _mm_castps_pd(_mm_unpackhi_ps(good, good));
      sumV[2 * half] = _mm_add_pd(sumV[2 * half], _mm_and_pd(_mm_cvtps_pd(h), goodLow));
      sumV[2 * half + 1] =
          _mm_add_pd(sumV[2 * half + 1], _mm_and_pd(_mm_cvtps_pd(_mm_movehl_ps(h, h)), goodHigh));
      countV = _mm_sub_epi32(countV, _mm_castps_si128(good));
      if constexpr (kWithSnr) {
        const int mask = _mm_movemask_ps(good);
        const std::uint8_t* bytes = snr + i + 4 * static_cast<std::size_t>(half);
        if (mask == 0xF) {
          snrSum += static_cast<std::uint64_t>(bytes[0] + bytes[1] + bytes[2] + bytes[3]);
        } else {
          for (int l = 0; l < 4; ++l) {
            if ((mask >> l) & 1) snrSum += bytes[l];
          }
        }
      }
    }
  }
  for (int half = 0; half < 2; ++half) {
    _mm_storeu_ps(low.data() + 4 * half, lowV[half]);
    _mm_storeu_ps(high.data() + 4 * half, highV[half]);
  }
  for (int k = 0; k < 4; ++k) _mm_storeu_pd(sums.data() + 2 * k, sumV[k]);
  alignas(16) std::array<std::int32_t, 4> counts;
  _mm_store_si128(reinterpret_cast<__m128i*>(counts.data()), countV);
  for (std::int32_t n : counts) goods += static_cast<std::uint64_t>(n);
#else
  low.fill(kInf);
  high.fill(-kInf);
  for (; i + kLanes <= last; i += kLanes) {
    for (std::size_t l = 0; l < kLanes; ++l) {
      const float h = z[i + l];
      if (!(h > kBadLimit)) continue;
      low[l] = std::min(low[l], h);
      high[l] = std::max(high[l], h);
      sums[l] += static_cast<double>(h);
      ++goods;
      if constexpr (kWithSnr) snrSum += snr[i + l];
    }
  }
#endif
  FinishBlock<kWithSnr>(z, snr, i, last, sums, low, high, goods, snrSum, blockLow, blockHigh, p);
}

#ifdef VIEWER_STATISTICS_AVX2

// Where the plane's sums of a block stand: the line and column of the next
// point, and the sums of the line's stretch taken so far point by point.
// The vector sums stay in the block's loop, in registers.
struct PlaneStretch {
  const detail::PlaneGrid* Grid = nullptr;
  std::size_t Line = 0;
  std::size_t Column = 0;
  detail::LineSums Sums;
};

void AddBadPoint(float dx, detail::LineSums& sums) {
  const auto d = static_cast<double>(dx);
  ++sums.Bad;
  sums.BadDx += d;
  sums.BadDxDx += d * d;
}

// Hands the stretch's sums out.
void EndStretch(PlaneStretch& s, TPlaneMoments& out) {
  const detail::PlaneGrid& grid = *s.Grid;
  detail::AddLineToMoments(s.Sums, static_cast<double>(grid.Y[s.Line]) - grid.Origin.Y, out);
  s.Sums = {};
}

// Points one by one: a group of eight that runs over a line's end, and the
// points after a block's last whole group.
void AddPointsOneByOne(const float* z, std::size_t count, PlaneStretch& s, TPlaneMoments& out) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const detail::PlaneGrid& grid = *s.Grid;
  for (std::size_t k = 0; k < count; ++k) {
    const float dx = grid.X[s.Column] - grid.Origin.X;
    if (z[k] > kBadLimit && z[k] < kInf) {
      const auto dz = static_cast<double>(z[k] - grid.Origin.Z);
      s.Sums.Dz += dz;
      s.Sums.DxDz += static_cast<double>(dx) * dz;
    } else {
      AddBadPoint(dx, s.Sums);
    }
    if (++s.Column == grid.Columns) {
      EndStretch(s, out);
      ++s.Line;
      s.Column = 0;
    }
  }
}

// The vector sums of the plane over a run of whole groups within one line:
// the products dx dz in float over a few groups and then in double, as the
// fit's own pass takes them. The heights' own sum over the run is the
// difference of the statistics' sums at its ends, less the origin's height
// for every good point: read at the run's start (RunSum, RunCount) and end.
struct PlaneVectors {
  __m256d DxDzLow, DxDzHigh;
  __m256 DxDz;
  int Groups;
  double RunSum;
  std::int64_t RunCount;
};
// Eight additions per lane keep a float sum within a millionth of its size.
constexpr int kFloatGroups = 8;

__attribute__((target("avx2,fma"))) inline void FoldProducts(PlaneVectors& v) {
  v.DxDzLow = _mm256_add_pd(v.DxDzLow, _mm256_cvtps_pd(_mm256_castps256_ps128(v.DxDz)));
  v.DxDzHigh = _mm256_add_pd(v.DxDzHigh, _mm256_cvtps_pd(_mm256_extractf128_ps(v.DxDz, 1)));
  v.DxDz = _mm256_setzero_ps();
  v.Groups = 0;
}

__attribute__((target("avx2,fma"))) inline double Total(__m256d v) {
  const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
}

// The statistics' good count, kept as negated masks.
__attribute__((target("avx2,fma"))) inline std::int64_t Total(__m256i counts) {
  __m128i four = _mm_add_epi32(_mm256_castsi256_si128(counts), _mm256_extracti128_si256(counts, 1));
  four = _mm_add_epi32(four, _mm_shuffle_epi32(four, 0x4E));
  four = _mm_add_epi32(four, _mm_shuffle_epi32(four, 0xB1));
  return _mm_cvtsi128_si32(four);
}

__attribute__((target("avx2,fma"))) inline void StartRun(PlaneVectors& v, __m256d sumLow, __m256d sumHigh,
                                                         __m256i counts) {
  v.DxDzLow = v.DxDzHigh = _mm256_setzero_pd();
  v.DxDz = _mm256_setzero_ps();
  v.Groups = 0;
  v.RunSum = Total(_mm256_add_pd(sumLow, sumHigh));
  v.RunCount = Total(counts);
}

// Moves the run's sums into the stretch's and starts the next run here.
__attribute__((target("avx2,fma"))) inline void EndRun(PlaneVectors& v, __m256d sumLow, __m256d sumHigh,
                                                       __m256i counts, float z0, detail::LineSums& sums) {
  FoldProducts(v);
  sums.DxDz += Total(_mm256_add_pd(v.DxDzLow, v.DxDzHigh));
  const double runSum = v.RunSum;
  const std::int64_t runCount = v.RunCount;
  StartRun(v, sumLow, sumHigh, counts);
  sums.Dz += (v.RunSum - runSum) - static_cast<double>(v.RunCount - runCount) * static_cast<double>(z0);
}

// Eight points of one line, h their heights and good the statistics' mask
// (a height of +inf counts there, and spoils the sums: see
// ComputeStatistics).
__attribute__((target("avx2,fma"))) inline void AddEightToPlane(__m256 h, __m256 good, __m256 x0, __m256 z0,
                                                                PlaneStretch& s, PlaneVectors& v) {
  const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(s.Grid->X + s.Column), x0);
  if (const int bits = _mm256_movemask_ps(good); bits != 0xFF) {
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, dx);
    for (int lane = 0; lane < 8; ++lane) {
      if ((bits & (1 << lane)) == 0) AddBadPoint(lanes[lane], s.Sums);
    }
  }
  // A bad point adds an exact zero.
  const __m256 dz = _mm256_sub_ps(_mm256_blendv_ps(z0, h, good), z0);
  v.DxDz = _mm256_fmadd_ps(dx, dz, v.DxDz);
  if (++v.Groups == kFloatGroups) FoldProducts(v);
}

// ScanBlock in eight lanes at once, the same lanes adding the same values in
// the same order, and with a grid the plane's sums in the same reading.
template <bool kWithSnr, bool kWithPlane>
__attribute__((target("avx2,fma"))) void ScanBlockAvx2(const float* z, const std::uint8_t* snr,
                                                       const detail::PlaneGrid* grid, std::size_t first,
                                                       std::size_t last, float& blockLow, float& blockHigh,
                                                       Partial& p) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const __m256 limit = _mm256_set1_ps(kBadLimit);
  const __m256 inf = _mm256_set1_ps(kInf);
  const __m256 minusInf = _mm256_set1_ps(-kInf);
  __m256 lowV = inf;
  __m256 highV = minusInf;
  __m256d sumLow = _mm256_setzero_pd();
  __m256d sumHigh = _mm256_setzero_pd();
  __m256i countV = _mm256_setzero_si256();
  std::uint64_t snrSum = 0;
  PlaneStretch stretch;
  PlaneVectors plane;
  __m256 x0 = _mm256_setzero_ps(), z0 = _mm256_setzero_ps();
  if constexpr (kWithPlane) {
    stretch = {grid, first / grid->Columns, first % grid->Columns, {}};
    StartRun(plane, sumLow, sumHigh, countV);
    x0 = _mm256_set1_ps(grid->Origin.X);
    z0 = _mm256_set1_ps(grid->Origin.Z);
  }
  std::size_t i = first;
  for (; i + kLanes <= last; i += kLanes) {
    const __m256 h = _mm256_loadu_ps(z + i);
    const __m256 good = _mm256_cmp_ps(h, limit, _CMP_GT_OQ);
    bool overLineEnd = false;
    if constexpr (kWithPlane) {
      overLineEnd = stretch.Column + kLanes > grid->Columns;
      if (overLineEnd) EndRun(plane, sumLow, sumHigh, countV, grid->Origin.Z, stretch.Sums);
    }
    lowV = _mm256_min_ps(_mm256_blendv_ps(inf, h, good), lowV);
    highV = _mm256_max_ps(_mm256_blendv_ps(minusInf, h, good), highV);
    // A bad height adds +0, as the two-lane form's masked sum does.
    const __m256 kept = _mm256_and_ps(h, good);
    sumLow = _mm256_add_pd(sumLow, _mm256_cvtps_pd(_mm256_castps256_ps128(kept)));
    sumHigh = _mm256_add_pd(sumHigh, _mm256_cvtps_pd(_mm256_extractf128_ps(kept, 1)));
    countV = _mm256_sub_epi32(countV, _mm256_castps_si256(good));
    if constexpr (kWithSnr) {
      const int mask = _mm256_movemask_ps(good);
      const std::uint8_t* bytes = snr + i;
      if (mask == 0xFF) {
        snrSum += static_cast<std::uint64_t>(bytes[0] + bytes[1] + bytes[2] + bytes[3] + bytes[4] + bytes[5] +
                                             bytes[6] + bytes[7]);
      } else {
        for (int l = 0; l < 8; ++l) {
          if ((mask >> l) & 1) snrSum += bytes[l];
        }
      }
    }
    if constexpr (kWithPlane) {
      if (!overLineEnd) {
        AddEightToPlane(h, good, x0, z0, stretch, plane);
        stretch.Column += kLanes;
        if (stretch.Column == grid->Columns) {
          EndRun(plane, sumLow, sumHigh, countV, grid->Origin.Z, stretch.Sums);
          EndStretch(stretch, p.plane);
          ++stretch.Line;
          stretch.Column = 0;
        }
      } else {
        AddPointsOneByOne(z + i, kLanes, stretch, p.plane);
        StartRun(plane, sumLow, sumHigh, countV);
      }
    }
  }
  if constexpr (kWithPlane) {
    EndRun(plane, sumLow, sumHigh, countV, grid->Origin.Z, stretch.Sums);
    AddPointsOneByOne(z + i, last - i, stretch, p.plane);
    // At a line's start the line before has handed out its sums already
    // (and past the map's last line there is no line to take them).
    if (stretch.Column != 0) EndStretch(stretch, p.plane);
  }
  std::array<double, kLanes> sums;
  std::array<float, kLanes> low, high;
  _mm256_storeu_ps(low.data(), lowV);
  _mm256_storeu_ps(high.data(), highV);
  _mm256_storeu_pd(sums.data(), sumLow);
  _mm256_storeu_pd(sums.data() + 4, sumHigh);
  alignas(32) std::array<std::int32_t, kLanes> counts;
  _mm256_store_si256(reinterpret_cast<__m256i*>(counts.data()), countV);
  std::uint64_t goods = 0;
  for (std::int32_t n : counts) goods += static_cast<std::uint64_t>(n);
  FinishBlock<kWithSnr>(z, snr, i, last, sums, low, high, goods, snrSum, blockLow, blockHigh, p);
}

#endif

// The widest form this processor runs; the two give the same statistics.
void ScanBlockBest(const float* z, const std::uint8_t* snr, const detail::PlaneGrid* grid, std::size_t first,
                   std::size_t last, float& blockLow, float& blockHigh, Partial& p) {
#ifdef VIEWER_STATISTICS_AVX2
  if (detail::HasAvx2()) {
    if (snr != nullptr && grid != nullptr) {
      ScanBlockAvx2<true, true>(z, snr, grid, first, last, blockLow, blockHigh, p);
    } else if (snr != nullptr) {
      ScanBlockAvx2<true, false>(z, snr, grid, first, last, blockLow, blockHigh, p);
    } else if (grid != nullptr) {
      ScanBlockAvx2<false, true>(z, snr, grid, first, last, blockLow, blockHigh, p);
    } else {
      ScanBlockAvx2<false, false>(z, snr, grid, first, last, blockLow, blockHigh, p);
    }
    return;
  }
#endif
  if (snr != nullptr) {
    ScanBlock<true>(z, snr, first, last, blockLow, blockHigh, p);
  } else {
    ScanBlock<false>(z, snr, first, last, blockLow, blockHigh, p);
  }
  if (grid != nullptr) detail::AddPlaneSums(z, *grid, first, last, p.plane);
}

// With a grid, the plane's sums are gathered too, each block while it is
// still in cache.
void ScanChunk(const float* z, const std::uint8_t* snr, const detail::PlaneGrid* grid, std::size_t begin,
               std::size_t end, Partial& p) {
  float lowest = std::numeric_limits<float>::infinity();
  float highest = -std::numeric_limits<float>::infinity();
  for (std::size_t first = begin; first < end; first += kBlock) {
    const std::size_t last = std::min(end, first + kBlock);
    float blockLow = 0, blockHigh = 0;
    ScanBlockBest(z, snr, grid, first, last, blockLow, blockHigh, p);
    if (blockLow < lowest) {
      lowest = blockLow;
      p.minIndex = static_cast<std::size_t>(std::find(z + first, z + last, blockLow) - z);
    }
    if (blockHigh > highest) {
      highest = blockHigh;
      p.maxIndex = static_cast<std::size_t>(std::find(z + first, z + last, blockHigh) - z);
    }
  }
  p.minZ = static_cast<double>(lowest);
  p.maxZ = static_cast<double>(highest);
}

}  // namespace

void TZHolder::ComputeStatistics() {
  const std::size_t points = std::min(static_cast<std::size_t>(std::max(Points, 0)), z_->size());
  const bool haveSnr = snr_->size() >= points && points > 0;
  const std::size_t chunk = StatisticsChunk(points);
  moments_.reset();
  std::optional<detail::PlaneGrid> grid;
  if (static_cast<std::int64_t>(points) == static_cast<std::int64_t>(PointsX) * PointsY) {
    grid = detail::PlaneGridOf(*x_, *y_, *z_, PointsX, PointsY);
  }
  std::array<Partial, kMaxChunks> partials{};
  for (Partial& p : partials) p.plane.Origin = grid ? grid->Origin : TPlaneOrigin{};
  ParallelFor(points, chunk, [&](std::size_t k, std::size_t begin, std::size_t end) {
    ScanChunk(z_->data(), haveSnr ? snr_->data() : nullptr, grid ? &*grid : nullptr, begin, end, partials[k]);
  });

  Partial all;
  for (std::size_t k = 0; k < ChunkCount(points, chunk); ++k) {
    const Partial& p = partials[k];
    // Strict comparisons: the first occurrence wins across chunks too.
    if (p.minZ < all.minZ) {
      all.minZ = p.minZ;
      all.minIndex = p.minIndex;
    }
    if (p.maxZ > all.maxZ) {
      all.maxZ = p.maxZ;
      all.maxIndex = p.maxIndex;
    }
    all.sumZ += p.sumZ;
    all.sumSnr += p.sumSnr;
    all.good += p.good;
    detail::AddPlaneMoments(p.plane, all.plane);
  }
  // A height of +inf counts in the statistics, and would spoil the plane's
  // sums gathered beside them: the fit then reads the heights itself.
  if (grid && all.maxZ < std::numeric_limits<double>::infinity()) {
    all.plane.Origin = grid->Origin;
    moments_ = all.plane;
    momentsSource_ = MomentsSourceNow();
  }
  GoodPoints = static_cast<std::int32_t>(all.good);
  MinZ = all.good > 0 ? static_cast<float>(all.minZ) : 0.0f;
  MaxZ = all.good > 0 ? static_cast<float>(all.maxZ) : 0.0f;
  MinIndex = static_cast<std::int32_t>(all.minIndex);
  MaxIndex = static_cast<std::int32_t>(all.maxIndex);
  RangeZ = MaxZ - MinZ;
  if (RangeZ == 0) RangeZ = 1;
  AverageZ = all.good > 0 ? static_cast<float>(all.sumZ / static_cast<double>(all.good)) : 0.0f;
  AverageSnr = all.good > 0 && haveSnr
                   ? static_cast<std::uint8_t>(all.sumSnr / static_cast<std::uint64_t>(all.good))
                   : std::uint8_t{0};
  BadPoints = Points - GoodPoints;
}

const TPlaneMoments* TZHolder::PlaneMoments() const {
  return moments_ && momentsSource_ == MomentsSourceNow() ? &*moments_ : nullptr;
}

void TZHolder::ComputeHistograms() {
  ZHistogram.fill(0);
  SnrHistogram.fill(0);
  const std::size_t points = std::min(static_cast<std::size_t>(std::max(Points, 0)), z_->size());
  if (points == 0) return;
  const float* z = z_->data();
  const bool haveSnr = snr_->size() >= points;
  const std::uint8_t* snr = snr_->data();
  // Counts add up the same in any order: one slice per thread, each with
  // tables on its stack, merged under a lock.
  const std::size_t threads = ThreadCount();
  const std::size_t slice = std::max(kMinChunkPoints, (points + threads - 1) / threads);
  const detail::BinMapper binOf(MinZ, BinWidth, kHistogramBins);
  std::mutex merge;
  ParallelFor(points, slice, [&](std::size_t, std::size_t begin, std::size_t end) {
    detail::BinCounts counts;
    detail::CountBins(binOf, z + begin, haveSnr ? snr + begin : nullptr, end - begin, counts);
    const std::lock_guard lock(merge);
    for (std::size_t b = 0; b < ZHistogram.size(); ++b) {
      for (const auto& table : counts.Heights) ZHistogram[b] += table[b];
    }
    for (std::size_t b = 0; b < SnrHistogram.size(); ++b) SnrHistogram[b] += counts.Snr[b];
  });
}

void TZHolder::ComputeCumulative() {
  // From the running count rather than by adding float shares bin after bin,
  // which drifts by thousands of roundings over the table.
  Cumulative[0] = 0;
  std::int64_t below = 0;
  for (std::size_t i = 1; i < Cumulative.size(); ++i) {
    below += ZHistogram[i - 1];
    Cumulative[i] = GoodPoints > 0
                        ? static_cast<float>(static_cast<double>(below) / static_cast<double>(GoodPoints))
                        : 0.0f;
  }
}

}  // namespace viewer
