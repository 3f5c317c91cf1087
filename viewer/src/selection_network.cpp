/*
 * Builds Batcher's full sorting network over all kMaxNetworkValues places. It then keeps, in
 * order, only the comparators whose results can reach place count / 2.
 */
#include "selection_network.h"

#include <algorithm>

namespace viewer::detail {

namespace {

constexpr std::size_t kPlaces = kMaxNetworkValues;

// Merges the sorted halves of the places low..high (inclusive) taken `gap`
// apart.
void Merge(std::size_t low, std::size_t high, std::size_t gap, std::vector<CompareExchange>& out) {
  const std::size_t step = gap * 2;
  // Merges the even and odd subsequences at twice the gap, then compares neighbours i and i + gap
  // from low + gap. With low 0, high 3 and gap 1, this gives (0,2), (1,3), (1,2).
  if (step < high - low) {
    Merge(low, high, step, out);
    Merge(low + gap, high, step, out);
    for (std::size_t i = low + gap; i + gap < high; i += step) {
      out.push_back({static_cast<unsigned char>(i), static_cast<unsigned char>(i + gap)});
    }
  } else {
    out.push_back({static_cast<unsigned char>(low), static_cast<unsigned char>(low + gap)});
  }
}

void Sort(std::size_t low, std::size_t high, std::vector<CompareExchange>& out) {
  if (high <= low) return;
  const std::size_t middle = low + (high - low) / 2;
  Sort(low, middle, out);
  Sort(middle + 1, high, out);
  Merge(low, high, 1, out);
}

}  // namespace

std::vector<CompareExchange> MiddleSelectionNetwork(std::size_t count) {
  std::vector<CompareExchange> full;
  Sort(0, kPlaces - 1, full);
  std::vector<CompareExchange> kept;
  std::array<bool, kPlaces> needed{};
  needed[count / 2] = true;
  // Walks from the last comparator back. A comparator is kept when either of its ends is still
  // needed, and then both its inputs become needed.
  for (auto it = full.rbegin(); it != full.rend(); ++it) {
    if (it->high >= count) continue;
    if (!needed[it->low] && !needed[it->high]) continue;
    needed[it->low] = needed[it->high] = true;
    kept.push_back(*it);
  }
  // The comparators were collected last first, so they are reversed to run in order.
  std::reverse(kept.begin(), kept.end());
  return kept;
}

}  // namespace viewer::detail
