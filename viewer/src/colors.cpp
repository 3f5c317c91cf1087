// Colouring of the height map and its one-pixel-per-point image.
#include <algorithm>
#include <cmath>

#include "bin_passes.h"
#include "bins.h"
#include "color_table.h"
#include "cpu_features.h"
#include "viewer/parallel_for.h"
#include "viewer/z_holder.h"

namespace viewer {

namespace {

constexpr std::size_t kColorChunk = std::size_t{1} << 16;

}  // namespace

void TZHolder::UpdateColors() {
  const std::size_t width = static_cast<std::size_t>(std::max(PointsX, 0));
  const std::size_t height = static_cast<std::size_t>(std::max(PointsY, 0));
  const std::size_t points = width * height;
  image_.Width = static_cast<std::int32_t>(width);
  image_.Height = static_cast<std::int32_t>(height);
  // Every pixel is written below: clearing them first would cost a pass.
  if (image_.Pixels.size() != points) image_.Pixels.resize(points);
  Colors.coloured_ = true;
  imageMirrored_ = false;
  Levels.ClearPoints();
  if (z_->size() < points) {
    std::fill(image_.Pixels.begin(), image_.Pixels.end(), kOpaque);
    return;
  }

  // Colouring is one table look-up per point: every bin's colour first, and
  // the bad colour after the last bin.
  detail::ColorTable table;
  detail::FillColorTable(*this, table);

  // The image is what every consumer draws, so it is coloured directly:
  // line r of the map goes to image row height - 1 - r.
  for (std::uint32_t& pixel : table) pixel |= kOpaque;
  const float* z = z_->data();
  std::uint32_t* image = image_.Pixels.data();
  auto rowOf = [&](std::size_t line) { return image + (height - 1 - line) * width; };
  const detail::BinMapper binOf(MinZ, BinWidth, kHistogramBins);
  if (Levels.Items.empty()) {
    const bool streamed = points * sizeof(std::uint32_t) >= detail::kStreamBytes;
    const std::size_t linesPerChunk = std::max<std::size_t>(1, kColorChunk / std::max<std::size_t>(width, 1));
    ParallelFor(height, linesPerChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
      for (std::size_t line = begin; line < end; ++line) {
        detail::ColorBins(binOf, z + line * width, width, table, rowOf(line), streamed);
      }
    });
    return;
  }
  // Levels collect their points in map order: one thread.
  for (std::size_t line = 0; line < height; ++line) {
    std::uint32_t* row = rowOf(line);
    for (std::size_t column = 0; column < width; ++column) {
      const std::size_t i = line * width + column;
      if (jobfile::IsBadZ(z[i])) {
        row[column] = kBadPointColor | kOpaque;
        continue;
      }
      row[column] = table[static_cast<std::size_t>(binOf(z[i]))];
      if (CutLevels) continue;
      const int level = Levels.Find(z[i]);
      if (level < 0) continue;
      TLevel& taken = Levels.Items[static_cast<std::size_t>(level)];
      TLevelPoint p;
      p.Line = static_cast<std::int32_t>(line);
      p.Column = static_cast<std::int32_t>(column);
      p.X = column < x_->size() ? (*x_)[column] : 0.0f;
      p.Y = line < y_->size() ? (*y_)[line] : 0.0f;
      p.Z = z[i];
      p.Snr = i < snr_->size() ? (*snr_)[i] : std::uint8_t{0};
      p.Total = i < total_->size() ? static_cast<std::int16_t>((*total_)[i]) : std::int16_t{0};
      taken.Points.push_back(p);
      if (ViewMode == 0) row[column] = taken.PixelColor | kOpaque;
    }
  }
}

void TZHolder::UpdateBitmap() {
  const std::size_t width = static_cast<std::size_t>(std::max(PointsX, 0));
  const std::size_t height = static_cast<std::size_t>(std::max(PointsY, 0));
  const std::size_t points = width * height;
  // Flips and turns keep a coloured image in step with the grid (a pending
  // mirror stays pending).
  if (!Colors.empty() && static_cast<std::size_t>(image_.Width) == width &&
      static_cast<std::size_t>(image_.Height) == height) {
    return;
  }
  image_.Width = static_cast<std::int32_t>(width);
  image_.Height = static_cast<std::int32_t>(height);
  image_.Pixels.assign(points, kOpaque);
  imageMirrored_ = false;
  Colors.coloured_ = false;
}

}  // namespace viewer
