/*
 * Makes the peer benchmark's height map and puts it on a holder; MakePeerSurface's heights go into
 * PlaceOnPeerSquare, which sets the grid coordinates and sizes but does not build the holder.
 */
#include "peer_surface.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace bench {

std::vector<float> MakePeerSurface(int n) {
  std::vector<float> z(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  std::uint32_t state = 12345u;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    const double y = double(i) / n;
    for (int j = 0; j < n; ++j) {
      const double x = double(j) / n;
      // A fixed-seed linear congruential step, so each run and each n draws the same sequence; the
      // top 24 bits scaled by 2^-24 give noise in [0, 1).
      state = 1664525u * state + 1013904223u;
      const double noise = (state >> 8) * (1.0 / 16777216.0);
      const double h = 2e-3 * x + 1e-3 * y + 300e-6 * std::sin(2 * pi * 3 * x) * std::cos(2 * pi * 2 * y) +
                       80e-6 * std::sin(2 * pi * (17 * x + 11 * y)) + 25e-6 * std::sin(2 * pi * 41 * x) +
                       20e-6 * (noise - 0.5);
      // Row-major index i * n + j, worked in size_t so that large n cannot overflow int.
      z[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] =
          static_cast<float>(h);
    }
  }
  return z;
}

void PlaceOnPeerSquare(viewer::TZHolder& holder, int n, std::vector<float> z) {
  viewer::THolderArrays& own = holder.Own();
  own.Z = std::move(z);
  own.X.clear();
  // Evenly spaced from 0 to 10 mm, e.g. n = 3 gives 0, 5, 10; needs n of at least 2.
  for (int i = 0; i < n; ++i) own.X.push_back(10.0f * static_cast<float>(i) / static_cast<float>(n - 1));
  // The square's rows use the same coordinates as its columns.
  own.Y = own.X;
  holder.PointsX = n;
  holder.PointsY = n;
  holder.LengthX = 10;
  holder.WidthY = 10;
  holder.ScanTableKind = jobfile::kKindTwoAxes;
}

}  // namespace bench
