/*
 * Checks the viewer's colour maps: name lookup both ways, the generated Viridis table against
 * fixed anchor colours and a rising lightness, and how a TZHolder fills its Colors entries under
 * each map. The LinearMaps fixture builds one line whose heights equal their histogram bins, so
 * each expected pixel can be worked out by hand from the bin number. Other tests cover cut levels,
 * contour view mode, bad points and level colours, the BeginUpdate/EndUpdate lock, and a holder
 * taken over with TakeBuilt keeping its map.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "map_builder.h"
#include "viewer/color_map.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::Fill;
using test::kBad;

// Pixels are packed as 0xRRGGBB, red in bits 16–23, green in 8–15 and blue in 0–7; each helper
// pulls one channel out as 0..255.
int Red(std::uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); }
int Green(std::uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xFF); }
int Blue(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

// A grey of level v (0..255), for comparing whole pixels from the Grey map.
std::uint32_t Grey(std::uint32_t v) { return RgbPixel(v, v, v); }

TEST(ColorMapNames, ReadBackAndRefuseStrangers) {
  // Every listed map must come back from its own name, so names and parsing stay in step.
  for (ColorMap map : kColorMaps) {
    SCOPED_TRACE(static_cast<int>(map));
    EXPECT_EQ(ColorMapFromName(ColorMapName(map)), map);
  }
  struct Case {
    const char* name;
    std::optional<ColorMap> map;
  };
  // Matching ignores case ("GREY" and "Viridis" are accepted) but not extra or missing characters:
  // a trailing space, a prefix, an extra letter and the empty string all yield no map.
  const Case cases[] = {{"shading", ColorMap::Shading}, {"GREY", ColorMap::Grey},   {"Viridis", ColorMap::Viridis},
                        {"", std::nullopt},             {"grey ", std::nullopt},    {"vir", std::nullopt},
                        {"viridiss", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ColorMapFromName(c.name), c.map);
  }
  // The view is five characters long with the NUL inside it, so a lookup that stopped at the first
  // NUL would wrongly accept it.
  EXPECT_EQ(ColorMapFromName(std::string_view("grey\0", 5)), std::nullopt);
}

// The map's well-known colours at five even steps (its published hex codes
// #440154, #3b528b, #21918c, #5ec962, #fde725): the generated table must
// land within 4 of 255 on each channel.
TEST(ColorMapViridis, MatchesThePublishedAnchors) {
  struct Anchor {
    std::size_t index;
    int red, green, blue;
  };
  const Anchor anchors[] = {
      {0, 0x44, 0x01, 0x54}, {64, 0x3b, 0x52, 0x8b}, {128, 0x21, 0x91, 0x8c}, {192, 0x5e, 0xc9, 0x62},
      {255, 0xfd, 0xe7, 0x25}};
  for (const Anchor& a : anchors) {
    SCOPED_TRACE(a.index);
    // The table has 256 entries; indices 64, 128 and 192 split it into quarters.
    const std::uint32_t pixel = ViridisTable()[a.index];
    EXPECT_LE(std::abs(Red(pixel) - a.red), 4);
    EXPECT_LE(std::abs(Green(pixel) - a.green), 4);
    EXPECT_LE(std::abs(Blue(pixel) - a.blue), 4);
  }
}

// What the map is for: higher is lighter, with no dip anywhere (over four
// entries; neighbours may tie or swap by a byte's rounding).
TEST(ColorMapViridis, LightnessRisesAlongTheTable) {
  // Rec. 709 luma weights: green counts most, so lightness follows mainly the green channel.
  auto luma = [](std::uint32_t p) { return 0.2126 * Red(p) + 0.7152 * Green(p) + 0.0722 * Blue(p); };
  // Comparing each entry with the one four back, not its neighbour, lets adjacent entries tie
  // while still catching any real dip.
  for (std::size_t i = 4; i < ViridisTable().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(luma(ViridisTable()[i]), luma(ViridisTable()[i - 4]));
  }
}

// One line with the heights 0, 1, …, 8069: bin width 1, point b in bin b, so
// t = b / 8069 for the linear maps.
class LinearMaps : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<float> z(kHistogramBins);
    std::iota(z.begin(), z.end(), 0.0f);
    Fill(holder, kHistogramBins, 1, z);
    // With a bin width of 1 the bin number and the height coincide, which every case below relies
    // on.
    ASSERT_EQ(holder.BinWidth, 1.0f);
  }
  std::uint32_t At(int bin) const { return holder.Colors[static_cast<std::size_t>(bin)]; }
  TZHolder holder;
};

TEST_F(LinearMaps, ColourFollowsHeightAndInvertReversesIt) {
  struct Case {
    ColorMap map;
    bool invert;
    int bin;
    std::uint32_t pixel;
  };
  const std::array<std::uint32_t, 256>& viridis = ViridisTable();
  // Results round to nearest: bin 4035 gives 4035 / 8069 × 255 = 127.5, which lands on 128;
  // inverted, bin 1000 gives (1 − 1000 / 8069) × 255 and Viridis picks entry 255 minus the plain
  // index.
  const Case cases[] = {
      {ColorMap::Grey, false, 0, Grey(0)},
      {ColorMap::Grey, false, 8069, Grey(255)},
      {ColorMap::Grey, false, 1000, Grey(32)},  // 31.6
      {ColorMap::Grey, false, 4035, Grey(128)},
      {ColorMap::Grey, true, 0, Grey(255)},
      {ColorMap::Grey, true, 8069, Grey(0)},
      {ColorMap::Grey, true, 1000, Grey(223)},  // 223.4
      {ColorMap::Viridis, false, 0, viridis[0]},
      {ColorMap::Viridis, false, 8069, viridis[255]},
      {ColorMap::Viridis, false, 2000, viridis[63]},  // 63.2
      {ColorMap::Viridis, true, 0, viridis[255]},
      {ColorMap::Viridis, true, 2000, viridis[192]},  // 191.8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ColorMapName(c.map) << " invert " << c.invert << " bin " << c.bin);
    // No UpdateColors call sits between cases, so these setters must recolour at once.
    holder.SetColorMap(c.map);
    holder.SetInvertColor(c.invert);
    EXPECT_EQ(At(c.bin), c.pixel);
  }
}

// Cut levels stretch the whole ramp between the two cut heights; heights
// beyond a cut take that end's colour.
TEST_F(LinearMaps, CutLevelsStretchTheRampBetweenTheCuts) {
  struct Case {
    int bin;
    bool invert;
    std::uint32_t pixel;
  };
  // With cuts at 1000 and 5000, t = (bin − 1000) / 4000: bin 3000 gives 0.5 × 255 = 127.5 → 128
  // and bin 4500 gives 0.875 × 255 = 223.1 → 223; bins at or below 1000 are 0 and at or above 5000
  // are 255.
  const Case cases[] = {
      {0, false, Grey(0)},      {999, false, Grey(0)},   {1000, false, Grey(0)},  {3000, false, Grey(128)},
      {4500, false, Grey(223)}, {5000, false, Grey(255)}, {8069, false, Grey(255)}, {0, true, Grey(255)},
      {3000, true, Grey(128)},  {8069, true, Grey(0)},
  };
  holder.SetColorMap(ColorMap::Grey);
  holder.SetCutMarks(1000, 5000);
  // SetCutMarks must switch CutLevels on, or the cases would measure the plain ramp.
  ASSERT_TRUE(holder.CutLevels);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bin " << c.bin << " invert " << c.invert);
    holder.SetInvertColor(c.invert);
    holder.UpdateColors();
    EXPECT_EQ(At(c.bin), c.pixel);
  }
}

// Cuts that meet split the map into its two end colours at the cut.
TEST_F(LinearMaps, MeetingCutsSplitIntoTheEndColours) {
  holder.SetColorMap(ColorMap::Viridis);
  // Equal cuts leave no ramp: below 3000 takes entry 0, from 3000 up entry 255.
  holder.SetCutMarks(3000, 3000);
  holder.UpdateColors();
  EXPECT_EQ(At(2999), ViridisTable()[0]);
  EXPECT_EQ(At(3000), ViridisTable()[255]);
  EXPECT_EQ(At(8069), ViridisTable()[255]);
}

TEST_F(LinearMaps, TopographicContoursStayWhereTheShadingHasThem) {
  for (ColorMap map : {ColorMap::Grey, ColorMap::Viridis}) {
    SCOPED_TRACE(ColorMapName(map));
    holder.SetColorMap(map);
    // View mode 1 expects bins 0–79, 800–879 and 8000–8069 in kContourColor whatever the map, and
    // the bins just outside those bands in the map's own colour.
    holder.SetViewMode(1);
    for (int bin : {0, 79, 800, 879, 8000, 8069}) EXPECT_EQ(At(bin), kContourColor) << bin;
    for (int bin : {80, 799, 880, 7999}) EXPECT_NE(At(bin), kContourColor) << bin;
    // Back in view mode 0 no contour is painted, even at bin 0.
    holder.SetViewMode(0);
    EXPECT_NE(At(0), kContourColor);
  }
}

TEST(LinearMapColours, BadPointsAndLevelsKeepTheirColours) {
  for (ColorMap map : kColorMaps) {
    SCOPED_TRACE(ColorMapName(map));
    TZHolder holder;
    // Three points with the middle one bad, so bad, plain and level points sit side by side.
    Fill(holder, 3, 1, {1.0f, kBad, 2.0f});
    TLevel level;
    level.CentreZ = 2.0f;
    level.PixelColor = 0x123456;
    holder.Levels.Items = {level};
    holder.SetColorMap(map);
    holder.UpdateColors();
    EXPECT_EQ(holder.Colors[1], kBadPointColor);
    EXPECT_EQ(holder.Colors[2], 0x123456u);
    // Exactly one point, the one at height 2, is gathered into the level.
    ASSERT_EQ(holder.Levels.Items[0].Points.size(), 1u);
    holder.SetViewMode(1);  // collected, not painted
    EXPECT_NE(holder.Colors[2], 0x123456u);
    EXPECT_EQ(holder.Colors[1], kBadPointColor);
  }
}

TEST(LinearMapColours, SetColorMapRecoloursUnlessLocked) {
  TZHolder holder;
  Fill(holder, 2, 1, {1, 2});
  EXPECT_EQ(holder.ColorMap, ColorMap::Shading);
  // Under Shading with heights 1 and 2 the upper point gets this colour; it is the baseline for
  // the lock check.
  EXPECT_EQ(holder.Colors[1], RgbPixel(128, 128, 0));  // half the points below
  // Between BeginUpdate and EndUpdate, SetColorMap changes the map but leaves Colors untouched.
  holder.BeginUpdate();
  holder.SetColorMap(ColorMap::Grey);
  EXPECT_EQ(holder.Colors[1], RgbPixel(128, 128, 0));
  holder.EndUpdate();
  // The new map is applied by an explicit UpdateColors, and the bitmap then shows the same colour
  // with kOpaque set.
  holder.UpdateColors();
  EXPECT_EQ(holder.Colors[1], Grey(255));
  EXPECT_EQ(holder.Bitmap().At(1, 0), Grey(255) | kOpaque);
  // Without a lock, SetColorMap recolours immediately.
  holder.SetColorMap(ColorMap::Shading);
  EXPECT_EQ(holder.Colors[1], RgbPixel(128, 128, 0));
}

// A main holder built on a worker thread takes over the colouring options
// of the one it replaces, colour map included.
TEST(LinearMapColours, TakenOverHolderKeepsItsColourMap) {
  jobfile::TJob job;
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.PointsX = 2;
  job.PointsY = 2;
  job.Points = 4;
  job.LengthX = 1;
  job.WidthY = 1;
  job.ScanMode = jobfile::kScanModeTime;
  job.DataFlags = jobfile::kDataZ;
  job.Z = {1, 2, 3, 4};
  TZHolder built;
  // The built holder takes its data from the job before the job is moved into the one TakeBuilt
  // receives.
  built.AttachJob(job, false);
  jobfile::TJob moved = std::move(job);
  TZHolder shown;
  // The map is chosen on the shown holder before the takeover, so TakeBuilt must keep it.
  shown.SetColorMap(ColorMap::Grey);
  shown.TakeBuilt(built, moved);
  EXPECT_EQ(shown.ColorMap, ColorMap::Grey);
  // Heights 1..4 under Grey: the highest point is 255 and the lowest 0.
  EXPECT_EQ(shown.Colors[3], Grey(255));
  EXPECT_EQ(shown.Colors[0], Grey(0));
}

}  // namespace
}  // namespace viewer
