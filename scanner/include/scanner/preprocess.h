// The cleaning of a finished scan that the manager's settings ask for:
// points with too little signal become bad, then an optional smoothing.
#pragma once

#include <cstdint>
#include <vector>

namespace scanner {

inline constexpr std::uint8_t kFilterNone = 0;
inline constexpr std::uint8_t kFilterAverage3 = 1;

// z and snr hold pointsX x pointsY points, line by line. Every point whose
// SNR is below snrThreshold becomes bad (jobfile::kBadZ); then, with
// kFilterAverage3, each point becomes the mean of the good points of its
// 3 x 3 neighbourhood, itself included, from the values before the filter:
//
//   . . . . .     at a border or corner the neighbourhood is cut by the
//   . a b c .     grid (a corner has four points, itself included); a
//   . d e f .     neighbourhood without a good point gives a bad point.
//   . g h i .
//
// Arrays shorter than the grid are left alone.
void PreprocessHeights(std::vector<float>& z, const std::vector<std::uint8_t>& snr,
                       std::int32_t pointsX, std::int32_t pointsY, std::uint8_t snrThreshold,
                       std::uint8_t filter);

}  // namespace scanner
