/*
 * Tests that the AVX2 point passes agree with the portable ones. Binning heights into histogram
 * and SNR counts, and colouring each point by its bin, must give exactly the bins a BinMapper
 * gives. Reversing a line of pixels or heights must match std::reverse. Inputs sit on and beside
 * bin midpoints, start unaligned, and take lengths around the vector steps, where a vector pass
 * could differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "bin_passes.h"
#include "line_passes.h"

namespace viewer::detail {
namespace {

// Heights at or below this value count as bad; the expected slots use z > kBad, so NaN also lands
// in the bad slot.
constexpr float kBad = -1e10f;

// Heights around a bin mapping, many of them on or one step beside the
// middle between two bins, where a fast quotient and the exact one can round
// apart; also bad, NaN, infinite and out-of-range heights.
std::vector<float> TrickyHeights(float minZ, float binWidth, std::size_t count) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> bin(0, static_cast<int>(kHeightBins) - 1);
  // The spread reaches from just below minZ to 8100 bin widths above, past the 8069 widths of each
  // mapping's range, so some heights fall outside the range.
  std::uniform_real_distribution<float> spread(minZ - 0.01f, minZ + 8100 * binWidth);
  std::vector<float> z;
  for (std::size_t i = 0; z.size() < count; ++i) {
    // The midpoint is computed in double and rounded to float; its float neighbours above and
    // below follow, so the rounding of the quotient decides the bin.
    const auto middle = static_cast<float>(static_cast<double>(minZ) +
                                           (bin(random) + 0.5) * static_cast<double>(binWidth));
    switch (i % 8) {
      case 0: z.push_back(middle); break;
      case 1: z.push_back(std::nextafter(middle, 1e30f)); break;
      case 2: z.push_back(std::nextafter(middle, -1e30f)); break;
      // Among positions with i % 8 == 3, every third (3, 27, 51, …) is bad; the rest sit exactly
      // on minZ.
      case 3: z.push_back(i % 24 == 3 ? kBad : minZ); break;
      // Every fourth case-4 position is NaN and every fifth case-5 position is infinite.
      case 4: z.push_back(i % 32 == 4 ? std::numeric_limits<float>::quiet_NaN() : spread(random)); break;
      case 5: z.push_back(i % 40 == 5 ? std::numeric_limits<float>::infinity() : spread(random)); break;
      default: z.push_back(spread(random)); break;
    }
  }
  return z;
}

std::vector<BinIsa> Widths() {
  std::vector<BinIsa> widths = {BinIsa::Portable};
  // The portable width always runs; AVX2 is added only where the machine has it.
  if (BinIsaAvailable(BinIsa::Avx2)) widths.push_back(BinIsa::Avx2);
  return widths;
}

TEST(BinPasses, EveryWidthGivesTheExactBin) {
  struct Mapping {
    float minZ, range;
  };
  const Mapping mappings[] = {{-1.234f, 3.7f}, {0.001f, 0.0038f}, {1000.0f, 0.25f}};
  for (const Mapping& mapping : mappings) {
    // For example, 3.7 / 8069 gives bins about 4.59e-4 wide.
    const float binWidth = mapping.range / 8069.0f;
    const BinMapper binOf(mapping.minZ, binWidth, static_cast<int>(kHeightBins));
    // An odd count from an odd start: tails and unaligned vectors.
    const std::vector<float> all = TrickyHeights(mapping.minZ, binWidth, 4001);
    const float* z = all.data() + 1;
    const std::size_t count = all.size() - 1;
    std::vector<std::uint8_t> snr(count);
    // The SNR values count up from 0 and wrap at 256 because they are bytes.
    std::iota(snr.begin(), snr.end(), std::uint8_t{0});

    std::vector<std::size_t> slots(count);
    BinCounts expected;
    for (std::size_t i = 0; i < count; ++i) {
      slots[i] = z[i] > kBad ? static_cast<std::size_t>(binOf(z[i])) : kBadSlot;
      ++expected.Heights[0][slots[i]];
      // Bad points are counted in the extra SNR slot kSnrValues, whatever their SNR.
      ++expected.Snr[slots[i] == kBadSlot ? kSnrValues : snr[i]];
    }
    std::array<std::uint32_t, kHeightBins + 1> table;
    // The multiplier is odd, so distinct slots get distinct values modulo 2^32 and a wrong slot
    // shows as a wrong colour.
    for (std::size_t b = 0; b < table.size(); ++b) table[b] = static_cast<std::uint32_t>(b * 2654435761u);

    for (const BinIsa width : Widths()) {
      SCOPED_TRACE(testing::Message() << "from " << mapping.minZ << ", width " << static_cast<int>(width));
      BinCounts counts;
      CountBins(binOf, z, snr.data(), count, counts, width);
      // The height counts may be split over several partial histograms, so only their sum per bin
      // is compared.
      for (std::size_t b = 0; b < kHeightBins; ++b) {
        std::int32_t sum = 0;
        for (const auto& part : counts.Heights) sum += part[b];
        ASSERT_EQ(sum, expected.Heights[0][b]) << "bin " << b;
      }
      for (std::size_t v = 0; v < kSnrValues; ++v) ASSERT_EQ(counts.Snr[v], expected.Snr[v]) << "SNR " << v;

      for (const bool streamed : {false, true}) {
        for (const std::size_t offset : {0u, 1u}) {  // the colours' alignment
          SCOPED_TRACE(testing::Message() << "streamed " << streamed << ", offset " << offset);
          // The output is prefilled with 7 so a pixel left unwritten fails, and an offset of 1
          // misaligns the output.
          std::vector<std::uint32_t> colors(count + offset, 7);
          ColorBins(binOf, z, count, table, colors.data() + offset, streamed, width);
          for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(colors[offset + i], table[slots[i]]) << "point " << i << " height " << z[i];
          }
        }
      }
    }
  }
}

// The vector part moves eight values from each end; lengths around its
// steps and an odd start show a value lost or doubled at the seams.
TEST(LinePasses, ReversedLines) {
  for (const std::size_t count : {0u, 1u, 2u, 7u, 15u, 16u, 17u, 24u, 31u, 32u, 33u, 100u, 4096u}) {
    for (const std::size_t offset : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << count << " values, offset " << offset);
      std::vector<std::uint32_t> pixels(count + offset);
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 7919u + 1u);
      std::vector<std::uint32_t> reversed(pixels.begin() + static_cast<std::ptrdiff_t>(offset), pixels.end());
      std::reverse(reversed.begin(), reversed.end());
      ReverseLine(pixels.data() + offset, count);
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(pixels[offset + i], reversed[i]) << i;

      std::vector<float> heights(count);
      // Heights go through the float overload too, from an aligned start.
      std::iota(heights.begin(), heights.end(), 0.5f);
      std::vector<float> heightsReversed(heights.rbegin(), heights.rend());
      ReverseLine(heights.data(), count);
      EXPECT_EQ(heights, heightsReversed);
    }
  }
}

}  // namespace
}  // namespace viewer::detail
