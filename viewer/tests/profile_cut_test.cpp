#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "map_builder.h"
#include "viewer/profile_cut.h"

namespace viewer {
namespace {

using test::Fill;
using test::kBad;

// The map builder's grid: X = 0.5 mm per column, Y = 0.25 mm per line.
constexpr double kStepX = 0.5;
constexpr double kStepY = 0.25;

double Plane(double x, double y) { return 0.3 + 0.02 * x - 0.05 * y; }

void FillPlane(TZHolder& map, std::int32_t width, std::int32_t height) {
  std::vector<float> z;
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) z.push_back(static_cast<float>(Plane(c * kStepX, r * kStepY)));
  }
  Fill(map, width, height, z);
}

const TProfileCut& Cut(const TCutResult& result) {
  if (!result.Cut) ADD_FAILURE() << "refused: " << result.Refusal->Message;
  return *result.Cut;
}

// Every sample of a profile between two grid points lies on the segment
// between them, at its abscissa's distance from A; on a plane every
// interpolation gives the plane's height there.
TEST(ProfileCut, BetweenPointsOnAPlaneGivesThePlane) {
  struct Case {
    const char* name;
    TGridSpot a, b;
    ProfileInterpolation interpolation;
    ProfileInterpolation used;
    std::int32_t samples;
  };
  const Case cases[] = {
      {"auto, more columns than lines", {0, 0}, {10, 2}, ProfileInterpolation::Auto, ProfileInterpolation::Y, 11},
      {"auto, more lines than columns", {1, 0}, {4, 6}, ProfileInterpolation::Auto, ProfileInterpolation::X, 7},
      {"auto, backwards", {9, 5}, {2, 1}, ProfileInterpolation::Auto, ProfileInterpolation::Y, 8},
      {"X forced on a flat segment", {0, 1}, {10, 4}, ProfileInterpolation::X, ProfileInterpolation::X, 4},
      {"Y forced on a steep segment", {3, 6}, {5, 0}, ProfileInterpolation::Y, ProfileInterpolation::Y, 3},
      {"along a line", {0, 3}, {10, 3}, ProfileInterpolation::Auto, ProfileInterpolation::Y, 11},
      {"along a column", {7, 6}, {7, 0}, ProfileInterpolation::Auto, ProfileInterpolation::X, 7},
  };
  TZHolder map;
  FillPlane(map, 11, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCutResult result = ProfileBetweenPoints(map, BadNeighbour::MakesBad, c.interpolation, c.b, c.a);
    const TProfileCut& cut = Cut(result);
    const TZHolder& p = cut.Profile.Holder();
    EXPECT_EQ(cut.Used, c.used);
    EXPECT_EQ(cut.Profile.Direction(), kFree);
    ASSERT_EQ(p.Points, c.samples);
    EXPECT_EQ(p.PointsY, 1);
    const double ax = c.a.Column * kStepX, ay = c.a.Line * kStepY;
    const double dx = c.b.Column * kStepX - ax, dy = c.b.Line * kStepY - ay;
    const double distance = std::hypot(dx, dy);
    EXPECT_FLOAT_EQ(p.LengthX, static_cast<float>(distance));
    for (std::int32_t i = 0; i < p.Points; ++i) {
      const double along = static_cast<double>(p.X()[std::size_t(i)]) / distance;
      EXPECT_NEAR(p.Z()[std::size_t(i)], Plane(ax + along * dx, ay + along * dy), 1e-6) << "sample " << i;
    }
    // The ends are the grid points themselves, exactly.
    EXPECT_EQ(p.X().front(), 0.0f);
    EXPECT_EQ(p.X().back(), static_cast<float>(distance));
    EXPECT_EQ(p.Z().front(), map.Z()[std::size_t(c.a.Line * 11 + c.a.Column)]);
    EXPECT_EQ(p.Z().back(), map.Z()[std::size_t(c.b.Line * 11 + c.b.Column)]);
  }
}

TEST(ProfileCut, ThroughPointRunsFromEdgeToEdge) {
  struct Case {
    const char* name;
    double angle;
    TGridSpot point;
    TGridSpot from, to;
  };
  // An 11 x 7 grid: 5 mm by 1.5 mm.
  const Case cases[] = {
      {"level", 0, {4, 2}, {0, 2}, {10, 2}},
      {"level, turned half way", 180, {4, 2}, {0, 2}, {10, 2}},
      // A line parallel to Y runs from the last line down.
      {"upright", 90, {4, 2}, {4, 6}, {4, 0}},
      {"upright, turned", 270, {4, 2}, {4, 6}, {4, 0}},
      // tan 45 deg in mm: 1 mm across 2 columns and 4 lines.
      {"diagonal", 45, {0, 0}, {0, 0}, {3, 6}},
      {"falling diagonal", -45, {0, 6}, {0, 6}, {3, 0}},
      {"diagonal, negative X first", 225, {2, 2}, {1, 0}, {4, 6}},
  };
  TZHolder map;
  FillPlane(map, 11, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCutResult result = ProfileThroughPoint(map, c.angle, c.point);
    const TProfileCut& cut = Cut(result);
    EXPECT_EQ(cut.From, c.from);
    EXPECT_EQ(cut.To, c.to);
    const TZHolder& p = cut.Profile.Holder();
    EXPECT_EQ(p.Z().front(), map.Z()[std::size_t(c.from.Line * 11 + c.from.Column)]);
    EXPECT_EQ(p.Z().back(), map.Z()[std::size_t(c.to.Line * 11 + c.to.Column)]);
  }
}

TEST(ProfileCut, AlongALineAndAColumnCopyTheMap) {
  TZHolder map;
  // 3 columns x 2 lines, bottom line first.
  Fill(map, 3, 2, {1, 2, 3, 4, kBad, 6}, {10, 20, 30, 40, 50, 60}, {100, 200, 300, 400, 500, 600});
  map.DistanceMax = 2;
  map.DistanceMin = -2;
  map.DataFlags = 7;

  const TCutResult x = XProfile(map, 1);
  const TZHolder& px = Cut(x).Profile.Holder();
  EXPECT_EQ(Cut(x).Profile.Direction(), kAlongX);
  EXPECT_EQ(Cut(x).From, (TGridSpot{0, 1}));
  EXPECT_EQ(Cut(x).To, (TGridSpot{2, 1}));
  EXPECT_EQ(px.PointsX, 3);
  EXPECT_EQ(px.PointsY, 1);
  EXPECT_EQ(px.LengthX, 1.0f);
  EXPECT_EQ(px.WidthY, 0.25f);  // the map's StepY
  EXPECT_EQ(px.X(), (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(px.Y(), (std::vector<float>{0.25f, 0.25f, 0.25f}));
  EXPECT_EQ(px.Z(), (std::vector<float>{4, kBad, 6}));
  EXPECT_EQ(px.Snr(), (std::vector<std::uint8_t>{40, 50, 60}));
  EXPECT_EQ(px.Total(), (std::vector<std::uint16_t>{400, 500, 600}));
  EXPECT_EQ(px.DistanceMax, 2.0f);
  EXPECT_EQ(px.DataFlags, 7);
  EXPECT_EQ(px.RawFlags, 0);
  EXPECT_EQ(px.GoodPoints, 2);
  EXPECT_EQ(px.MaxZ, 6.0f);

  const TCutResult y = YProfile(map, 2);
  const TZHolder& py = Cut(y).Profile.Holder();
  EXPECT_EQ(Cut(y).Profile.Direction(), kAlongY);
  EXPECT_EQ(Cut(y).To, (TGridSpot{2, 1}));
  EXPECT_EQ(py.PointsX, 1);
  EXPECT_EQ(py.PointsY, 2);
  EXPECT_EQ(py.LengthX, 0.5f);  // the map's StepX
  EXPECT_EQ(py.WidthY, 0.25f);
  EXPECT_EQ(py.X(), (std::vector<float>{1, 1}));
  EXPECT_EQ(py.Y(), (std::vector<float>{0, 0.25f}));
  EXPECT_EQ(py.Z(), (std::vector<float>{3, 6}));
  EXPECT_EQ(py.Snr(), (std::vector<std::uint8_t>{30, 60}));
  EXPECT_EQ(Cut(y).Profile.Abscissae(), py.Y());
}

// A 3 x 3 map with known heights, SNR and totals; the samples below are
// worked out by hand from them.
//   line 2:  7   8   9
//   line 1:  4   5   6
//   line 0:  1   2   3
TEST(ProfileCut, SamplesBetweenGridPointsAreWeightedByHand) {
  struct Case {
    const char* name;
    std::vector<float> z;
    BadNeighbour bad;
    std::vector<float> expectedZ;
    std::vector<std::uint8_t> expectedSnr;
  };
  const std::vector<float> plain = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<float> badAt2 = plain;  // column 1, line 0
  badAt2[1] = kBad;
  std::vector<float> badAt2And5 = badAt2;  // both neighbours of the middle sample
  badAt2And5[4] = kBad;
  // (0,0) to (2,1): one sample per column, the middle one half way between
  // lines 0 and 1 of column 1. SNR 1..9 as the heights: halves go to even.
  const Case cases[] = {
      {"plain", plain, BadNeighbour::MakesBad, {1, 3.5f, 6}, {1, 4, 6}},
      {"one bad neighbour makes the sample bad", badAt2, BadNeighbour::MakesBad, {1, kBad, 6}, {1, 0, 6}},
      {"one bad neighbour is left out", badAt2, BadNeighbour::LeftOut, {1, 5, 6}, {1, 5, 6}},
      {"two bad neighbours", badAt2And5, BadNeighbour::LeftOut, {1, kBad, 6}, {1, 0, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZHolder map;
    Fill(map, 3, 3, c.z, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 20, 30, 40, 50, 60, 70, 80, 90});
    const TCutResult result = ProfileBetweenPoints(map, c.bad, ProfileInterpolation::Auto, {2, 1}, {0, 0});
    const TZHolder& p = Cut(result).Profile.Holder();
    EXPECT_EQ(p.Z(), c.expectedZ);
    EXPECT_EQ(p.Snr(), c.expectedSnr);
  }
  // From (0,0) to (1,2), one sample per line: the middle one lies half way
  // between columns 0 and 1 of line 1 (heights 4 and 5, totals 40 and 50).
  TZHolder map;
  Fill(map, 3, 3, plain, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 20, 30, 40, 50, 60, 70, 80, 90});
  const TCutResult steep = ProfileBetweenPoints(map, BadNeighbour::MakesBad, ProfileInterpolation::Auto, {1, 2}, {0, 0});
  const TZHolder& p = Cut(steep).Profile.Holder();
  EXPECT_EQ(Cut(steep).Used, ProfileInterpolation::X);
  EXPECT_EQ(p.Z(), (std::vector<float>{1, 4.5f, 8}));
  EXPECT_EQ(p.Total(), (std::vector<std::uint16_t>{10, 45, 80}));
  // SNR 4 and 5 give 4.5, which rounds to the even 4.
  EXPECT_EQ(p.Snr(), (std::vector<std::uint8_t>{1, 4, 8}));
}

TEST(ProfileCut, RefusalsNameTheProblem) {
  struct Case {
    const char* name;
    TCutResult result;
    const char* words;
  };
  TZHolder map;
  FillPlane(map, 4, 4);
  TZHolder empty;
  const Case cases[] = {
      {"same point", ProfileBetweenPoints(map, BadNeighbour::MakesBad, ProfileInterpolation::Auto, {2, 2}, {2, 2}),
       "same point"},
      {"X along one line", ProfileBetweenPoints(map, BadNeighbour::MakesBad, ProfileInterpolation::X, {3, 1}, {0, 1}),
       "lie on one line"},
      {"Y along one column",
       ProfileBetweenPoints(map, BadNeighbour::MakesBad, ProfileInterpolation::Y, {1, 3}, {1, 0}), "lie in one column"},
      {"A outside", ProfileBetweenPoints(map, BadNeighbour::MakesBad, ProfileInterpolation::Auto, {1, 1}, {4, 0}),
       "Point A lies outside"},
      {"B outside", ProfileBetweenPoints(map, BadNeighbour::MakesBad, ProfileInterpolation::Auto, {0, -1}, {1, 1}),
       "Point B lies outside"},
      {"line outside", XProfile(map, 4), "no line 5"},
      {"column outside", YProfile(map, -1), "no column 0"},
      {"empty map", XProfile(empty, 0), "no complete grid"},
      // Through the corner (0, 0), falling: the line only touches the map.
      {"corner only", ProfileThroughPoint(map, 315, {0, 0}), "only touches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.result.Cut);
    ASSERT_TRUE(c.result.Refusal);
    EXPECT_NE(c.result.Refusal->Message.find(c.words), std::string::npos) << c.result.Refusal->Message;
  }
}

TEST(ProfileCut, NearestGridSpotKeepsToTheMapAndHalfAStep) {
  TZHolder map;
  FillPlane(map, 5, 3);  // X 0..2 mm, Y 0..0.5 mm
  struct Case {
    double x, y;
    std::optional<TGridSpot> expected;
  };
  const Case cases[] = {
      {0, 0, TGridSpot{0, 0}},      {1.26, 0.37, TGridSpot{3, 1}}, {2.24, 0.6, TGridSpot{4, 2}},
      {-0.26, 0, std::nullopt},     {1, 0.63, std::nullopt},       {std::nan(""), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(NearestGridSpot(map, c.x, c.y), c.expected);
  }
}

}  // namespace
}  // namespace viewer
