/*
 * Renders a top-down greyscale picture of the world's surface, centred where the X and Y stages
 * now stand. Heights are sampled at pixel centres. Each height is stretched between the lowest and
 * highest surface in view, and points with no surface take a fixed hole colour. A cross in the
 * cross colour is drawn over the centre pixel last, so it covers the picture beneath it.
 */
#include "station/camera_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "station/world.h"

namespace station {
namespace {

constexpr double kDarkest = 30.0;
constexpr double kBrightest = 230.0;

}  // namespace

bool IsValidCameraView(const CameraView& view) {
  // Each side must be between 1 and kCameraMaxSidePx pixels, and the scale must be finite and
  // positive, so the buffer size and the coordinates below stay bounded.
  return view.widthPx >= 1 && view.widthPx <= kCameraMaxSidePx && view.heightPx >= 1 &&
         view.heightPx <= kCameraMaxSidePx && std::isfinite(view.mmPerPixel) && view.mmPerPixel > 0.0;
}

void RenderCameraView(const World& world, const CameraView& view, uint8_t* rgb) {
  const auto width = static_cast<std::size_t>(view.widthPx);
  const auto height = static_cast<std::size_t>(view.heightPx);
  const double centreXMm = world.X().PositionMm();
  const double centreYMm = world.Y().PositionMm();
  const std::size_t centreColumn = width / 2;
  const std::size_t centreRow = height / 2;

  // Pixel centres, so that an even-sized picture is symmetric about the
  // spot's pixel edge and an odd-sized one about the spot's pixel.
  std::vector<std::optional<double>> heights(width * height);
  double lowMm = std::numeric_limits<double>::infinity();
  double highMm = -std::numeric_limits<double>::infinity();
  for (std::size_t row = 0; row < height; ++row) {
    // Rows run downwards while Y runs up. For example, with height 4, row 0 lies 1.5 pixels above
    // centre: yMm is centreYMm plus 1.5 times mmPerPixel.
    const double yMm =
        centreYMm - (static_cast<double>(row) + 0.5 - static_cast<double>(height) / 2.0) * view.mmPerPixel;
    for (std::size_t column = 0; column < width; ++column) {
      const double xMm = centreXMm + (static_cast<double>(column) + 0.5 - static_cast<double>(width) / 2.0) *
                                         view.mmPerPixel;
      const std::optional<double> surface = world.TrueHeightAt(xMm, yMm);
      heights[row * width + column] = surface;
      if (surface) {
        lowMm = std::min(lowMm, *surface);
        highMm = std::max(highMm, *surface);
      }
    }
  }
  // The minimum span keeps a flat surface from dividing by zero and stops tiny ripples from being
  // stretched to full contrast.
  const double spanMm = std::max(highMm - lowMm, kCameraMinSpanMm);

  for (std::size_t index = 0; index < heights.size(); ++index) {
    uint8_t* pixel = rgb + 3 * index;
    if (!heights[index]) {
      std::copy(std::begin(kCameraHoleRgb), std::end(kCameraHoleRgb), pixel);
      continue;
    }
    // The lowest height maps to 30 and the highest to 230. A height halfway between them gives
    // 130.
    const double level = kDarkest + (kBrightest - kDarkest) * (*heights[index] - lowMm) / spanMm;
    const auto grey = static_cast<uint8_t>(std::lround(std::clamp(level, 0.0, 255.0)));
    pixel[0] = grey;
    pixel[1] = grey;
    pixel[2] = grey;
  }

  // Each arm of the cross is one eighth of the shorter side, at least 1 pixel. For a 100 by 60
  // picture that is 7, a cross 15 pixels across. The mark function drops points that fall outside
  // the picture.
  const auto arm = static_cast<std::ptrdiff_t>(std::max<std::size_t>(std::min(width, height) / 8, 1));
  auto mark = [&](std::ptrdiff_t row, std::ptrdiff_t column) {
    if (row >= 0 && column >= 0 && static_cast<std::size_t>(row) < height &&
        static_cast<std::size_t>(column) < width) {
      std::copy(std::begin(kCameraCrossRgb), std::end(kCameraCrossRgb),
                rgb + 3 * (static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)));
    }
  };
  const auto spotRow = static_cast<std::ptrdiff_t>(centreRow);
  const auto spotColumn = static_cast<std::ptrdiff_t>(centreColumn);
  for (std::ptrdiff_t offset = -arm; offset <= arm; ++offset) {
    mark(spotRow, spotColumn + offset);
    mark(spotRow + offset, spotColumn);
  }
}

}  // namespace station
