/*
 * Cleans a height grid in place: heights whose SNR is below the threshold are marked bad, then,
 * only with kFilterAverage3, each point becomes the mean of the good heights in its 3×3
 * neighbourhood, clipped at the grid's edges. Nothing changes when either count is zero or below
 * or either array is shorter than the grid.
 */
#include "scanner/preprocess.h"

#include <algorithm>

#include "jobfile/job.h"

namespace scanner {

void PreprocessHeights(std::vector<float>& z, const std::vector<std::uint8_t>& snr,
                       std::int32_t pointsX, std::int32_t pointsY, std::uint8_t snrThreshold,
                       std::uint8_t filter) {
  if (pointsX <= 0 || pointsY <= 0) return;
  const std::size_t columns = static_cast<std::size_t>(pointsX);
  const std::size_t lines = static_cast<std::size_t>(pointsY);
  const std::size_t n = columns * lines;
  if (z.size() < n || snr.size() < n) return;
  for (std::size_t p = 0; p < n; ++p) {
    if (snr[p] < snrThreshold) z[p] = jobfile::kBadZ;
  }
  if (filter != kFilterAverage3) return;
  // Means go into a separate buffer so each one reads unfiltered neighbours; a bad point with good
  // neighbours gets their mean, and one with none stays bad.
  std::vector<float> filtered(n);
  for (std::size_t line = 0; line < lines; ++line) {
    for (std::size_t column = 0; column < columns; ++column) {
      double sum = 0;
      int good = 0;
      // Clipped at the edges: a corner point averages its 2×2 block.
      for (std::size_t l = line == 0 ? 0 : line - 1; l <= std::min(line + 1, lines - 1); ++l) {
        for (std::size_t c = column == 0 ? 0 : column - 1; c <= std::min(column + 1, columns - 1);
             ++c) {
          const float value = z[l * columns + c];
          if (jobfile::IsBadZ(value)) continue;
          sum += static_cast<double>(value);
          ++good;
        }
      }
      filtered[line * columns + column] = good != 0 ? static_cast<float>(sum / good) : jobfile::kBadZ;
    }
  }
  std::copy(filtered.begin(), filtered.end(), z.begin());
}

}  // namespace scanner
