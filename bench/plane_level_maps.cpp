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

#include "peer_surface.h"
#include "viewer/plane_level.h"
#include "viewer/z_holder.h"

namespace {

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
  bench::PlaceOnPeerSquare(holder, n, z);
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
    std::vector<float> z = bench::MakePeerSurface(n);
    if (!Send(n, z)) return 1;
    MakeBad(z, n);
    if (!Send(n, z)) return 1;
  }
  const std::int32_t end[2] = {0, 0};
  return Put(end, sizeof end) && std::fflush(stdout) == 0 ? 0 : 1;
}
