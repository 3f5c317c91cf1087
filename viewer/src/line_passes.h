#pragma once

// Per-line moves of the flips: a line reversed in place, and a colour line
// reversed together with its image row.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace viewer::detail {

// Reverses the outer parts of a line of count 4-byte values, several from
// each end at a time, and returns how many it moved from each end; the middle
// is left to the caller. 0 where the processor has no vector form. `image`,
// when not null, receives the moved values made opaque at their new places;
// `streamed` writes it past the cache (see kStreamBytes).
std::size_t ReverseOuter32(void* line, std::uint32_t* image, std::size_t count, bool streamed);

// Reverses one line in place.
template <typename T>
void ReverseLine(T* line, std::size_t count) {
  std::size_t done = 0;
  if constexpr (sizeof(T) == 4) done = ReverseOuter32(line, nullptr, count, false);
  std::reverse(line + done, line + count - done);
}

// Reverses a colour line in place and writes it, opaque, into its image row.
void FlipColorLine(std::uint32_t* colors, std::uint32_t* image, std::size_t count, bool streamed);

}  // namespace viewer::detail
