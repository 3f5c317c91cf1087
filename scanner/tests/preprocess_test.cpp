// The cleaning of a finished scan: the SNR threshold and the 3 x 3 mean.
#include <gtest/gtest.h>

#include <vector>

#include "jobfile/job.h"
#include "scanner/preprocess.h"

namespace scanner {
namespace {

constexpr float kBad = jobfile::kBadZ;

TEST(PreprocessTest, TheThresholdKeepsPointsAtItAndDropsThoseBelow) {
  std::vector<float> z{1, 2, 3, 4};
  const std::vector<std::uint8_t> snr{19, 20, 21, 0};
  PreprocessHeights(z, snr, 2, 2, 20, kFilterNone);
  EXPECT_TRUE(jobfile::IsBadZ(z[0]));
  EXPECT_FLOAT_EQ(z[1], 2);
  EXPECT_FLOAT_EQ(z[2], 3);
  EXPECT_TRUE(jobfile::IsBadZ(z[3]));
}

// 3 x 3 grid:   bad 2 4        the corner's neighbours 2, 6, 8 -> 16/3
//               6   8 10       the centre: every good point -> 56/7 = 8
//               12 14 bad      the far corner: 8, 10, 14 -> 32/3
TEST(PreprocessTest, Average3UsesTheGoodPointsOfEachNeighbourhoodBeforeTheFilter) {
  std::vector<float> z{kBad, 2, 4, 6, 8, 10, 12, 14, kBad};
  const std::vector<std::uint8_t> snr(9, 50);
  PreprocessHeights(z, snr, 3, 3, 20, kFilterAverage3);
  EXPECT_FLOAT_EQ(z[0], 16.0F / 3.0F);
  EXPECT_FLOAT_EQ(z[1], (2 + 4 + 6 + 8 + 10) / 5.0F);
  EXPECT_FLOAT_EQ(z[4], 56.0F / 7.0F);
  EXPECT_FLOAT_EQ(z[8], 32.0F / 3.0F);
}

TEST(PreprocessTest, AnAllBadNeighbourhoodStaysBadAndDegenerateGridsAreDefined) {
  std::vector<float> z{5, kBad, kBad, kBad, kBad, kBad, kBad, kBad, kBad};
  const std::vector<std::uint8_t> snr(9, 50);
  PreprocessHeights(z, snr, 3, 3, 20, kFilterAverage3);
  EXPECT_FLOAT_EQ(z[0], 5);
  EXPECT_FLOAT_EQ(z[4], 5);
  EXPECT_TRUE(jobfile::IsBadZ(z[8]));

  // A single line and a single point: the neighbourhood is cut by the grid.
  std::vector<float> line{1, 2, 6};
  PreprocessHeights(line, std::vector<std::uint8_t>(3, 50), 3, 1, 0, kFilterAverage3);
  EXPECT_EQ(line, (std::vector<float>{1.5F, 3, 4}));
  std::vector<float> one{7};
  PreprocessHeights(one, {50}, 1, 1, 0, kFilterAverage3);
  EXPECT_FLOAT_EQ(one[0], 7);

  // Arrays shorter than the grid are left alone.
  std::vector<float> shorter{1, 2};
  PreprocessHeights(shorter, {0, 0}, 2, 2, 20, kFilterAverage3);
  EXPECT_EQ(shorter, (std::vector<float>{1, 2}));
}

}  // namespace
}  // namespace scanner
