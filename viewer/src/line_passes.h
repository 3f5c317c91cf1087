#pragma once

// Per-line moves of the flips: a line reversed in place.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace viewer::detail {

// Reverses the outer parts of a line of count 4-byte values, several from
// each end at a time, and returns how many it moved from each end; the middle
// is left to the caller. 0 where the processor has no vector form.
std::size_t ReverseOuter32(void* line, std::size_t count);

// Reverses one line in place.
template <typename T>
void ReverseLine(T* line, std::size_t count) {
  std::size_t done = 0;
  if constexpr (sizeof(T) == 4) done = ReverseOuter32(line, count);
  std::reverse(line + done, line + count - done);
}

}  // namespace viewer::detail
