// Colouring of the height map and its one-pixel-per-point image.
#include <algorithm>
#include <cmath>

#include "bin_passes.h"
#include "bins.h"
#include "cpu_features.h"
#include "viewer/parallel_for.h"
#include "viewer/z_holder.h"

namespace viewer {

namespace {

constexpr std::size_t kColorChunk = std::size_t{1} << 16;
constexpr int kContourPeriodBins = 800;
constexpr int kContourWidthBins = 80;

std::uint32_t Shade(double value, bool invert) {
  // A share computed in float may overshoot 1 by a rounding; keep the shade
  // a byte.
  const double v = std::clamp(std::nearbyint(value), 0.0, 255.0);
  const auto shade = static_cast<std::uint32_t>(v);
  return invert ? 255u - shade : shade;
}

}  // namespace

void TZHolder::UpdateColors() {
  const std::size_t points = static_cast<std::size_t>(std::max(Points, 0));
  // Every colour is written below: clearing them first would cost a pass.
  if (Colors.size() != points) Colors.resize(points);
  Levels.ClearPoints();
  if (z_->size() < points) {
    std::fill(Colors.begin(), Colors.end(), 0u);
    return;
  }

  // Colouring is one table look-up per point: every bin's colour first, and
  // the bad colour after the last bin.
  std::array<std::uint32_t, detail::kHeightBins + 1> table{};
  table[detail::kBadSlot] = kBadPointColor;
  if (!CutLevels) {
    for (int b = 0; b < kHistogramBins; ++b) {
      const std::uint32_t v = Shade(static_cast<double>(Cumulative[static_cast<std::size_t>(b)]) * 255.0, InvertColor);
      const bool contour = ViewMode == 1 && b % kContourPeriodBins < kContourWidthBins;
      table[static_cast<std::size_t>(b)] = contour ? kContourColor : RgbPixel(v, v, 0);
    }
  } else {
    const double g = static_cast<double>(GoodPoints);
    const int lo = static_cast<int>(std::clamp(
        std::nearbyint((static_cast<double>(LowerCut) - static_cast<double>(MinZ)) / static_cast<double>(BinWidth)),
        0.0, double{kHistogramBins}));
    const int hi = static_cast<int>(std::clamp(
        std::nearbyint((static_cast<double>(UpperCut) - static_cast<double>(MinZ)) / static_cast<double>(BinWidth)),
        -1.0, double{kHistogramBins}));
    auto count = [&](int from, int to) {  // good points in bins from..to
      std::int64_t n = 0;
      for (int b = std::max(from, 0); b <= std::min(to, kHistogramBins - 1); ++b) {
        n += ZHistogram[static_cast<std::size_t>(b)];
      }
      return static_cast<double>(n);
    };
    const double nLo = count(0, lo);
    const double nMid = count(lo + 1, hi - 1);
    const double nHi = count(hi, kHistogramBins - 1);
    auto cumulative = [&](int b) {
      return static_cast<double>(Cumulative[static_cast<std::size_t>(std::min(b, kHistogramBins - 1))]);
    };
    // A band without points shades its (bin-edge) points black.
    auto stretch = [&](double share, double n) { return n > 0 ? share * g / n * 255.0 : 0.0; };
    for (int b = 0; b < kHistogramBins; ++b) {
      if (b < lo) {
        table[static_cast<std::size_t>(b)] = RgbPixel(0, Shade(stretch(cumulative(b), nLo), InvertColor), 0);
      } else if (b <= hi) {
        const std::uint32_t v = Shade(stretch(cumulative(b) - cumulative(lo), nMid), InvertColor);
        table[static_cast<std::size_t>(b)] = RgbPixel(v, v, 0);
      } else {
        table[static_cast<std::size_t>(b)] =
            RgbPixel(Shade(stretch(cumulative(b) - cumulative(hi), nHi), InvertColor), 0, 0);
      }
    }
  }

  const float* z = z_->data();
  std::uint32_t* colors = Colors.data();
  const detail::BinMapper binOf(MinZ, BinWidth, kHistogramBins);
  if (Levels.Items.empty()) {
    const bool streamed = points * sizeof(std::uint32_t) >= detail::kStreamBytes;
    ParallelFor(points, kColorChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
      detail::ColorBins(binOf, z + begin, end - begin, table, colors + begin, streamed);
    });
    return;
  }
  // Levels collect their points in map order: one thread.
  const std::size_t width = static_cast<std::size_t>(std::max(PointsX, 1));
  for (std::size_t i = 0; i < points; ++i) {
    if (jobfile::IsBadZ(z[i])) {
      colors[i] = kBadPointColor;
      continue;
    }
    const std::uint32_t shaded = table[static_cast<std::size_t>(binOf(z[i]))];
    colors[i] = shaded;
    if (CutLevels) continue;
    const int level = Levels.Find(z[i]);
    if (level < 0) continue;
    TLevel& taken = Levels.Items[static_cast<std::size_t>(level)];
    const std::size_t line = i / width;
    const std::size_t column = i % width;
    TLevelPoint p;
    p.Line = static_cast<std::int32_t>(line);
    p.Column = static_cast<std::int32_t>(column);
    p.X = column < x_->size() ? (*x_)[column] : 0.0f;
    p.Y = line < y_->size() ? (*y_)[line] : 0.0f;
    p.Z = z[i];
    p.Snr = i < snr_->size() ? (*snr_)[i] : std::uint8_t{0};
    p.Total = i < total_->size() ? static_cast<std::int16_t>((*total_)[i]) : std::int16_t{0};
    taken.Points.push_back(p);
    if (ViewMode == 0) colors[i] = taken.PixelColor;
  }
}

void TZHolder::UpdateBitmap() {
  Bitmap.Width = std::max(PointsX, 0);
  Bitmap.Height = std::max(PointsY, 0);
  const std::size_t width = static_cast<std::size_t>(Bitmap.Width);
  const std::size_t height = static_cast<std::size_t>(Bitmap.Height);
  if (Colors.size() < width * height) {
    Bitmap.Pixels.assign(width * height, kOpaque);
    return;
  }
  Bitmap.Pixels.resize(width * height);
  const std::size_t rowsPerChunk = std::max<std::size_t>(1, kColorChunk / std::max<std::size_t>(width, 1));
  ParallelFor(height, rowsPerChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t row = begin; row < end; ++row) {
      const std::uint32_t* from = Colors.data() + (height - 1 - row) * width;
      std::uint32_t* to = Bitmap.Pixels.data() + row * width;
      for (std::size_t c = 0; c < width; ++c) to[c] = from[c] | kOpaque;
    }
  });
}

}  // namespace viewer
