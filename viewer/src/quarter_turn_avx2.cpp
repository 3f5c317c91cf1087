// A quarter turn moves each 8 x 8 tile to where the turn takes it, four
// tiles at a time around a ring of the grid, each transposed in registers
// and its rows stored in reverse (clockwise) or read in reverse (counter-
// clockwise). Every value is read once and written once, where a
// transposition followed by a flip moves it twice.
#include "quarter_turn.h"

#include <immintrin.h>

#include <cstddef>

#include "cpu_features.h"
#include "viewer/parallel_for.h"

namespace viewer::detail {

namespace {

constexpr std::size_t kTile = 8;

struct Tile {
  __m256 rows[kTile];
};

__attribute__((target("avx2"))) inline void Transpose(Tile& t) {
  __m256* r = t.rows;
  const __m256 a0 = _mm256_unpacklo_ps(r[0], r[1]);
  const __m256 a1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 a2 = _mm256_unpacklo_ps(r[2], r[3]);
  const __m256 a3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 a4 = _mm256_unpacklo_ps(r[4], r[5]);
  const __m256 a5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 a6 = _mm256_unpacklo_ps(r[6], r[7]);
  const __m256 a7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 b0 = _mm256_shuffle_ps(a0, a2, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b1 = _mm256_shuffle_ps(a0, a2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 b2 = _mm256_shuffle_ps(a1, a3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b3 = _mm256_shuffle_ps(a1, a3, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 b4 = _mm256_shuffle_ps(a4, a6, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b5 = _mm256_shuffle_ps(a4, a6, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 b6 = _mm256_shuffle_ps(a5, a7, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b7 = _mm256_shuffle_ps(a5, a7, _MM_SHUFFLE(3, 2, 3, 2));
  r[0] = _mm256_permute2f128_ps(b0, b4, 0x20);
  r[1] = _mm256_permute2f128_ps(b1, b5, 0x20);
  r[2] = _mm256_permute2f128_ps(b2, b6, 0x20);
  r[3] = _mm256_permute2f128_ps(b3, b7, 0x20);
  r[4] = _mm256_permute2f128_ps(b0, b4, 0x31);
  r[5] = _mm256_permute2f128_ps(b1, b5, 0x31);
  r[6] = _mm256_permute2f128_ps(b2, b6, 0x31);
  r[7] = _mm256_permute2f128_ps(b3, b7, 0x31);
}

// Bits are moved as floats: loads, stores and shuffles leave them as they
// are, NaN payloads included.
struct Grid {
  float* values;
  std::size_t n;
  float* At(std::size_t tileLine, std::size_t tileColumn) const {
    return values + tileLine * kTile * n + tileColumn * kTile;
  }
};

// The tile read as turned: row a of the result is new line a of the tile.
__attribute__((target("avx2"))) inline Tile Turned(const Grid& g, std::size_t tileLine, std::size_t tileColumn,
                                                   bool clockwise) {
  const float* from = g.At(tileLine, tileColumn);
  Tile t;
  for (std::size_t k = 0; k < kTile; ++k) {
    t.rows[k] = _mm256_loadu_ps(from + (clockwise ? k : kTile - 1 - k) * g.n);
  }
  Transpose(t);
  if (clockwise) {
    for (std::size_t k = 0; k < kTile / 2; ++k) {
      const __m256 swap = t.rows[k];
      t.rows[k] = t.rows[kTile - 1 - k];
      t.rows[kTile - 1 - k] = swap;
    }
  }
  return t;
}

__attribute__((target("avx2"))) inline void Store(const Grid& g, std::size_t tileLine, std::size_t tileColumn,
                                                  const Tile& t) {
  float* to = g.At(tileLine, tileColumn);
  for (std::size_t k = 0; k < kTile; ++k) _mm256_storeu_ps(to + k * g.n, t.rows[k]);
}

// Ring `ring` of an m x m grid of tiles: every tile (ring, j), ring <= j <
// m - 1 - ring, with the three it is cycled with.
__attribute__((target("avx2"))) void TurnRing(const Grid& g, std::size_t m, std::size_t ring, bool clockwise) {
  const std::size_t last = m - 1;
  if (2 * ring == last) {  // the middle tile of an odd count turns alone
    Store(g, ring, ring, Turned(g, ring, ring, clockwise));
    return;
  }
  for (std::size_t j = ring; j < last - ring; ++j) {
    // Clockwise, new tile (i, j) comes from old tile (j, m - 1 - i); the
    // other way from (m - 1 - j, i). p[k + 1] is where p[k]'s new tile
    // comes from.
    std::size_t lines[4] = {ring, 0, 0, 0};
    std::size_t columns[4] = {j, 0, 0, 0};
    for (std::size_t k = 0; k < 3; ++k) {
      lines[k + 1] = clockwise ? columns[k] : last - columns[k];
      columns[k + 1] = clockwise ? last - lines[k] : lines[k];
    }
    Tile turned[4];
    for (std::size_t k = 0; k < 4; ++k) turned[k] = Turned(g, lines[(k + 1) % 4], columns[(k + 1) % 4], clockwise);
    for (std::size_t k = 0; k < 4; ++k) Store(g, lines[k], columns[k], turned[k]);
  }
}

}  // namespace

bool QuarterTurnSquare32(void* grid, std::size_t n, bool clockwise) {
  if (!HasAvx2() || n == 0 || n % kTile != 0) return false;
  const Grid g{static_cast<float*>(grid), n};
  const std::size_t m = n / kTile;
  // Rings hold disjoint tiles; the outer ones hold the most, so they are
  // handed out one at a time.
  ParallelFor((m + 1) / 2, 1, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t ring = begin; ring < end; ++ring) TurnRing(g, m, ring, clockwise);
  });
  return true;
}

}  // namespace viewer::detail
