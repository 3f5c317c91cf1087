/*
 * Builds small test maps for the viewer tests. Fill loads the caller's heights into a holder's own
 * arrays on a fixed grid of 0.5 mm columns and 0.25 mm lines, then builds the holder along X.
 * MakeRandomMap draws heights, SNR and totals for every point from the caller's generator.
 */
#include "map_builder.h"

namespace viewer::test {

void Fill(TZHolder& holder, std::int32_t width, std::int32_t height, const std::vector<float>& z,
          const std::vector<std::uint8_t>& snr, const std::vector<std::uint16_t>& total) {
  THolderArrays& own = holder.Own();
  own.Z = z;
  own.Snr = snr;
  own.Total = total;
  own.X.clear();
  own.Y.clear();
  for (std::int32_t c = 0; c < width; ++c) own.X.push_back(0.5f * static_cast<float>(c));
  for (std::int32_t r = 0; r < height; ++r) own.Y.push_back(0.25f * static_cast<float>(r));
  holder.PointsX = width;
  holder.PointsY = height;
  // The length spans the first to the last column. Width 4 gives 0.5 · 3 = 1.5 mm, and width 1
  // gives 0.
  holder.LengthX = 0.5f * static_cast<float>(width - 1);
  holder.WidthY = 0.25f * static_cast<float>(height - 1);
  holder.ScanTableKind = jobfile::kKindTwoAxes;
  holder.Build(kAlongX);
}

RandomMap MakeRandomMap(std::mt19937& random, std::int32_t width, std::int32_t height, double badShare) {
  RandomMap map;
  map.width = width;
  map.height = height;
  std::uniform_real_distribution<float> height01(-5.0f, 5.0f);
  std::bernoulli_distribution bad(badShare);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> word(0, 30000);
  const auto points = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  for (std::size_t i = 0; i < points; ++i) {
    // A height is drawn only for a good point, so badShare changes which draws later points
    // receive; the same seed and badShare still give the same map.
    map.z.push_back(bad(random) ? kBad : height01(random));
    map.snr.push_back(static_cast<std::uint8_t>(byte(random)));
    map.total.push_back(static_cast<std::uint16_t>(word(random)));
  }
  return map;
}

}  // namespace viewer::test
