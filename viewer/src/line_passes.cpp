// Per-line moves of the flips, eight values from each end at a time.
#include "line_passes.h"

#include <cstdint>

#include "cpu_features.h"
#include "viewer/pixel_buffer.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VIEWER_LINE_AVX2 1
#include <immintrin.h>
#endif

namespace viewer::detail {

namespace {

#if VIEWER_LINE_AVX2

__attribute__((target("avx2"))) std::size_t ReverseOuterAvx2(void* line, std::uint32_t* image, std::size_t count,
                                                            bool streamed) {
  auto* values = static_cast<unsigned char*>(line);
  const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  // The image row is only written: streamed past the cache, its lines need
  // not be read first.
  const bool stream =
      streamed && image != nullptr && reinterpret_cast<std::uintptr_t>(image) % 16 == 0 && count % 4 == 0;
  std::size_t done = 0;
  for (; count - 2 * done >= 16; done += 8) {
    auto* front = reinterpret_cast<__m256i_u*>(values + 4 * done);
    auto* back = reinterpret_cast<__m256i_u*>(values + 4 * (count - done - 8));
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(front), backwards);
    const __m256i b = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(back), backwards);
    _mm256_storeu_si256(front, b);
    _mm256_storeu_si256(back, a);
    if (stream) {
      const __m256i first = _mm256_or_si256(b, opaque), last = _mm256_or_si256(a, opaque);
      auto* head = reinterpret_cast<__m128i*>(image + done);
      auto* tail = reinterpret_cast<__m128i*>(image + count - done - 8);
      _mm_stream_si128(head, _mm256_castsi256_si128(first));
      _mm_stream_si128(head + 1, _mm256_extracti128_si256(first, 1));
      _mm_stream_si128(tail, _mm256_castsi256_si128(last));
      _mm_stream_si128(tail + 1, _mm256_extracti128_si256(last, 1));
    } else if (image != nullptr) {
      _mm256_storeu_si256(reinterpret_cast<__m256i_u*>(image + done), _mm256_or_si256(b, opaque));
      _mm256_storeu_si256(reinterpret_cast<__m256i_u*>(image + count - done - 8), _mm256_or_si256(a, opaque));
    }
  }
  if (stream) _mm_sfence();
  return done;
}

#endif

}  // namespace

std::size_t ReverseOuter32(void* line, std::uint32_t* image, std::size_t count, bool streamed) {
#if VIEWER_LINE_AVX2
  if (HasAvx2()) return ReverseOuterAvx2(line, image, count, streamed);
#endif
  (void)line, (void)image, (void)count, (void)streamed;
  return 0;
}

void FlipColorLine(std::uint32_t* colors, std::uint32_t* image, std::size_t count, bool streamed) {
  const std::size_t done = ReverseOuter32(colors, image, count, streamed);
  std::reverse(colors + done, colors + count - done);
  for (std::size_t c = done; c < count - done; ++c) image[c] = colors[c] | kOpaque;
}

}  // namespace viewer::detail
