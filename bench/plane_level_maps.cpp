// Feeds the Gwyddion comparison of plane levelling: for each size, the
// peer's surface (tilt, sines, noise; 10 mm square) as it is and with bad
// points, each followed by the heights this system's levelling leaves.
// Written to standard output for plane_level_peer.c to read from a pipe:
// per map int32 width, int32 height, float32 heights, float32 levelled
// heights (bad points -1e10), and a width of 0 at the end.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "viewer/plane_level.h"
#include "viewer/z_holder.h"

namespace {

std::vector<float> Surface(int n) {
  std::vector<float> z;
  z.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  std::uint32_t state = 12345u;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    const double y = double(i) / n;
    for (int j = 0; j < n; ++j) {
      const double x = double(j) / n;
      state = 1664525u * state + 1013904223u;
      const double noise = (state >> 8) * (1.0 / 16777216.0);
      z.push_back(static_cast<float>(2e-3 * x + 1e-3 * y +
                                     300e-6 * std::sin(2 * pi * 3 * x) * std::cos(2 * pi * 2 * y) +
                                     80e-6 * std::sin(2 * pi * (17 * x + 11 * y)) +
                                     25e-6 * std::sin(2 * pi * 41 * x) + 20e-6 * (noise - 0.5)));
    }
  }
  return z;
}

// About 5 % of the points at random and a block in one corner, so that the
// bad points pull the fit if they were not left out.
void MakeBad(std::vector<float>& z, int n) {
  std::mt19937 random(11);
  std::bernoulli_distribution bad(0.05);
  for (float& h : z) {
    if (bad(random)) h = -1e10f;
  }
  for (int i = 0; i < n / 8; ++i) {
    for (int j = 0; j < n / 8; ++j) z[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j)] = -1e10f;
  }
}

bool Put(const void* data, std::size_t bytes) { return std::fwrite(data, 1, bytes, stdout) == bytes; }

bool Send(int n, const std::vector<float>& z) {
  viewer::TZHolder holder;
  viewer::THolderArrays& own = holder.Own();
  own.Z = z;
  for (int i = 0; i < n; ++i) own.X.push_back(10.0f * static_cast<float>(i) / static_cast<float>(n - 1));
  own.Y = own.X;
  holder.PointsX = n;
  holder.PointsY = n;
  holder.LengthX = 10;
  holder.WidthY = 10;
  holder.ScanTableKind = jobfile::kKindTwoAxes;
  const viewer::TPlaneFit fit = viewer::FitPlane(holder);
  viewer::SubtractPlaneHeights(holder, fit.Plane);
  const std::int32_t size[2] = {n, n};
  return Put(size, sizeof size) && Put(z.data(), z.size() * sizeof(float)) &&
         Put(holder.Z().data(), holder.Z().size() * sizeof(float));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const int n = std::atoi(argv[i]);
    if (n < 2) {
      std::fputs("usage: bench_plane_level_maps N... (each at least 2) | plane_level_peer\n", stderr);
      return 2;
    }
    sizes.push_back(n);
  }
  for (const int n : sizes) {
    std::vector<float> z = Surface(n);
    if (!Send(n, z)) return 1;
    MakeBad(z, n);
    if (!Send(n, z)) return 1;
  }
  const std::int32_t end[2] = {0, 0};
  return Put(end, sizeof end) && std::fflush(stdout) == 0 ? 0 : 1;
}
