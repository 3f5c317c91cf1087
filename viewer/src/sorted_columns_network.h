#pragma once

// Networks of the median's fast path, built by the compiler. A window's
// columns are sorted once and shared by the neighbouring windows; what is
// left per window is a network that picks the middle of values known to
// come in sorted columns. Comparators that can never swap under that
// knowledge are dropped (checked on every 0-1 input with sorted columns,
// which by the 0-1 principle covers every input), and so are all the
// comparators, or halves of them, that the middle value does not depend on.
#include <array>
#include <cstddef>
#include <cstdint>

namespace viewer::detail {

// What one comparator of a pruned network computes: both ends, or only the
// smaller value (into low) or only the larger (into high).
enum class Keep : std::uint8_t { Both, Low, High };

struct Comparator {
  std::uint8_t low;
  std::uint8_t high;
  Keep keep = Keep::Both;
};

template <std::size_t kCapacity>
struct Network {
  std::array<Comparator, kCapacity> steps{};
  std::size_t count = 0;
  constexpr void Add(Comparator c) { steps[count++] = c; }
};

namespace network_build {

constexpr std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p *= 2;
  return p;
}

// Batcher's odd-even merge sort of the places low..high (inclusive).
template <std::size_t kCapacity>
constexpr void Merge(std::size_t low, std::size_t high, std::size_t gap, Network<kCapacity>& out) {
  const std::size_t step = gap * 2;
  if (step < high - low) {
    Merge(low, high, step, out);
    Merge(low + gap, high, step, out);
    for (std::size_t i = low + gap; i + gap < high; i += step) {
      out.Add({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i + gap)});
    }
  } else {
    out.Add({static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(low + gap)});
  }
}

template <std::size_t kCapacity>
constexpr void Sort(std::size_t low, std::size_t high, Network<kCapacity>& out) {
  if (high <= low) return;
  const std::size_t middle = low + (high - low) / 2;
  Sort(low, middle, out);
  Sort(middle + 1, high, out);
  Merge(low, high, 1, out);
}

// Sorting network of `places` places with those at or beyond `count`
// thought of as +infinity: every comparator touching them is a no-op.
template <std::size_t kCapacity>
constexpr Network<kCapacity> SortingNetwork(std::size_t places, std::size_t count) {
  Network<kCapacity> all;
  Sort(0, places - 1, all);
  Network<kCapacity> kept;
  for (std::size_t i = 0; i < all.count; ++i) {
    if (all.steps[i].high < count) kept.Add(all.steps[i]);
  }
  return kept;
}

inline constexpr std::size_t kBatcherCapacity = 256;  // 191 comparators on 32 places

// Values in sorted chains laid end to end: chain c at the places after
// those of chains 0 .. c - 1, ascending. Returns the comparators that bring
// the values of ranks first .. last into places first .. last.
template <std::size_t kChains>
constexpr Network<kBatcherCapacity> BuildSelection(const std::array<std::size_t, kChains>& chains, std::size_t first,
                                                   std::size_t last) {
  std::size_t values = 0;
  std::size_t inputs = 1;
  for (std::size_t length : chains) {
    values += length;
    inputs *= length + 1;
  }
  const std::size_t places = PowerOfTwoAtLeast(values);
  // Every 0-1 input with sorted chains: chain c holds ones in its top
  // places only. Input k is bit k of each place's bit set.
  constexpr std::size_t kWords = 128;  // enough for 6^5 inputs
  std::array<std::array<std::uint64_t, kWords>, 32> ones{};
  const std::size_t words = (inputs + 63) / 64;
  for (std::size_t k = 0; k < inputs; ++k) {
    std::size_t digits = k;
    std::size_t start = 0;
    for (std::size_t length : chains) {
      const std::size_t top = digits % (length + 1);
      digits /= length + 1;
      for (std::size_t r = length - top; r < length; ++r) ones[start + r][k / 64] |= std::uint64_t{1} << (k % 64);
      start += length;
    }
  }
  for (std::size_t p = values; p < places; ++p) {
    for (std::size_t w = 0; w < words; ++w) ones[p][w] = ~std::uint64_t{0};
  }
  const Network<kBatcherCapacity> full = SortingNetwork<kBatcherCapacity>(places, values);
  Network<kBatcherCapacity> swapping;
  for (std::size_t i = 0; i < full.count; ++i) {
    const Comparator c = full.steps[i];
    bool swaps = false;
    for (std::size_t w = 0; w < words; ++w) swaps = swaps || (ones[c.low][w] & ~ones[c.high][w]) != 0;
    if (!swaps) continue;
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t a = ones[c.low][w];
      const std::uint64_t b = ones[c.high][w];
      ones[c.low][w] = a & b;
      ones[c.high][w] = a | b;
    }
    swapping.Add(c);
  }
  // Backwards from the wanted places: a comparator stays when one of its
  // outputs is still needed, and computes only the needed ones.
  std::array<bool, 32> needed{};
  for (std::size_t p = first; p <= last; ++p) needed[p] = true;
  Network<kBatcherCapacity> reversed;
  for (std::size_t i = swapping.count; i-- > 0;) {
    Comparator c = swapping.steps[i];
    const bool low = needed[c.low];
    const bool high = needed[c.high];
    if (!low && !high) continue;
    c.keep = low && high ? Keep::Both : (low ? Keep::Low : Keep::High);
    needed[c.low] = needed[c.high] = true;
    reversed.Add(c);
  }
  Network<kBatcherCapacity> kept;
  for (std::size_t i = reversed.count; i-- > 0;) kept.Add(reversed.steps[i]);
  return kept;
}

template <std::size_t kSide>
constexpr Network<kBatcherCapacity> BuildMiddleOfSortedColumns() {
  std::array<std::size_t, kSide> columns{};
  for (std::size_t& length : columns) length = kSide;
  return BuildSelection(columns, kSide * kSide / 2, kSide * kSide / 2);
}

template <std::size_t kCapacity, std::size_t kCount>
constexpr std::array<Comparator, kCount> Fixed(const Network<kCapacity>& network) {
  std::array<Comparator, kCount> out{};
  for (std::size_t i = 0; i < kCount; ++i) out[i] = network.steps[i];
  return out;
}

template <std::size_t kSide>
inline constexpr Network<32> kColumnSortBuilt = SortingNetwork<32>(PowerOfTwoAtLeast(kSide), kSide);
template <std::size_t kSide>
inline constexpr Network<kBatcherCapacity> kMiddleBuilt = BuildMiddleOfSortedColumns<kSide>();
inline constexpr Network<kBatcherCapacity> kSharedRowsBuilt = BuildSelection<5>({4, 4, 4, 4, 4}, 7, 12);
inline constexpr Network<kBatcherCapacity> kPairEndBuilt = BuildSelection<2>({6, 5}, 5, 5);

}  // namespace network_build

// Sorts kSide values in places 0 .. kSide - 1.
template <std::size_t kSide>
inline constexpr auto kColumnSort =
    network_build::Fixed<32, network_build::kColumnSortBuilt<kSide>.count>(network_build::kColumnSortBuilt<kSide>);

// The middle of a kSide x kSide window whose columns are sorted (see
// BuildMiddleOfSortedColumns); the result lands in place kSide² / 2.
template <std::size_t kSide>
inline constexpr auto kMiddleOfSortedColumns =
    network_build::Fixed<network_build::kBatcherCapacity, network_build::kMiddleBuilt<kSide>.count>(
        network_build::kMiddleBuilt<kSide>);

// Two 5 x 5 windows one above the other share four rows. Of the 20 shared
// values, the 7 lowest lie below and the 7 highest above the middle of
// either window: kSharedRows brings the 6 values of ranks 7 .. 12 into
// places 7 .. 12 (columns of 4 sorted shared values at places c * 4 ..),
// once for both windows. Each window's middle is then the value of rank 5
// of those 6 and its own 5 sorted values (places 6 .. 10): kPairEnd.
inline constexpr auto kSharedRows =
    network_build::Fixed<network_build::kBatcherCapacity, network_build::kSharedRowsBuilt.count>(
        network_build::kSharedRowsBuilt);
inline constexpr auto kPairEnd =
    network_build::Fixed<network_build::kBatcherCapacity, network_build::kPairEndBuilt.count>(
        network_build::kPairEndBuilt);

// For 3 x 3 a shorter way is known: the middle of the columns' largest
// lows, middle values and smallest highs (12 minima and maxima, where the
// pruned Batcher network takes 26).
template <>
inline constexpr std::array<Comparator, 10> kMiddleOfSortedColumns<3> = {{
    {0, 6, Keep::High}, {3, 6, Keep::High},                     // 6: largest low
    {2, 5, Keep::Low},  {2, 8, Keep::Low},                      // 2: smallest high
    {1, 4, Keep::Both}, {4, 7, Keep::Low},  {1, 4, Keep::High},  // 4: middle of the middles
    {2, 4, Keep::Both}, {4, 6, Keep::Low},  {2, 4, Keep::High},  // 4: middle of 2, 4 and 6
}};

}  // namespace viewer::detail
