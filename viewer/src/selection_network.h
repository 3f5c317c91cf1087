#pragma once

// Compare-exchange networks that pick the middle value of a small fixed set,
// applied to many windows at once so that the compiler can use vector
// min/max instructions.
#include <array>
#include <cstddef>
#include <vector>

namespace viewer::detail {

inline constexpr std::size_t kMaxNetworkValues = 32;

struct CompareExchange {
  unsigned char low;
  unsigned char high;
};

// Comparators of a sorting network for `count` values (at most
// kMaxNetworkValues) that the
// element at index count / 2 depends on: Batcher's odd-even merge sort on 32
// places, the places at or beyond `count` thought of as +infinity (so every
// comparator touching them is a no-op and dropped), then pruned backwards
// from the middle place.
std::vector<CompareExchange> MiddleSelectionNetwork(std::size_t count);

}  // namespace viewer::detail
