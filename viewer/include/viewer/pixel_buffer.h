#pragma once

#include <cstdint>
#include <vector>

#include "viewer/bulk_allocator.h"

namespace viewer {

// Pixel values as 32-bit words, blue in the low byte, then green, red and
// alpha: the byte order B, G, R, A in memory on this platform.
constexpr std::uint32_t RgbPixel(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}

// The holder's image of the map: one pixel per point, row 0 at the top.
// Colours are opaque (alpha 255).
struct TPixelBuffer {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TBulkVector<std::uint32_t> Pixels;  // Width * Height, row by row

  std::uint32_t At(std::int32_t column, std::int32_t row) const {
    return Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(column)];
  }
};

inline constexpr std::uint32_t kOpaque = 0xFF000000u;

}  // namespace viewer
