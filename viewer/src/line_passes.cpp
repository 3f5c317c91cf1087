// Per-line moves of the flips, eight values from each end at a time.
#include "line_passes.h"

#include <cstdint>

#include "cpu_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The AVX2 path exists only on x86-64 with GCC or Clang; elsewhere ReverseOuter32 returns 0 and
// std::reverse does all the work.
#define VIEWER_LINE_AVX2 1
#include <immintrin.h>
#endif

namespace viewer::detail {

namespace {

#if VIEWER_LINE_AVX2

// The target attribute compiles only this function for AVX2; it is reached only after HasAvx2()
// holds.
__attribute__((target("avx2"))) std::size_t ReverseOuterAvx2(void* line, std::size_t count) {
  auto* values = static_cast<unsigned char*>(line);
  const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  std::size_t done = 0;
  // Two vectors from each end at a time: twice the loads in flight.
  for (; count - 2 * done >= 32; done += 16) {
    auto* front = reinterpret_cast<__m256i_u*>(values + 4 * done);
    auto* back = reinterpret_cast<__m256i_u*>(values + 4 * (count - done - 16));
    const __m256i a0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(front), backwards);
    const __m256i a1 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(front + 1), backwards);
    const __m256i b0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(back), backwards);
    const __m256i b1 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(back + 1), backwards);
    // The whole 16-value block is reversed, so the back's second vector goes to the front first.
    _mm256_storeu_si256(front, b1);
    _mm256_storeu_si256(front + 1, b0);
    _mm256_storeu_si256(back, a1);
    _mm256_storeu_si256(back + 1, a0);
  }
  for (; count - 2 * done >= 16; done += 8) {
    auto* front = reinterpret_cast<__m256i_u*>(values + 4 * done);
    auto* back = reinterpret_cast<__m256i_u*>(values + 4 * (count - done - 8));
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(front), backwards);
    const __m256i b = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(back), backwards);
    _mm256_storeu_si256(front, b);
    _mm256_storeu_si256(back, a);
  }
  // For example, count 50 moves 16 and then 8 from each end and returns 24, which leaves the
  // middle 2 for std::reverse.
  return done;
}

#endif

}  // namespace

std::size_t ReverseOuter32(void* line, std::size_t count) {
#if VIEWER_LINE_AVX2
  if (HasAvx2()) return ReverseOuterAvx2(line, count);
#endif
  (void)line, (void)count;
  return 0;
}

}  // namespace viewer::detail
