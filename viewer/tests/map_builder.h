#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "viewer/z_holder.h"

namespace viewer::test {

inline constexpr float kBad = jobfile::kBadZ;

// Fills a holder that owns its arrays with a width x height map of area kind,
// lines given bottom first, and builds it along X.
void Fill(TZHolder& holder, std::int32_t width, std::int32_t height, const std::vector<float>& z,
          const std::vector<std::uint8_t>& snr = {}, const std::vector<std::uint16_t>& total = {});

// A random map: heights in [-5, 5) with about badShare of them bad, SNR and
// total random.
struct RandomMap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<float> z;
  std::vector<std::uint8_t> snr;
  std::vector<std::uint16_t> total;
};
RandomMap MakeRandomMap(std::mt19937& random, std::int32_t width, std::int32_t height, double badShare);

}  // namespace viewer::test
