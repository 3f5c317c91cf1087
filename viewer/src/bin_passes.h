#pragma once

// The two per-point passes that turn heights into bins: counting them into
// the height and SNR histograms, and colouring them from a table per bin.
// Both give the bin of BinMapper::operator() for every good height, whichever
// instruction set does the work.
#include <array>
#include <cstddef>
#include <cstdint>

#include "bins.h"

namespace viewer::detail {

inline constexpr std::size_t kHeightBins = 8070;
inline constexpr std::size_t kSnrValues = 256;
// Slot of a bad height, one past the last bin, so that the inner loops need
// no branch for it.
inline constexpr std::size_t kBadSlot = kHeightBins;

// Counts of one slice of the map. Consecutive points go to different tables:
// neighbouring heights often share a bin, and one table would make each
// increment wait for the previous one.
struct BinCounts {
  static constexpr std::size_t kTables = 4;
  std::array<std::array<std::int32_t, kHeightBins + 1>, kTables> Heights{};
  std::array<std::int32_t, kSnrValues + 1> Snr{};  // last slot: bad points
};

// The vector width the passes use; Best is the widest this processor runs.
// (A 512-bit colouring measured no faster: the table look-ups and memory,
// not the bin arithmetic, set the pace.)
enum class BinIsa { Portable, Avx2, Best };

// Adds the good heights of z[0, count) to counts, and their SNR bytes when
// snr is not null. The mapper must have been made with kHeightBins bins.
void CountBins(const BinMapper& binOf, const float* z, const std::uint8_t* snr, std::size_t count,
               BinCounts& counts, BinIsa isa = BinIsa::Best);

// colors[i] = table[bin of z[i]], table[kBadSlot] for a bad height.
// `streamed`: write past the cache where the processor can, so that the
// colour lines need not be read before they are written; pays only for
// arrays well beyond the cache, which the next pass reads from memory anyway.
void ColorBins(const BinMapper& binOf, const float* z, std::size_t count,
               const std::array<std::uint32_t, kHeightBins + 1>& table, std::uint32_t* colors, bool streamed,
               BinIsa isa = BinIsa::Best);

// Whether this processor runs the given width (Portable and Best always).
bool BinIsaAvailable(BinIsa isa);

}  // namespace viewer::detail
