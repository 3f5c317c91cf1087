/*
 * Checks that ColorOfHeight gives the same colour the map paints, for every colour map, view mode,
 * inversion and cut setting, with bad heights and levels in place. RoundStep and RoundValues are
 * checked to pick 1-2-5 steps and the multiples inside a range. BuildColorBar is checked to put
 * the exact extremes at positions 0 and 1 with round ticks between; shading places ticks by the
 * share of points below, linear maps evenly, and every cell shows its centre height's colour.
 * Empty and flat maps are covered last. Every map is built through test::Fill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "map_builder.h"
#include "viewer/color_bar.h"
#include "viewer/round_steps.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::Fill;
using test::kBad;

// Colour map, view mode, invert, cut levels on.
using Colouring = std::tuple<ColorMap, int, bool, bool>;

// Combine gives 3 × 2 × 2 × 2 = 24 colourings.
class ColorOfHeightMatchesTheMap : public testing::TestWithParam<Colouring> {};

// A random map with bad points and two levels, coloured every way: the
// colour the bar would show for each point's height is the colour the map
// paints it.
TEST_P(ColorOfHeightMatchesTheMap, ForEveryPoint) {
  const auto [map, viewMode, invert, cut] = GetParam();
  std::mt19937 random(7);
  const test::RandomMap m = test::MakeRandomMap(random, 61, 37, 0.1);
  TZHolder holder;
  Fill(holder, m.width, m.height, m.z, m.snr, m.total);
  TLevel level;
  level.CentreZ = 1.0f;
  // With HalfWidth 0.3 the bands are 0.7..1.3 and, for the second level, -2.3..-1.7.
  level.HalfWidth = 0.3f;
  level.PixelColor = 0xFF102030u;  // a top byte the map's colours drop
  holder.Levels.Items = {level};
  level.CentreZ = -2.0f;
  level.PixelColor = 0x405060u;
  holder.Levels.Items.push_back(level);
  // BeginUpdate holds back recolouring while the four settings change; colours are refreshed
  // explicitly after EndUpdate.
  holder.BeginUpdate();
  holder.SetColorMap(map);
  holder.SetViewMode(static_cast<std::uint8_t>(viewMode));
  holder.SetInvertColor(invert);
  // Marks 2 above the lowest and 3 below the highest height; a negative mark would fall back to
  // the extreme.
  if (cut) holder.SetCutMarks(holder.MinZ + 2.0f, holder.MaxZ - 3.0f);
  holder.EndUpdate();
  holder.UpdateColors();
  ASSERT_EQ(holder.Colors.size(), m.z.size());
  for (std::size_t i = 0; i < m.z.size(); ++i) {
    ASSERT_EQ(ColorOfHeight(holder, m.z[i]), holder.Colors[i]) << "point " << i << " height " << m.z[i];
  }
}

// Joins the map name, the view mode and the flags, as in "…TopographicInvertedCut".
std::string ColouringName(const testing::TestParamInfo<Colouring>& info) {
  const auto [map, viewMode, invert, cut] = info.param;
  return std::string(ColorMapName(map)) + (viewMode == 1 ? "Topographic" : "Standard") + (invert ? "Inverted" : "") +
         (cut ? "Cut" : "");
}

INSTANTIATE_TEST_SUITE_P(EveryColouring, ColorOfHeightMatchesTheMap,
                         testing::Combine(testing::Values(ColorMap::Shading, ColorMap::Grey, ColorMap::Viridis),
                                          testing::Values(0, 1), testing::Bool(), testing::Bool()),
                         ColouringName);

// Heights below the lowest point take the first point's colour and heights above the highest take
// the third's; bad and NaN heights give the bad-point colour.
TEST(ColorOfHeight, BeyondTheExtremesTakesTheEndColours) {
  TZHolder holder;
  Fill(holder, 3, 1, {1, 2, 3});
  holder.SetColorMap(ColorMap::Grey);
  EXPECT_EQ(ColorOfHeight(holder, -50.0f), holder.Colors[0]);
  EXPECT_EQ(ColorOfHeight(holder, 50.0f), holder.Colors[2]);
  EXPECT_EQ(ColorOfHeight(holder, kBad), kBadPointColor);
  EXPECT_EQ(ColorOfHeight(holder, std::nanf("")), kBadPointColor);
}

TEST(RoundSteps, OneTwoFiveSteps) {
  struct Case {
    double span;
    int parts;
    double step;
  };
  const Case cases[] = {{1.0, 5, 0.2},  {1.0, 4, 0.5},   {0.3, 3, 0.1},    {7.0, 5, 2.0},  {40.0, 8, 5.0},
                        {40.0, 4, 10.0}, {0.0123, 5, 0.005}, {1e-6, 1, 1e-6}, {0.0, 5, 0.0}, {1.0, 0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.span << " / " << c.parts);
    // The tolerance is relative, so a zero step must match exactly.
    EXPECT_NEAR(RoundStep(c.span, c.parts), c.step, c.step * 1e-12);
  }
}

// Values are the multiples of the step inside low..high with both ends included; no multiple
// inside, a reversed range or a zero step gives none.
TEST(RoundSteps, ValuesIncludeEndsOnAMultiple) {
  struct Case {
    double low, high, step;
    std::vector<double> values;
  };
  const Case cases[] = {
      {0.0, 1.0, 0.5, {0.0, 0.5, 1.0}},
      {-0.25, 0.6, 0.2, {-0.2, 0.0, 0.2, 0.4, 0.6}},
      {0.1, 0.3, 0.1, {0.1, 0.2, 0.3}},  // 0.3 / 0.1 is 2.9999…
      {0.31, 0.39, 0.1, {}},
      {40.0, 0.0, 10.0, {}},
      {0.0, 1.0, 0.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " by " << c.step);
    const std::vector<double> values = RoundValues(c.low, c.high, c.step);
    ASSERT_EQ(values.size(), c.values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-12);
  }
}

// The map 0, 0.1, …, 1 mm with most points low: 91 points evenly over
// 0..0.1 and ten more at 0.2 .. 1.0.
std::vector<float> CrowdedLow() {
  std::vector<float> z;
  for (int i = 0; i <= 90; ++i) z.push_back(static_cast<float>(i) * (0.1f / 90.0f));
  for (int i = 2; i <= 10; ++i) z.push_back(static_cast<float>(i) * 0.1f);
  // A bad point ends the map, leaving 100 good points of 101.
  z.push_back(kBad);
  return z;
}

// The end ticks carry the exact extremes at positions 0 and 1; inner ticks are round, with heights
// rising strictly and positions never falling. Mils cases are compared after converting
// millimetres by 39.370079.
TEST(ColorBar, EndsCarryTheExtremesAndTicksAreRound) {
  struct Case {
    const char* name;
    std::vector<float> z;
    std::uint8_t units;
    int tickCount;
    std::vector<double> inner;  // the round heights between the ends, mm
  };
  const Case cases[] = {
      {"0.013 .. 0.987 mm", {0.013f, 0.5f, 0.987f, kBad}, jobfile::kUnitsMillimetres, 6, {0.2, 0.4, 0.6, 0.8}},
      {"ends on round values", {0.0f, 1.0f}, jobfile::kUnitsMillimetres, 6, {0.2, 0.4, 0.6, 0.8}},
      {"negative", {-0.35f, 0.12f}, jobfile::kUnitsMillimetres, 6, {-0.3, -0.2, -0.1, 0.0, 0.1}},
      // 0.1 mm is 3.937 mils: round in mils, 0.5 mils apart.
      {"mils", {0.0f, 0.1f}, jobfile::kUnitsMils, 9, {0.5, 1, 1.5, 2, 2.5, 3, 3.5}},
      {"ends only", {2.0f, 3.0f}, jobfile::kUnitsMillimetres, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    // The heights form one line, bad points included.
    Fill(holder, static_cast<std::int32_t>(c.z.size()), 1, c.z);
    holder.Units = c.units;
    const double factor = c.units == jobfile::kUnitsMils ? 39.370079 : 1.0;
    for (ColorMap map : kColorMaps) {
      SCOPED_TRACE(ColorMapName(map));
      holder.SetColorMap(map);
      const ColorBar bar = BuildColorBar(holder, 64, c.tickCount);
      ASSERT_EQ(bar.Ticks.size(), c.inner.size() + 2);
      EXPECT_EQ(bar.Ticks.front(), (ColorBarTick{holder.MinZ, 0.0}));
      EXPECT_EQ(bar.Ticks.back(), (ColorBarTick{holder.MaxZ, 1.0}));
      for (std::size_t i = 0; i < c.inner.size(); ++i) {
        EXPECT_NEAR(bar.Ticks[i + 1].HeightMm * factor, c.inner[i], 1e-5) << i;
      }
      for (std::size_t i = 1; i < bar.Ticks.size(); ++i) {
        EXPECT_LT(bar.Ticks[i - 1].HeightMm, bar.Ticks[i].HeightMm) << i;
        EXPECT_LE(bar.Ticks[i - 1].Position, bar.Ticks[i].Position) << i;
      }
    }
  }
}

// Equal height steps sit evenly on a linear bar and crowd where the points
// are scarce on the shading's: 0.5 mm has 94 of the 100 good points below it.
TEST(ColorBar, ShadingPlacesTicksByTheShareOfPointsBelow) {
  TZHolder holder;
  const std::vector<float> z = CrowdedLow();
  Fill(holder, static_cast<std::int32_t>(z.size()), 1, z);
  struct Case {
    ColorMap map;
    double positionOfHalf;
  };
  const Case cases[] = {{ColorMap::Shading, 0.94}, {ColorMap::Grey, 0.5}, {ColorMap::Viridis, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ColorMapName(c.map));
    holder.SetColorMap(c.map);
    const ColorBar bar = BuildColorBar(holder, 100, 11);
    const auto half = std::find_if(bar.Ticks.begin(), bar.Ticks.end(),
                                   [](const ColorBarTick& t) { return std::fabs(t.HeightMm - 0.5f) < 1e-6f; });
    ASSERT_NE(half, bar.Ticks.end());
    EXPECT_NEAR(half->Position, c.positionOfHalf, 1e-5);
  }
}

// Every cell of the bar shows the colour of the height at its centre, so
// the bar reads true whatever the colouring; the shading's cells only ever
// show colours the map has.
TEST(ColorBar, CellsShowTheColourOfTheirHeight) {
  TZHolder holder;
  const std::vector<float> z = CrowdedLow();
  Fill(holder, static_cast<std::int32_t>(z.size()), 1, z);
  const std::set<std::uint32_t> mapColours(holder.Colors.begin(), holder.Colors.end());
  const ColorBar shading = BuildColorBar(holder, 50, 5);
  ASSERT_EQ(shading.Cells.size(), 50u);
  for (std::size_t k = 0; k < shading.Cells.size(); ++k) {
    EXPECT_TRUE(mapColours.count(shading.Cells[k])) << "cell " << k << std::hex << " " << shading.Cells[k];
  }
  // Shades rise from the bottom: the bottom cell dark, the top bright.
  EXPECT_LT(shading.Cells.front() >> 16, 0x20u);
  EXPECT_GT(shading.Cells.back() >> 16, 0xE0u);

  holder.SetColorMap(ColorMap::Grey);
  holder.SetInvertColor(true);
  const ColorBar grey = BuildColorBar(holder, 4, 5);
  ASSERT_EQ(grey.Cells.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    // MinZ is 0 here, so cell k's centre is (k + 0.5) / 4 × MaxZ: cell 0 sits at 0.125 of the
    // range.
    const float height = static_cast<float>((static_cast<double>(k) + 0.5) / 4.0 * static_cast<double>(holder.MaxZ));
    EXPECT_EQ(grey.Cells[k], ColorOfHeight(holder, height)) << k;
  }
  EXPECT_GT(grey.Cells.front(), grey.Cells.back());  // inverted: light at the bottom
}

// An all-bad map gives an empty bar. A flat map asked for zero cells gets one cell in the map's
// colour, with both end ticks at 1.5.
TEST(ColorBar, DegenerateMaps) {
  TZHolder empty;
  Fill(empty, 2, 1, {kBad, kBad});
  EXPECT_TRUE(BuildColorBar(empty, 10, 5).Empty());

  TZHolder flat;
  Fill(flat, 3, 1, {1.5f, 1.5f, 1.5f});
  for (ColorMap map : kColorMaps) {
    SCOPED_TRACE(ColorMapName(map));
    flat.SetColorMap(map);
    const ColorBar bar = BuildColorBar(flat, 0, 5);  // held to one cell
    ASSERT_EQ(bar.Cells.size(), 1u);
    EXPECT_EQ(bar.Cells[0], flat.Colors[0]);
    ASSERT_EQ(bar.Ticks.size(), 2u);
    EXPECT_EQ(bar.Ticks[0].HeightMm, 1.5f);
    EXPECT_EQ(bar.Ticks[1].HeightMm, 1.5f);
  }
}

}  // namespace
}  // namespace viewer
