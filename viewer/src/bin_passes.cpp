// Heights to bins for the histograms and the colouring. The bin of a height
// is worked out eight at a time in float; the rare lanes whose float quotient
// lies so near a half that it could round differently from the exact one are
// redone by BinMapper, so every bin is that of the exact mapping.
#include "bin_passes.h"

#include <algorithm>
#include <cstdint>

#include "cpu_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VIEWER_BIN_AVX2 1
#include <immintrin.h>
#endif

namespace viewer::detail {

namespace {

constexpr float kBadLimit = -1e10f;  // the bad-height test in float; NaN is bad too
constexpr std::size_t kBatch = 256;

void CountPortable(const BinMapper& binOf, const float* z, const std::uint8_t* snr, std::size_t count,
                   BinCounts& counts) {
  std::array<std::int32_t, kBatch> batch;
  for (std::size_t first = 0; first < count; first += kBatch) {
    const std::size_t n = std::min(kBatch, count - first);
    binOf.Many(z + first, n, batch.data());
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t slot = batch[j] < 0 ? kBadSlot : static_cast<std::size_t>(batch[j]);
      ++counts.Heights[j % BinCounts::kTables][slot];
      if (snr != nullptr) ++counts.Snr[slot == kBadSlot ? kSnrValues : snr[first + j]];
    }
  }
}

void ColorPortable(const BinMapper& binOf, const float* z, std::size_t count,
                   const std::array<std::uint32_t, kHeightBins + 1>& table, std::uint32_t* colors) {
  std::array<std::int32_t, kBatch> batch;
  for (std::size_t first = 0; first < count; first += kBatch) {
    const std::size_t n = std::min(kBatch, count - first);
    binOf.Many(z + first, n, batch.data());
    for (std::size_t j = 0; j < n; ++j) {
      colors[first + j] = table[batch[j] < 0 ? kBadSlot : static_cast<std::size_t>(batch[j])];
    }
  }
}

#if VIEWER_BIN_AVX2

// The quotient is the float difference times the reciprocal held in two
// floats, rounded once by a fused multiply-add: two roundings of at most 2^-24
// relative, so below 8070 it is within 9.7e-4 of the double quotient. Only a
// quotient nearer than this margin to a half can round to another whole
// number; the margin sets how often a lane is redone (0.25 %).
constexpr float kNearHalf = 0.5f - 1.25e-3f;

// Heights are fetched this far ahead (4 kB): on large maps the processor's
// own prefetching left the histogram pass waiting for memory (a third
// slower, measured).
constexpr std::size_t kAhead = 1024;
constexpr std::size_t kLineFloats = 16;  // a 64-byte cache line

struct Avx2Mapper {
  __m256 limit, minZ, cap, reciprocal, reciprocalRest, zero, above, top, sign, nearHalf, bad;
};

__attribute__((target("avx2,fma"))) Avx2Mapper MakeAvx2Mapper(const BinMapper& binOf) {
  return {_mm256_set1_ps(kBadLimit),
          _mm256_set1_ps(binOf.MinZFloat()),
          _mm256_set1_ps(binOf.DifferenceCapFloat()),
          _mm256_set1_ps(binOf.ReciprocalFloat()),
          _mm256_set1_ps(binOf.ReciprocalRestFloat()),
          _mm256_setzero_ps(),
          _mm256_set1_ps(binOf.TopFloat() + 1),
          _mm256_set1_ps(binOf.TopFloat()),
          _mm256_set1_ps(-0.0f),
          _mm256_set1_ps(kNearHalf),
          _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(kBadSlot)))};
}

// Slots of z[0, 8); `near` gets a bit for each good lane to redo exactly.
__attribute__((target("avx2,fma"))) inline __m256i Slots8(const Avx2Mapper& m, const float* z, int& near) {
  const __m256 h = _mm256_loadu_ps(z);
  const __m256 good = _mm256_cmp_ps(h, m.limit, _CMP_GT_OQ);
  // max() before min(): a NaN quotient (never a good point's) becomes 0.
  // Held below the cap: an infinite difference times the two reciprocal
  // parts of opposite signs would make NaN.
  const __m256 difference = _mm256_min_ps(_mm256_sub_ps(h, m.minZ), m.cap);
  const __m256 product = _mm256_fmadd_ps(difference, m.reciprocal, _mm256_mul_ps(difference, m.reciprocalRest));
  const __m256 quotient = _mm256_min_ps(_mm256_max_ps(product, m.zero), m.above);
  const __m256 whole = _mm256_round_ps(quotient, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  const __m256 distance = _mm256_andnot_ps(m.sign, _mm256_sub_ps(quotient, whole));
  near = _mm256_movemask_ps(_mm256_and_ps(_mm256_cmp_ps(distance, m.nearHalf, _CMP_GT_OQ), good));
  const __m256i bin = _mm256_cvttps_epi32(_mm256_min_ps(whole, m.top));
  return _mm256_castps_si256(_mm256_blendv_ps(m.bad, _mm256_castsi256_ps(bin), good));
}

void RedoNear(const BinMapper& binOf, const float* z, int near, std::int32_t* slots) {
  for (unsigned lanes = static_cast<unsigned>(near); lanes != 0; lanes &= lanes - 1) {
    const auto lane = static_cast<std::size_t>(__builtin_ctz(lanes));
    slots[lane] = binOf(z[lane]);
  }
}

__attribute__((target("avx2,fma"))) void CountAvx2(const BinMapper& binOf, const float* z, const std::uint8_t* snr,
                                                std::size_t count, BinCounts& counts) {
  const Avx2Mapper m = MakeAvx2Mapper(binOf);
  // The slots of a block first, then its increments.
  constexpr std::size_t kBlock = 64;
  alignas(32) std::array<std::int32_t, kBlock> slots;
  auto& tables = counts.Heights;
  static_assert(BinCounts::kTables == 4);
  std::size_t first = 0;
  for (; first + kBlock <= count; first += kBlock) {
    for (std::size_t k = 0; k < kBlock; k += kLineFloats) {
      _mm_prefetch(reinterpret_cast<const char*>(z + first + k + kAhead), _MM_HINT_T0);
    }
    for (std::size_t k = 0; k < kBlock; k += 8) {
      int near = 0;
      const __m256i s = Slots8(m, z + first + k, near);
      _mm256_store_si256(reinterpret_cast<__m256i*>(slots.data() + k), s);
      if (near != 0) RedoNear(binOf, z + first + k, near, slots.data() + k);
    }
    for (std::size_t j = 0; j < kBlock; j += 4) {
      ++tables[0][static_cast<std::size_t>(slots[j])];
      ++tables[1][static_cast<std::size_t>(slots[j + 1])];
      ++tables[2][static_cast<std::size_t>(slots[j + 2])];
      ++tables[3][static_cast<std::size_t>(slots[j + 3])];
    }
    if (snr != nullptr) {
      for (std::size_t j = 0; j < kBlock; ++j) {
        ++counts.Snr[static_cast<std::size_t>(slots[j]) == kBadSlot ? kSnrValues : snr[first + j]];
      }
    }
  }
  CountPortable(binOf, z + first, snr == nullptr ? nullptr : snr + first, count - first, counts);
}

__attribute__((target("avx2,fma"))) void ColorAvx2(const BinMapper& binOf, const float* z, std::size_t count,
                                                const std::array<std::uint32_t, kHeightBins + 1>& table,
                                                std::uint32_t* colors, bool streamed) {
  const Avx2Mapper m = MakeAvx2Mapper(binOf);
  // The table is read as int, the same object representation.
  const int* base = reinterpret_cast<const int*>(table.data());
  const bool stream = streamed && reinterpret_cast<std::uintptr_t>(colors) % 16 == 0;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    if (i % kLineFloats == 0) _mm_prefetch(reinterpret_cast<const char*>(z + i + kAhead), _MM_HINT_T0);
    int near = 0;
    __m256i s = Slots8(m, z + i, near);
    if (near != 0) {
      alignas(32) std::array<std::int32_t, 8> slots;
      _mm256_store_si256(reinterpret_cast<__m256i*>(slots.data()), s);
      RedoNear(binOf, z + i, near, slots.data());
      s = _mm256_load_si256(reinterpret_cast<const __m256i*>(slots.data()));
    }
    const __m256i found = _mm256_i32gather_epi32(base, s, 4);
    if (stream) {
      auto* to = reinterpret_cast<__m128i*>(colors + i);
      _mm_stream_si128(to, _mm256_castsi256_si128(found));
      _mm_stream_si128(to + 1, _mm256_extracti128_si256(found, 1));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(colors + i), found);
    }
  }
  if (stream) _mm_sfence();
  ColorPortable(binOf, z + i, count - i, table, colors + i);
}

bool UseAvx2(BinIsa isa) { return isa != BinIsa::Portable && HasAvx2(); }

#endif

}  // namespace

bool BinIsaAvailable(BinIsa isa) { return isa != BinIsa::Avx2 || HasAvx2(); }

void CountBins(const BinMapper& binOf, const float* z, const std::uint8_t* snr, std::size_t count,
               BinCounts& counts, BinIsa isa) {
#if VIEWER_BIN_AVX2
  if (UseAvx2(isa)) {
    CountAvx2(binOf, z, snr, count, counts);
    return;
  }
#endif
  CountPortable(binOf, z, snr, count, counts);
}

void ColorBins(const BinMapper& binOf, const float* z, std::size_t count,
               const std::array<std::uint32_t, kHeightBins + 1>& table, std::uint32_t* colors, bool streamed,
               BinIsa isa) {
#if VIEWER_BIN_AVX2
  if (UseAvx2(isa)) {
    ColorAvx2(binOf, z, count, table, colors, streamed);
    return;
  }
#endif
  ColorPortable(binOf, z, count, table, colors);
}

}  // namespace viewer::detail
