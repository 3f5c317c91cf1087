#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

class TZHolder;

// The colour of every point in map order (index = line * width + column),
// read from the image the holder colours directly: point (line, column) is
// pixel (Height - 1 - line, column) without its alpha byte, or pixel
// (Height - 1 - line, Width - 1 - column) while the image is stored
// mirrored. Colours are 24-bit pixel values, so a level colour's top byte
// does not survive. Empty until the map is coloured.
//
// A view, not a copy, and not copyable so that nobody keeps one by mistake
// as a "before" state: ToVector() takes a copy.
class TPointColors {
 public:
  TPointColors(const TPixelBuffer& image, const bool& mirrored) : image_(&image), mirrored_(&mirrored) {}
  TPointColors(const TPointColors&) = delete;
  TPointColors& operator=(const TPointColors&) = delete;

  std::size_t size() const {
    const std::size_t points = static_cast<std::size_t>(image_->Width) * static_cast<std::size_t>(image_->Height);
    return coloured_ && image_->Pixels.size() >= points ? points : 0;
  }
  bool empty() const { return size() == 0; }
  // Only for point < size().
  std::uint32_t operator[](std::size_t point) const {
    const auto width = static_cast<std::size_t>(image_->Width);
    const std::size_t row = static_cast<std::size_t>(image_->Height) - 1 - point / width;
    const std::size_t column = *mirrored_ ? width - 1 - point % width : point % width;
    return image_->Pixels[row * width + column] & ~kOpaque;
  }

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::uint32_t;
    iterator() = default;
    iterator(const TPointColors* colors, std::size_t point) : colors_(colors), point_(point) {}
    std::uint32_t operator*() const { return (*colors_)[point_]; }
    iterator& operator++() {
      ++point_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++point_;
      return before;
    }
    bool operator==(const iterator& other) const { return point_ == other.point_; }

   private:
    const TPointColors* colors_ = nullptr;
    std::size_t point_ = 0;
  };
  using const_iterator = iterator;
  using value_type = std::uint32_t;

  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }
  std::vector<std::uint32_t> ToVector() const { return {begin(), end()}; }

  friend bool operator==(const TPointColors& a, const TPointColors& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const TPointColors& a, const std::vector<std::uint32_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  friend class TZHolder;
  const TPixelBuffer* image_;
  const bool* mirrored_;
  bool coloured_ = false;  // the image holds the colours of the current grid
};

}  // namespace viewer
