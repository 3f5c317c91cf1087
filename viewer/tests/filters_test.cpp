/*
 * Checks the window filters (average and median over a square of radius 1 to 4) and the SNR and
 * total gates that turn out-of-range points bad. Small hand-worked maps pin single results, while
 * ReferenceFilter recomputes every window straight from the unfiltered input. The larger tests
 * demand the filters match it bit for bit across map shapes, bad-point patterns, several passes
 * and thread counts set with SetThreadCount. Other tests cover the OnDone and OnProgress
 * callbacks, gates running once whatever Passes says, and the bytes MacroParameters records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "map_builder.h"
#include "viewer/filters.h"
#include "viewer/parallel_for.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::Fill;
using test::kBad;

enum class Window { Average, Median };

// Builds either window filter over holder with the given radius, bad-points-only flag and pass
// count, returned through the TWindowFilter base so callers treat both kinds alike.
std::unique_ptr<TWindowFilter> MakeWindowFilter(Window kind, TZHolder& holder, std::int32_t radius,
                                                bool badOnly, std::uint8_t passes = 1) {
  std::unique_ptr<TWindowFilter> filter;
  if (kind == Window::Average) {
    filter = std::make_unique<TAverageFilter>(holder);
  } else {
    filter = std::make_unique<TMedianFilter>(holder);
  }
  filter->Radius = radius;
  filter->BadPointsOnly = badOnly;
  filter->Passes = passes;
  return filter;
}

TEST(WindowFilters, WindowCases) {
  struct Case {
    const char* name;
    Window kind;
    bool badOnly;
    std::int32_t width, height;
    std::vector<float> z;
    std::size_t at;
    float expected;
  };
  // Worked: the first case averages 1+2+…+8 = 36 over 8 good neighbours, giving 4.5; the corner
  // cases use only the 2 × 2 window inside the map, (1+2+4+5)/4 = 3 and, with the 4 bad, (1+2+6)/3
  // = 3; {1,5,2,9} sorts to 1,2,5,9 and the median takes index 4/2 = 2, which is 5.
  const Case cases[] = {
      {"bad centre filled from its eight neighbours", Window::Average, true, 3, 3,
       {1, 2, 3, 4, kBad, 5, 6, 7, 8}, 4, 4.5f},
      {"good neighbour kept with bad points only", Window::Average, true, 3, 3,
       {1, 2, 3, 4, kBad, 5, 6, 7, 8}, 1, 2.0f},
      {"corner averages its 2 x 2 window", Window::Average, false, 3, 3,
       {1, 2, 30, 4, 5, 60, 70, 80, 90}, 0, 3.0f},
      {"corner window skips a bad point", Window::Average, false, 3, 3,
       {1, 2, 30, kBad, 6, 60, 70, 80, 90}, 0, 3.0f},
      {"median of four is the upper middle", Window::Median, false, 2, 2, {1, 5, 2, 9}, 0, 5.0f},
      {"median of 1 2 3 4 is 3", Window::Median, false, 2, 2, {4, 1, 3, 2}, 3, 3.0f},
      {"median ignores bad points", Window::Median, false, 3, 1, {kBad, 7, kBad}, 0, 7.0f},
      {"no good value keeps the point bad", Window::Average, false, 3, 1, {kBad, kBad, kBad}, 1, kBad},
      {"no good value, median", Window::Median, true, 1, 1, {kBad}, 0, kBad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    Fill(holder, c.width, c.height, c.z);
    MakeWindowFilter(c.kind, holder, 1, c.badOnly)->Execute();
    EXPECT_EQ(holder.Z()[c.at], c.expected);
  }
}

TEST(WindowFilters, BadBlockStaysBadAtItsCentre) {
  // A 3 × 3 bad block in a 5 × 5 map of ones; its centre, point 12, sees only bad points within
  // radius 1.
  std::vector<float> z(25, 1.0f);
  for (std::size_t line = 1; line <= 3; ++line) {
    for (std::size_t column = 1; column <= 3; ++column) z[line * 5 + column] = kBad;
  }
  TZHolder holder;
  Fill(holder, 5, 5, z);
  MakeWindowFilter(Window::Average, holder, 1, true)->Execute();
  EXPECT_EQ(holder.Z()[12], kBad);
  // Point 6, the block's corner, has good neighbours on the border and is filled from them.
  EXPECT_EQ(holder.Z()[6], 1.0f);
  // The second pass reads the first one's result.
  MakeWindowFilter(Window::Average, holder, 1, true)->Execute();
  EXPECT_EQ(holder.Z()[12], 1.0f);
}

TEST(WindowFilters, PassesRunOnThePreviousResult) {
  std::mt19937 random(3);
  const test::RandomMap map = test::MakeRandomMap(random, 23, 19, 0.3);
  for (Window kind : {Window::Average, Window::Median}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TZHolder twice, onceOnce;
    Fill(twice, map.width, map.height, map.z);
    Fill(onceOnce, map.width, map.height, map.z);
    int done = 0;
    auto filter = MakeWindowFilter(kind, twice, 1, false, 2);
    // OnDone fires once per pass, so two passes report twice.
    filter->OnDone = [&](TCustomFilter&) { ++done; };
    filter->Execute();
    EXPECT_EQ(done, 2);
    MakeWindowFilter(kind, onceOnce, 1, false)->Execute();
    MakeWindowFilter(kind, onceOnce, 1, false)->Execute();
    // Two passes in one run must equal two separate one-pass runs on the same map.
    EXPECT_EQ(twice.Z(), onceOnce.Z());
  }
}

// The plain way: every window gathered, sorted and averaged in full.
std::vector<float> ReferenceFilter(const test::RandomMap& map, Window kind, int radius, bool badOnly) {
  // Windows always read map.z, never out, so each point sees its neighbours as they were before
  // the pass.
  std::vector<float> out = map.z;
  for (int line = 0; line < map.height; ++line) {
    for (int column = 0; column < map.width; ++column) {
      const float own = map.z[static_cast<std::size_t>(line * map.width + column)];
      // With badOnly, points above −1e10 keep their height; a NaN fails this comparison, so it is
      // replaced like a bad point.
      if (badOnly && own > -1e10f) continue;
      std::vector<float> good;
      double sum = 0;
      for (int r = line - radius; r <= line + radius; ++r) {
        for (int c = column - radius; c <= column + radius; ++c) {
          if (r < 0 || c < 0 || r >= map.height || c >= map.width) continue;
          const float h = map.z[static_cast<std::size_t>(r * map.width + c)];
          // Bad neighbours are left out of the window; a NaN passes this comparison and enters it.
          if (h <= -1e10f) continue;
          good.push_back(h);
          // The sum is kept in double and built line by line, left to right; the bit-for-bit tests
          // hold the filters to exactly the float this gives.
          sum += static_cast<double>(h);
        }
      }
      // A window with no good point leaves the point as it was, so a bad point stays bad.
      if (good.empty()) continue;
      std::sort(good.begin(), good.end());
      // The median is the element at size / 2 of the sorted good values, the upper of the two
      // middles for an even count: 4 values give index 2.
      out[static_cast<std::size_t>(line * map.width + column)] =
          kind == Window::Median ? good[good.size() / 2]
                                 : static_cast<float>(sum / static_cast<double>(good.size()));
    }
  }
  return out;
}

TEST(WindowFilters, RandomMapsMatchAPlainComputation) {
  struct Case {
    Window kind;
    std::int32_t radius;
    bool badOnly;
    std::int32_t width, height;
    double badShare;
  };
  // One-column and one-line maps and bad shares up to 0.9 put many windows against the edges or
  // leave them few good points.
  const Case cases[] = {
      {Window::Average, 1, false, 31, 17, 0.2}, {Window::Average, 2, true, 12, 40, 0.5},
      {Window::Average, 4, false, 9, 70, 0.3},  {Window::Median, 1, false, 33, 20, 0.2},
      {Window::Median, 2, false, 20, 21, 0.4},  {Window::Median, 3, true, 15, 15, 0.6},
      {Window::Median, 4, false, 1, 90, 0.1},   {Window::Median, 2, false, 70, 1, 0.9},
      // Mostly or wholly good maps: the inner windows take the fast ways.
      {Window::Median, 1, false, 150, 40, 0.01}, {Window::Median, 2, false, 140, 30, 0.0},
      {Window::Average, 1, false, 150, 30, 0.0}, {Window::Average, 3, true, 90, 20, 0.02},
      {Window::Median, 4, false, 30, 30, 0.0},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " radius " << c.radius
                                    << " bad only " << c.badOnly << " " << c.width << " x " << c.height);
    const test::RandomMap map = test::MakeRandomMap(random, c.width, c.height, c.badShare);
    TZHolder holder;
    Fill(holder, map.width, map.height, map.z);
    MakeWindowFilter(c.kind, holder, c.radius, c.badOnly)->Execute();
    EXPECT_EQ(holder.Z(), ReferenceFilter(map, c.kind, c.radius, c.badOnly));
  }
}

// Equal bits, not just equal values: a float comparison would let -0 pass
// for +0. A median, though, may pick either of two equal values, and -0
// equals +0: with anySignOfZero the two count as the same. Any NaN matches
// any other.
::testing::AssertionResult SameBits(const std::vector<float>& actual, const std::vector<float>& expected,
                                    bool anySignOfZero) {
  // A size mismatch fails at once, before any element is read.
  if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // Either sign of zero is accepted only when the caller allows it, as it does for medians.
    if (anySignOfZero && actual[i] == 0 && expected[i] == 0) continue;
    if (std::isnan(actual[i]) && std::isnan(expected[i])) continue;
    // Comparing bit patterns makes −0 against +0 a difference, which a float comparison would
    // miss.
    if (std::bit_cast<std::uint32_t>(actual[i]) != std::bit_cast<std::uint32_t>(expected[i])) {
      return ::testing::AssertionFailure() << "point " << i << ": " << actual[i] << " instead of " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

enum class Pattern {
  Random,
  Scattered,
  BadLines,
  BadBlocks,
  AllBad,
  FewValues,
  WideRange,
  Cancelling,
  HugeLine,
  NotFinite
};

// Maps wide enough for the vector ways (8 inner columns and more) and too
// narrow for them, with bad points where a fast way has to hand a window
// back to the general one.
test::RandomMap PatternMap(std::mt19937& random, Pattern pattern, std::int32_t width, std::int32_t height) {
  // Only Scattered draws bad points at random (5 %); the other patterns start from a wholly good
  // map and lay their own bad points or values over it.
  test::RandomMap map = test::MakeRandomMap(random, width, height, pattern == Pattern::Scattered ? 0.05 : 0.0);
  std::uniform_int_distribution<int> digit(0, 3);
  // Magnitudes run from 1e-12 to 1e9; even negated they stay above −1e10, so no value turns bad.
  std::uniform_real_distribution<double> exponent(-12, 9);  // not below the bad limit
  std::bernoulli_distribution sign(0.5);
  for (std::int32_t line = 0; line < height; ++line) {
    for (std::int32_t column = 0; column < width; ++column) {
      float& z = map.z[static_cast<std::size_t>(line * width + column)];
      switch (pattern) {
        case Pattern::BadLines:
          // Bad whole lines (line % 7 == 3) and whole columns (column % 11 == 5) that cross each
          // other.
          if (line % 7 == 3 || column % 11 == 5) z = kBad;
          break;
        case Pattern::BadBlocks:
          // Bad blocks 5 columns wide and 4 lines tall, in the middle of every 3 × 3 group of such
          // blocks.
          if ((line / 4) % 3 == 1 && (column / 5) % 3 == 1) z = kBad;
          break;
        case Pattern::AllBad:
          z = kBad;
          break;
        case Pattern::FewValues:  // ties everywhere, zeros of both signs
          // digit − 1 gives −1..2, and with a random sign −2..2; a 0 times −1 gives −0, so zeros
          // of both signs and many ties appear.
          z = static_cast<float>(digit(random) - 1) * (sign(random) ? 1.0f : -1.0f);
          break;
        case Pattern::WideRange:  // sums whose digits depend on their order
          z = static_cast<float>((sign(random) ? 1 : -1) * std::pow(10.0, exponent(random)));
          break;
        case Pattern::Cancelling: {
          // Summed line by line, 1e9 and -1e9 cancel before the 1e-8 are
          // added; summed column by column, the 1e-8 are lost in them.
          const float big[] = {1e9f, -1e9f, 0.0f};
          z = line % 3 == 0 ? big[column % 3] : (line % 3 == 1 ? 1e-8f : 0.0f);
          break;
        }
        case Pattern::HugeLine:
          // Sums carried from line to line take this line in and out
          // again: the small heights' digits must survive it.
          if (line == height / 2) z = 3e30f;
          break;
        case Pattern::NotFinite: {
          // NaN is no bad point; -infinity lies below the bad limit.
          const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
          // About one point in 23 gets NaN, +infinity or −infinity, chosen by (line + column) % 3.
          if ((line * 13 + column * 7) % 23 == 0) z = odd[(line + column) % 3];
          break;
        }
        case Pattern::Random:
        case Pattern::Scattered:
          break;
      }
    }
  }
  return map;
}

TEST(WindowFilters, EveryWindowGivesThePlainResultBitForBit) {
  struct Shape {
    std::int32_t width, height;
  };
  // Widths from one column to 300 columns, so some maps have 8 inner columns or more and some
  // fewer.
  const Shape shapes[] = {{1, 37}, {41, 1}, {9, 9}, {10, 5}, {37, 23}, {131, 19}, {300, 11}};
  // HugeLine and NotFinite are left to the banded test below.
  const Pattern patterns[] = {Pattern::Random,   Pattern::Scattered, Pattern::BadLines, Pattern::BadBlocks,
                              Pattern::AllBad,   Pattern::FewValues, Pattern::WideRange, Pattern::Cancelling};
  std::mt19937 random(29);
  for (const Shape& shape : shapes) {
    for (Pattern pattern : patterns) {
      const test::RandomMap map = PatternMap(random, pattern, shape.width, shape.height);
      for (Window kind : {Window::Average, Window::Median}) {
        for (std::int32_t radius = 1; radius <= 4; ++radius) {
          for (bool badOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height << " pattern "
                                            << static_cast<int>(pattern) << " kind " << static_cast<int>(kind)
                                            << " radius " << radius << " bad only " << badOnly);
            TZHolder holder;
            Fill(holder, map.width, map.height, map.z);
            MakeWindowFilter(kind, holder, radius, badOnly)->Execute();
            // Medians may differ in the sign of a zero; averages may not.
            EXPECT_TRUE(SameBits(holder.Z(), ReferenceFilter(map, kind, radius, badOnly), kind == Window::Median));
          }
        }
      }
    }
  }
}

// Every band of lines filtered by its own thread, bands of one line or
// of fewer lines than the window's radius among them: the lines a band
// shares with its neighbours must be read as they were before the pass.
TEST(WindowFilters, BandsOfLinesGiveThePlainResultBitForBit) {
  struct Shape {
    std::int32_t width, height;
  };
  // Heights of 1, 3 and 7 lines with up to three threads give bands of one or two lines, fewer
  // than a radius of up to 4.
  const Shape shapes[] = {{37, 23}, {131, 19}, {300, 11}, {45, 7}, {20, 3}, {64, 1}, {1, 9}};
  const Pattern patterns[] = {Pattern::Random, Pattern::Scattered, Pattern::WideRange, Pattern::HugeLine,
                              Pattern::NotFinite};
  std::mt19937 random(41);
  for (const Shape& shape : shapes) {
    for (Pattern pattern : patterns) {
      const test::RandomMap map = PatternMap(random, pattern, shape.width, shape.height);
      for (Window kind : {Window::Average, Window::Median}) {
        // A median of values with a NaN among them has no order to follow.
        if (kind == Window::Median && pattern == Pattern::NotFinite) continue;
        for (std::int32_t radius = 1; radius <= 4; ++radius) {
          for (bool badOnly : {false, true}) {
            // The expected result is computed once, and every thread count must reproduce it.
            const std::vector<float> expected = ReferenceFilter(map, kind, radius, badOnly);
            for (unsigned threads : {1u, 2u, 3u}) {
              SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height << " pattern "
                                              << static_cast<int>(pattern) << " kind " << static_cast<int>(kind)
                                              << " radius " << radius << " bad only " << badOnly << " threads "
                                              << threads);
              // The count is set just for this Execute and put back to 0 before the check, so a
              // failed expectation leaves no setting behind for later tests.
              SetThreadCount(threads);
              TZHolder holder;
              Fill(holder, map.width, map.height, map.z);
              MakeWindowFilter(kind, holder, radius, badOnly)->Execute();
              SetThreadCount(0);
              EXPECT_TRUE(SameBits(holder.Z(), expected, kind == Window::Median));
            }
          }
        }
      }
    }
  }
}

// Heights near 1 with a line near 2^20 and, 2 radius + 1 lines below, one
// near 2^-20: each window spans at most 20 binary orders of magnitude, but
// averages carried from line to line add the entering line before the
// leaving one goes, and that sum spans 40 and must not lose digits.
TEST(WindowFilters, AveragesStayExactWhenTheRangeMovesBetweenLines) {
  std::mt19937 random(71);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::bernoulli_distribution negative(0.5);
  const std::int32_t width = 40;
  const std::int32_t height = 45;
  for (std::int32_t radius = 1; radius <= 4; ++radius) {
    // For radius 1: period 8, lines near 2^20 at 1, 9, 17, … and lines near 2^-20 at 4, 12, 20, …,
    // three lines apart, so a 3-line window never holds both.
    const std::int32_t period = 4 * radius + 4;
    std::vector<float> z;
    for (std::int32_t line = 0; line < height; ++line) {
      const std::int32_t phase = line % period;
      const int exponent = phase == 1 ? 20 : (phase == 2 * radius + 2 ? -20 : 0);
      for (std::int32_t column = 0; column < width; ++column) {
        z.push_back(static_cast<float>((negative(random) ? -1 : 1) * std::ldexp(mantissa(random), exponent)));
      }
    }
    // A RandomMap built by hand from width, height and z, with its two remaining members left
    // empty.
    const test::RandomMap map{width, height, z, {}, {}};
    const std::vector<float> expected = ReferenceFilter(map, Window::Average, radius, false);
    for (unsigned threads : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "radius " << radius << " threads " << threads);
      SetThreadCount(threads);
      TZHolder holder;
      Fill(holder, width, height, z);
      MakeWindowFilter(Window::Average, holder, radius, false)->Execute();
      SetThreadCount(0);
      EXPECT_TRUE(SameBits(holder.Z(), expected, false));
    }
  }
}

// Maps of any shape, bad share, window and thread count, several passes.
TEST(WindowFilters, RandomRunsMatchThePlainComputation) {
  std::mt19937 random(97);
  std::uniform_int_distribution<std::int32_t> width(1, 170);
  std::uniform_int_distribution<std::int32_t> height(1, 61);
  std::uniform_int_distribution<std::int32_t> radius(1, 4);
  std::uniform_int_distribution<unsigned> threads(1, 4);
  std::uniform_int_distribution<int> passes(1, 2);
  std::uniform_real_distribution<double> badShare(0.0, 0.3);
  std::bernoulli_distribution coin(0.5);
  for (int run = 0; run < 80; ++run) {
    const Window kind = coin(random) ? Window::Median : Window::Average;
    // Two coins make bad-only runs one in four.
    const bool badOnly = coin(random) && coin(random);
    const std::int32_t r = radius(random);
    const unsigned t = threads(random);
    const int p = passes(random);
    const test::RandomMap map = test::MakeRandomMap(random, width(random), height(random), badShare(random));
    SCOPED_TRACE(testing::Message() << "run " << run << ": " << map.width << " x " << map.height << " kind "
                                    << static_cast<int>(kind) << " radius " << r << " bad only " << badOnly
                                    << " threads " << t << " passes " << p);
    test::RandomMap expected = map;
    // Each reference pass reads the previous pass's output, as the filter's passes do.
    for (int pass = 0; pass < p; ++pass) expected.z = ReferenceFilter(expected, kind, r, badOnly);
    SetThreadCount(t);
    TZHolder holder;
    Fill(holder, map.width, map.height, map.z);
    // All p passes run inside one Execute.
    MakeWindowFilter(kind, holder, r, badOnly, static_cast<std::uint8_t>(p))->Execute();
    SetThreadCount(0);
    EXPECT_TRUE(SameBits(holder.Z(), expected.z, kind == Window::Median));
  }
}

TEST(WindowFilters, SameResultsWithAnyNumberOfThreads) {
  std::mt19937 random(5);
  const test::RandomMap map = test::MakeRandomMap(random, 130, 300, 0.25);
  for (Window kind : {Window::Average, Window::Median}) {
    std::vector<float> first;
    for (unsigned threads : {1u, 2u, 3u, 7u}) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " threads " << threads);
      SetThreadCount(threads);
      TZHolder holder;
      Fill(holder, map.width, map.height, map.z);
      MakeWindowFilter(kind, holder, 2, false)->Execute();
      SetThreadCount(0);
      // The one-thread result is the yardstick for the larger counts.
      if (first.empty()) {
        first = holder.Z();
      } else {
        EXPECT_EQ(holder.Z(), first);
      }
    }
  }
}

TEST(WindowFilters, ProgressRunsFromZeroToHundred) {
  std::mt19937 random(8);
  const test::RandomMap map = test::MakeRandomMap(random, 10, 200, 0.1);
  // Progress must span 0 to 100 both for a one-line map and for a tall one.
  for (std::int32_t height : {1, 200}) {
    SCOPED_TRACE(height);
    TZHolder holder;
    Fill(holder, map.width, height,
         std::vector<float>(map.z.begin(), map.z.begin() + map.width * height));
    std::vector<int> seen;
    auto filter = MakeWindowFilter(Window::Median, holder, 1, false);
    filter->OnProgress = [&](TCustomFilter&, int percent) { seen.push_back(percent); };
    filter->Execute();
    // At least a start and an end report are needed, or front and back below would be the same
    // report.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  }
}

TEST(Gates, OutOfRangeValuesBecomeBad) {
  struct Case {
    const char* name;
    bool snr;
    int min, max;
    std::vector<int> values;
    std::vector<float> z, expected;
  };
  // Bounds are inclusive: with 10..100, SNR 9 and 101 turn bad while 10 and 100 keep their
  // heights; a point that is already bad stays bad even with an SNR in range.
  const Case cases[] = {
      {"SNR 10..100", true, 10, 100, {9, 10, 100, 101}, {1, 2, 3, 4}, {kBad, 2, 3, kBad}},
      {"SNR keeps bad points bad", true, 0, 255, {5, 5}, {kBad, 1}, {kBad, 1}},
      {"total 0..20000", false, 0, 20000, {0, 20000, 20001, 65535}, {1, 2, 3, 4}, {1, 2, kBad, kBad}},
      {"total 500..600", false, 500, 600, {499, 500, 600, 601}, {1, 2, 3, 4}, {kBad, 2, 3, kBad}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder holder;
    std::vector<std::uint8_t> snr;
    std::vector<std::uint16_t> total;
    for (int v : c.values) {
      // Only the vector the gate reads is filled; the other stays empty.
      if (c.snr) snr.push_back(static_cast<std::uint8_t>(v));
      if (!c.snr) total.push_back(static_cast<std::uint16_t>(v));
    }
    Fill(holder, static_cast<std::int32_t>(c.values.size()), 1, c.z, snr, total);
    std::vector<int> seen;
    int done = 0;
    std::unique_ptr<TCustomFilter> gate;
    if (c.snr) {
      auto f = std::make_unique<TSnrFilter>(holder);
      f->MinSnr = static_cast<std::uint8_t>(c.min);
      f->MaxSnr = static_cast<std::uint8_t>(c.max);
      gate = std::move(f);
    } else {
      auto f = std::make_unique<TTotalFilter>(holder);
      f->MinTotal = static_cast<std::uint16_t>(c.min);
      f->MaxTotal = static_cast<std::uint16_t>(c.max);
      gate = std::move(f);
    }
    gate->Passes = 3;  // gates run once whatever the passes
    gate->OnProgress = [&](TCustomFilter&, int percent) { seen.push_back(percent); };
    gate->OnDone = [&](TCustomFilter&) { ++done; };
    gate->Execute();
    EXPECT_EQ(holder.Z(), c.expected);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
  }
}

TEST(Gates, HolderWithoutSnrIsLeftAlone) {
  TZHolder holder;
  Fill(holder, 2, 1, {1, 2});
  // Fill got no SNR values, so a MinSnr of 200 that would reject every point leaves the heights as
  // they were.
  TSnrFilter gate(holder);
  gate.MinSnr = 200;
  gate.Execute();
  EXPECT_EQ(holder.Z(), (std::vector<float>{1, 2}));
}

TEST(Filters, MacroParametersAsRecorded) {
  TZHolder holder;
  TMedianFilter median(holder);
  median.BadPointsOnly = true;
  median.Radius = 3;
  // With BadPointsOnly set and radius 3, the first byte is 1 and the second 3; the other three
  // stay 0 here.
  EXPECT_EQ(median.MacroParameters(), (std::vector<std::uint8_t>{1, 3, 0, 0, 0}));
  TSnrFilter snr(holder);
  // A gate with its bounds left at their defaults.
  EXPECT_EQ(snr.MacroParameters(), (std::vector<std::uint8_t>{100, 1}));
  TTotalFilter total(holder);
  total.MinTotal = 0x0102;
  // MinTotal 0x0102 appears as the last two bytes, low byte first.
  EXPECT_EQ(total.MacroParameters(), (std::vector<std::uint8_t>{0x20, 0x4E, 0x02, 0x01}));
  EXPECT_EQ(static_cast<int>(total.Kind), 4);
}

}  // namespace
}  // namespace viewer
