/*
 * Tests how graph_data builds axes and plotted series against the test lens: first pixel 20, 512
 * samples, references 3000/3100 and raw scale 3100 - 1000 = 2100. AxesOf gives each graph type its
 * axes for the normal and extended views. RoundStep and FittedStep pick tick steps, and
 * GraphTypeOf maps numbers to types. BuildGraph is checked in both views. In the normal view,
 * samples sit at x = i / n with y scaled by the raw scale. In the extended view, they sit at pixel
 * 20 + 4 i with y in raw counts. The spectrum is drawn the same way in both views.
 */
#include "probeview/graph_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "probeview/signal_analysis.h"
#include "scripted_probe.h"

namespace probeview {
namespace {

using probeview::testing::TestLens;

// Step is compared with a tolerance because computed steps such as 0.015 are not exact in binary,
// while the ends are expected exactly.
void ExpectAxis(const Axis& axis, const Axis& expected) {
  EXPECT_DOUBLE_EQ(axis.Min, expected.Min);
  EXPECT_DOUBLE_EQ(axis.Max, expected.Max);
  EXPECT_NEAR(axis.Step, expected.Step, 1e-12);
  EXPECT_EQ(axis.Title, expected.Title);
}

TEST(GraphAxesTest, EachTypeHasItsAxesInBothViews) {
  // The test lens: first pixel 20, 512 samples, so the extended sample axis
  // ends at 20 + 4 * 512 = 2068; a tenth of that, 206.8, rounds up to 500.
  const Axis pixels{20.0, 2068.0, 500.0, "Pixel"};
  const Axis fractions{0.0, 1.0, 0.05, ""};
  struct Case {
    GraphType type;
    Axis bottomNormal, leftNormal, bottomExtended, leftExtended;
  };
  const Case cases[] = {
      {GraphType::None, fractions, {0, 1, 0.1, ""}, pixels, {0, 4096, 200, "Intensity"}},
      {GraphType::RawA, fractions, {0, 1, 0.1, ""}, pixels, {0, 4096, 200, "Intensity"}},
      {GraphType::RawB, fractions, {0, 1, 0.1, ""}, pixels, {0, 4096, 200, "Intensity"}},
      {GraphType::RawAAndB, fractions, {0, 1, 0.1, ""}, pixels, {0, 4096, 200, "Intensity"}},
      {GraphType::RawAMinusB, fractions, {-1, 1, 0.2, ""}, pixels, {-4096, 4096, 400, "Intensity"}},
      {GraphType::RawAPlusB, fractions, {0, 2, 0.2, ""}, pixels, {0, 8192, 400, "Intensity"}},
      {GraphType::Contrast, fractions, {-1, 1, 0.2, ""}, pixels, {-1, 1, 0.2, "Contrast"}},
      {GraphType::Frequency, {0, 0.15, 0.015, ""}, {0, 0.15, 0.015, ""}, {0, 0.15, 0.015, "Frequency"},
       {0, 0.15, 0.015, "Power"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const GraphAxes normal = AxesOf(c.type, false, TestLens());
    ExpectAxis(normal.Bottom, c.bottomNormal);
    ExpectAxis(normal.Left, c.leftNormal);
    EXPECT_FALSE(normal.LabelsShown);
    const GraphAxes extended = AxesOf(c.type, true, TestLens());
    ExpectAxis(extended.Bottom, c.bottomExtended);
    ExpectAxis(extended.Left, c.leftExtended);
    EXPECT_TRUE(extended.LabelsShown);
  }
}

// With no pixels the sample axis would collapse to 20..20. The axis must still have Min < Max so
// it can be drawn.
TEST(GraphAxesTest, ALensWithoutPixelsStillGivesADrawableAxis) {
  LensWords lens = TestLens();
  lens.PixelCount = 0;
  const Axis bottom = AxesOf(GraphType::RawA, true, lens).Bottom;
  EXPECT_LT(bottom.Min, bottom.Max);
}

// RoundStep returns the smallest 1, 2 or 5 × 10^k that is at least the given value: 844.4 gives
// 1000, 409.6 gives 500 and 0.015 gives 0.02. Zero and negative inputs give 1.
TEST(GraphAxesTest, StepsRoundUpToOneTwoOrFive) {
  const struct {
    double atLeast, step;
  } cases[] = {{844.4, 1000}, {409.6, 500}, {200, 200}, {0.2, 0.2}, {0.015, 0.02}, {3, 5}, {1, 1}, {0, 1}, {-4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atLeast);
    EXPECT_NEAR(RoundStep(c.atLeast), c.step, c.step * 1e-12);
  }
}

// The axis step is kept while floor(span / step) + 1 labels fit. 4096 / 200 gives 20 + 1 = 21
// labels, which fit a limit of 21. Otherwise the step is widened to RoundStep(span / (maxLabels -
// 1)).
TEST(GraphAxesTest, StepsWidenOnlyWhenTheLabelsWouldCrowd) {
  const struct {
    Axis axis;
    int maxLabels;
    double step;
  } cases[] = {
      {{0, 4096, 200, ""}, 21, 200},     // 21 labels have room
      {{0, 4096, 200, ""}, 8, 1000},     // 4096 / 7 = 585 rounds up to 1000
      {{0, 0.15, 0.015, ""}, 11, 0.015},  // the axis's own odd step stays when it fits
      {{0, 0.15, 0.015, ""}, 6, 0.05},
      {{-1, 1, 0.2, ""}, 1, 2},           // never fewer than both ends
      {{0, 8444, 1000, ""}, 9, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.axis.Max);
    SCOPED_TRACE(c.maxLabels);
    const double step = FittedStep(c.axis, c.maxLabels);
    EXPECT_NEAR(step, c.step, c.step * 1e-9);
    // Every result must stay within the label limit, and a limit below 2 is treated as 2, so both
    // ends are always labelled.
    EXPECT_LE(std::floor((c.axis.Max - c.axis.Min) / step + 1e-9) + 1, std::max(2, c.maxLabels));
  }
}

// Only 0..7 name a graph type, and both -1 and 8 fall back to None.
TEST(GraphTypes, NumbersOutsideTheListMeanNone) {
  EXPECT_EQ(GraphTypeOf(-1), GraphType::None);
  EXPECT_EQ(GraphTypeOf(8), GraphType::None);
  EXPECT_EQ(GraphTypeOf(7), GraphType::Frequency);
}

// Two samples of each signal; with references 3000/3100 and the signal
// scale 3100 - 1000 = 2100: A' = 1000, 500 and B' = 1000, 100.
const std::vector<std::int16_t> kRawA = {2000, 2500};
// RawB alone draws all three samples, while graphs that combine A and B use the shorter count of
// 2.
const std::vector<std::int16_t> kRawB = {2100, 3000, 3000};  // one more: the shorter count wins

// Normal values are (reference - raw) / 2100. For RawAMinusB that gives (1000 - 1000) / d = 0 and
// (500 - 100) / d = 400 / d. Extended values are the raw counts themselves, e.g. 2000 - 2100 =
// -100.
TEST(GraphDataTest, RawSignalsPerTypeInBothViews) {
  struct Case {
    GraphType type;
    std::vector<double> blueNormal, redNormal, blueExtended, redExtended;
  };
  const double d = 2100.0;
  const Case cases[] = {
      {GraphType::None, {}, {}, {}, {}},
      {GraphType::RawA, {1000 / d, 500 / d}, {}, {2000, 2500}, {}},
      {GraphType::RawB, {}, {1000 / d, 100 / d, 100 / d}, {}, {2100, 3000, 3000}},
      {GraphType::RawAAndB, {1000 / d, 500 / d}, {1000 / d, 100 / d}, {2000, 2500}, {2100, 3000}},
      {GraphType::RawAMinusB, {0.0, 400 / d}, {}, {-100, -500}, {}},
      {GraphType::RawAPlusB, {2000 / d, 600 / d}, {}, {4100, 5500}, {}},
  };
  // The four fields are raw A, raw B, contrast and spectrum, in that order.
  const GraphInput input{kRawA, kRawB, {}, {}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    for (bool extended : {false, true}) {
      SCOPED_TRACE(extended ? "extended view" : "normal view");
      const GraphData graph = BuildGraph(c.type, extended, TestLens(), input);
      const auto& blue = extended ? c.blueExtended : c.blueNormal;
      const auto& red = extended ? c.redExtended : c.redNormal;
      ASSERT_EQ(graph.Blue.Y.size(), blue.size());
      ASSERT_EQ(graph.Red.Y.size(), red.size());
      for (std::size_t i = 0; i < blue.size(); ++i) EXPECT_NEAR(graph.Blue.Y[i], blue[i], 1e-12);
      for (std::size_t i = 0; i < red.size(); ++i) EXPECT_NEAR(graph.Red.Y[i], red[i], 1e-12);
      // Sample i sits at i / n in the normal view and at pixel 20 + 4 i.
      const Series& drawn = blue.empty() ? graph.Red : graph.Blue;
      for (std::size_t i = 0; i < drawn.X.size(); ++i) {
        const double n = static_cast<double>(drawn.X.size());
        EXPECT_DOUBLE_EQ(drawn.X[i], extended ? 20.0 + 4.0 * static_cast<double>(i) : static_cast<double>(i) / n);
      }
    }
  }
}

// Contrast is drawn as given. Sample 2 of 4 sits at 2 / 4 = 0.5 in the normal view and at 20 + 4 ×
// 2 = 28 in the extended view. Spectrum bin k sits at k / 1024 in both views, and the red series
// stays empty.
TEST(GraphDataTest, ContrastAndSpectrumAreDrawnAsGiven) {
  const std::vector<float> contrast = {0.25F, -0.5F, 0.25F, 0.0F};
  std::vector<float> spectrum(kSpectrumBins, 0.0F);
  spectrum[3] = 1.0F;
  const GraphInput input{{}, {}, contrast, spectrum};
  const GraphData drawnContrast = BuildGraph(GraphType::Contrast, false, TestLens(), input);
  ASSERT_EQ(drawnContrast.Blue.Y.size(), 4U);
  EXPECT_DOUBLE_EQ(drawnContrast.Blue.Y[1], -0.5);
  EXPECT_DOUBLE_EQ(drawnContrast.Blue.X[2], 0.5);
  EXPECT_DOUBLE_EQ(BuildGraph(GraphType::Contrast, true, TestLens(), input).Blue.X[2], 28.0);
  for (bool extended : {false, true}) {
    const GraphData drawnSpectrum = BuildGraph(GraphType::Frequency, extended, TestLens(), input);
    ASSERT_EQ(drawnSpectrum.Blue.X.size(), kSpectrumBins);
    EXPECT_DOUBLE_EQ(drawnSpectrum.Blue.X[3], 3.0 / 1024.0);
    EXPECT_DOUBLE_EQ(drawnSpectrum.Blue.Y[3], 1.0);
    EXPECT_TRUE(drawnSpectrum.Red.X.empty());
  }
}

// RawLow equal to RawHigh gives a zero scale, so types 1..5 draw nothing in the normal view rather
// than divide by it.
TEST(GraphDataTest, ALensWithEqualWordsDrawsNoNormalisedSignal) {
  LensWords lens = TestLens();
  lens.RawLow = lens.RawHigh;
  const GraphInput input{kRawA, kRawB, {}, {}};
  for (int type = 1; type <= 5; ++type) {
    SCOPED_TRACE(type);
    const GraphData normal = BuildGraph(GraphTypeOf(type), false, lens, input);
    EXPECT_TRUE(normal.Blue.Y.empty());
    EXPECT_TRUE(normal.Red.Y.empty());
    // The extended view shows raw counts, which need no scale.
    const GraphData extended = BuildGraph(GraphTypeOf(type), true, lens, input);
    EXPECT_FALSE(extended.Blue.Y.empty() && extended.Red.Y.empty());
  }
}

}  // namespace
}  // namespace probeview
