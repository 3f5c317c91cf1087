#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "map_builder.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::Fill;
using test::kBad;

std::uint32_t Red(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }
std::uint32_t Green(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t pixel) { return pixel & 0xFF; }

// One line with the heights 0, 1, …, 8069: bin width 1, point b in bin b and
// every bin holding one point.
class EveryBinOnce : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<float> z(kHistogramBins);
    std::iota(z.begin(), z.end(), 0.0f);
    Fill(holder, kHistogramBins, 1, z);
    ASSERT_EQ(holder.BinWidth, 1.0f);
  }
  TZHolder holder;
};

TEST_F(EveryBinOnce, StandardShadesFollowTheCumulativeShare) {
  struct Case {
    int bin;
    bool invert;
    std::uint32_t shade;
  };
  const Case cases[] = {
      {0, false, 0},     {0, true, 255},     {4035, false, 128},  // 127.5, to even
      {4035, true, 127},
      {8069, false, 255}, {8069, true, 0},   {1000, false, 32},   // 31.6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bin " << c.bin << " invert " << c.invert);
    holder.SetInvertColor(c.invert);
    const std::uint32_t pixel = holder.Colors[static_cast<std::size_t>(c.bin)];
    EXPECT_EQ(pixel, RgbPixel(c.shade, c.shade, 0));
  }
}

TEST_F(EveryBinOnce, TopographicViewMarksEightyOfEveryEightHundredBins) {
  struct Case {
    int bin;
    bool contour;
  };
  const Case cases[] = {{0, true},     {79, true},    {80, false},   {799, false},
                        {800, true},   {879, true},   {880, false},  {1600, true},
                        {1679, true},  {1680, false}, {8000, true},  {8069, true}};
  holder.SetViewMode(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    EXPECT_EQ(holder.Colors[static_cast<std::size_t>(c.bin)] == kContourColor, c.contour);
  }
  holder.SetViewMode(0);
  EXPECT_NE(holder.Colors[0], kContourColor);
}

TEST_F(EveryBinOnce, CutLevelsStretchThreeBands) {
  struct Case {
    int bin;
    std::uint32_t pixel;
  };
  // lower 1000, upper 5000: 1001 points up to the lower bin, 3999 between,
  // 3070 from the upper bin on.
  const Case cases[] = {
      {0, RgbPixel(0, 0, 0)},
      {999, RgbPixel(0, 254, 0)},     // 999 / 1001 of the green band
      {1000, RgbPixel(0, 0, 0)},      // the lower bin starts the middle band
      {3000, RgbPixel(128, 128, 0)},  // 2000 / 3999
      {5000, RgbPixel(255, 255, 0)},  // 4000 / 3999, held to a byte
      {5001, RgbPixel(0, 0, 0)},
      {8069, RgbPixel(255, 0, 0)},
  };
  holder.SetCutMarks(1000, 5000);
  ASSERT_TRUE(holder.CutLevels);
  holder.UpdateColors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    EXPECT_EQ(holder.Colors[static_cast<std::size_t>(c.bin)], c.pixel);
  }
}

TEST_F(EveryBinOnce, NoPointAboveTheUpperCutMeansNoRed) {
  holder.SetCutMarks(2000, -1);  // upper = MaxZ
  ASSERT_EQ(holder.UpperCut, holder.MaxZ);
  holder.UpdateColors();
  for (std::uint32_t pixel : holder.Colors) {
    ASSERT_FALSE(Red(pixel) > 0 && Green(pixel) == 0) << std::hex << pixel;
  }
}

TEST(HolderColors, CutMarksTurnCutLevelsOn) {
  struct Case {
    float lower, upper;
    bool on;
    float lowerCut, upperCut;
  };
  const Case cases[] = {{-1, -1, false, 2, 6}, {0, 0, false, 0, 0}, {3, -1, true, 3, 6}, {-1, 4, true, 2, 4}};
  TZHolder holder;
  Fill(holder, 2, 1, {2, 6});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << ", " << c.upper);
    holder.SetCutMarks(c.lower, c.upper);
    EXPECT_EQ(holder.CutLevels, c.on);
    EXPECT_EQ(holder.LowerCut, c.lowerCut);
    EXPECT_EQ(holder.UpperCut, c.upperCut);
  }
}

TEST(HolderColors, LevelsTakeTheirPointsInOrder) {
  TZHolder holder;
  // Lines bottom first; 1.05 lies on the edge of the first level.
  Fill(holder, 3, 2, {1.0f, 1.02f, 1.05f, 2.0f, kBad, 1.01f}, {1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60});
  TLevel first;
  first.CentreZ = 1.0f;
  first.PixelColor = 0x123456;
  TLevel second;  // overlaps the first: the first one takes shared points
  second.CentreZ = 1.04f;
  second.PixelColor = 0x654321;
  holder.Levels.Items = {first, second};
  holder.UpdateColors();

  const std::vector<TLevelPoint>& taken = holder.Levels.Items[0].Points;
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0], (TLevelPoint{0, 0, 0.0f, 0.0f, 1.0f, 1, 10}));
  EXPECT_EQ(taken[1], (TLevelPoint{0, 1, 0.5f, 0.0f, 1.02f, 2, 20}));
  EXPECT_EQ(taken[2], (TLevelPoint{1, 2, 1.0f, 0.25f, 1.01f, 6, 60}));
  ASSERT_EQ(holder.Levels.Items[1].Points.size(), 1u);
  EXPECT_EQ(holder.Levels.Items[1].Points[0].Z, 1.05f);
  EXPECT_EQ(holder.Colors[0], 0x123456u);
  EXPECT_EQ(holder.Colors[2], 0x654321u);
  EXPECT_EQ(holder.Colors[4], kBadPointColor);

  // Colouring again collects again rather than adding duplicates; the
  // topographic view collects but paints shades.
  holder.SetViewMode(1);
  EXPECT_EQ(holder.Levels.Items[0].Points.size(), 3u);
  EXPECT_NE(holder.Colors[0], 0x123456u);
}

TEST(HolderColors, BitmapShowsTheLastLineOnTop) {
  TZHolder holder;
  Fill(holder, 2, 3, {kBad, 1, 2, 3, 4, 5});
  ASSERT_EQ(holder.Bitmap().Width, 2);
  ASSERT_EQ(holder.Bitmap().Height, 3);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 2; ++column) {
      SCOPED_TRACE(testing::Message() << row << ", " << column);
      const std::size_t point = static_cast<std::size_t>((2 - row) * 2 + column);
      EXPECT_EQ(holder.Bitmap().At(column, row), holder.Colors[point] | kOpaque);
    }
  }
  EXPECT_EQ(holder.Bitmap().At(0, 2), kBadPointColor | kOpaque);
  EXPECT_EQ(Blue(holder.Colors[5]), 0u);
}

// The colours live in the image; a map that is never coloured has no
// colours, and its image stays opaque black in the shape of the grid through
// flips and turns.
TEST(HolderColors, UncolouredMapKeepsABlackImage) {
  TZHolder holder;
  holder.Own().Z = {1, 2, 3, 4, 5, 6};
  holder.PointsX = 3;
  holder.PointsY = 2;
  holder.ScanTableKind = jobfile::kKindOneAxis;
  holder.Build(kAlongX);
  holder.Flip(FlipKind::Horizontal);
  holder.Rotate(RotateKind::Quarter);
  EXPECT_TRUE(holder.Colors.empty());
  EXPECT_EQ(holder.Bitmap().Width, 2);
  EXPECT_EQ(holder.Bitmap().Height, 3);
  EXPECT_EQ(std::count(holder.Bitmap().Pixels.begin(), holder.Bitmap().Pixels.end(), kOpaque), 6);
}

TEST(HolderColors, LockedUpdatesDoNotRecolour) {
  TZHolder holder;
  Fill(holder, 2, 1, {1, 2});
  const std::vector<std::uint32_t> before = holder.Colors.ToVector();
  holder.BeginUpdate();
  holder.SetInvertColor(true);
  EXPECT_EQ(holder.Colors, before);
  holder.EndUpdate();
  holder.EndUpdate();  // not below zero
  EXPECT_EQ(holder.UpdateLock, 0);
  holder.SetViewMode(1);
  EXPECT_NE(holder.Colors, before);
}

}  // namespace
}  // namespace viewer
