// Roughness parameters against closed forms: profiles whose moments are
// known exactly (a cosine, a triangle wave, a shuffled two-level profile),
// and the Gaussian filter's transmission 2^-(cut-off / wavelength)^2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "jobfile/job.h"
#include "viewer/gaussian_profile_filter.h"
#include "viewer/iso_roughness.h"

namespace viewer {
namespace {

using std::numbers::pi;

struct TTestProfile {
  std::vector<float> Abscissae, Heights;
  TRoughnessInput Input(std::optional<double> cutoffMm) const {
    TRoughnessInput input;
    input.Abscissae = Abscissae;
    input.Heights = Heights;
    input.SpacingMm = Abscissae.size() > 1
                          ? static_cast<double>(Abscissae.back() - Abscissae.front()) / static_cast<double>(Abscissae.size() - 1)
                          : 1;
    input.CutoffMm = cutoffMm;
    return input;
  }
};

// Heights f(x) with x measured from the profile's middle, so that an even
// f is untouched by the least-squares line.
TTestProfile MakeProfile(std::int32_t points, double spacingMm, const std::function<double(double)>& f) {
  TTestProfile p;
  const double middle = (points - 1) / 2.0 * spacingMm;
  for (std::int32_t i = 0; i < points; ++i) {
    p.Abscissae.push_back(static_cast<float>(i * spacingMm));
    p.Heights.push_back(static_cast<float>(f(i * spacingMm - middle)));
  }
  return p;
}

TRoughness Values(const TRoughnessInput& input) {
  const TRoughnessResult result = IsoRoughness(input);
  EXPECT_TRUE(result.Values) << result.Refusal;
  return result.Values.value_or(TRoughness{});
}

double Triangle(double x, double amplitude, double wavelength) {
  const double phase = x / wavelength - std::floor(x / wavelength);  // 0 .. 1
  return amplitude * (std::fabs(4 * phase - 2) - 1);                 // +A at 0, -A at 1/2
}

TEST(IsoRoughnessTest, UnfilteredProfilesGiveTheirClosedForms) {
  constexpr double a = 0.002;          // mm
  constexpr double wavelength = 0.4;   // mm
  constexpr double spacing = 0.0001;   // 4000 points per wave
  constexpr std::int32_t points = 40000;  // ten waves, two per sampling length
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double ra, rq, rsk, rku, rt, rz;
    double peakTolerance;  // the samples straddle each crest by half a step
  } cases[] = {
      {"cosine", [](double x) { return a * std::cos(2 * pi * x / wavelength); },
       2 * a / pi, a / std::sqrt(2.0), 0, 1.5, 2 * a, 2 * a, 1e-6 * a},
      {"triangle", [](double x) { return Triangle(x, a, wavelength); },
       a / 2, a / std::sqrt(3.0), 0, 1.8, 2 * a, 2 * a, 2 * a * spacing / wavelength * 1.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRoughness v = Values(MakeProfile(points, spacing, c.f).Input(std::nullopt));
    EXPECT_NEAR(v.Ra, c.ra, 1e-6 * a);
    EXPECT_NEAR(v.Rq, c.rq, 1e-6 * a);
    EXPECT_NEAR(v.Rsk, c.rsk, 1e-6);
    EXPECT_NEAR(v.Rku, c.rku, 1e-6);
    EXPECT_NEAR(v.Rt, c.rt, 2 * c.peakTolerance);
    EXPECT_NEAR(v.Rz, c.rz, 2 * c.peakTolerance);
    EXPECT_NEAR(v.Rp, c.rz / 2, c.peakTolerance);
    EXPECT_NEAR(v.Rv, c.rz / 2, c.peakTolerance);
    EXPECT_EQ(v.Points, points);
    EXPECT_EQ(v.SamplingLengths, 5);
  }
}

// Heights 0 or h in a shuffled order with exactly k of n high: about their
// mean the moments are those of a two-point law with p = k / n.
TEST(IsoRoughnessTest, ShuffledTwoLevelProfileGivesTheTwoPointMoments) {
  constexpr std::int32_t n = 100000;
  constexpr double h = 0.001;
  for (double p : {0.5, 0.2, 0.05}) {
    SCOPED_TRACE(p);
    std::vector<float> heights(n, 0.0f);
    std::fill(heights.begin(), heights.begin() + static_cast<std::int32_t>(p * n), static_cast<float>(h));
    std::shuffle(heights.begin(), heights.end(), std::mt19937(7));
    TTestProfile profile;
    profile.Heights = heights;
    for (std::int32_t i = 0; i < n; ++i) profile.Abscissae.push_back(static_cast<float>(i * 0.001));
    const TRoughness v = Values(profile.Input(std::nullopt));
    const double q = 1 - p;
    // The least-squares line of a shuffle tilts by chance: a few parts in 1e4.
    EXPECT_NEAR(v.Ra, 2 * p * q * h, 1e-3 * h);
    EXPECT_NEAR(v.Rq, std::sqrt(p * q) * h, 1e-3 * h);
    EXPECT_NEAR(v.Rsk, (q - p) / std::sqrt(p * q), 2e-3);
    EXPECT_NEAR(v.Rku, (1 - 3 * p * q) / (p * q), 1e-2);
    EXPECT_NEAR(v.Rt, h, 5e-3 * h);
  }
}

// Rz takes the mean of the sampling lengths' peak-to-valley heights, not the
// profile's: two equal spikes in the first and last of five sampling lengths
// give Rz = 2/5 of a spike and Rt one spike.
TEST(IsoRoughnessTest, RzIsTheMeanOverTheSamplingLengths) {
  TTestProfile profile = MakeProfile(1000, 0.001, [](double) { return 0.0; });
  profile.Heights[100] = 1.0f;
  profile.Heights[899] = 1.0f;
  const TRoughness v = Values(profile.Input(std::nullopt));
  EXPECT_NEAR(v.Rt, 1.0, 1e-9);
  EXPECT_NEAR(v.Rz, 0.4, 1e-9);
  EXPECT_NEAR(v.Rp, 0.398, 1e-9);  // heights lie 0.002 below their mean
  EXPECT_NEAR(v.Rv, 0.002, 1e-9);
}

// A cosine of amplitude 1 keeps 1 - 2^-(lc / wavelength)^2 of it in the
// roughness: half at the cut-off. Both ways of weighting: every point in
// full (0.08 mm, 16 points per cut-off) and the nodes read between (0.8 mm,
// 400 points).
TEST(IsoRoughnessTest, GaussianFilterTransmission) {
  struct Grid {
    double cutoff, spacing;
  } grids[] = {{0.08, 0.005}, {0.8, 0.002}};
  for (const Grid& g : grids) {
    for (double ratio : {0.2, 0.5, 1.0, 2.0, 5.0}) {  // wavelength / cut-off
      SCOPED_TRACE(::testing::Message() << "cut-off " << g.cutoff << ", wavelength " << ratio << " lc");
      const double wavelength = ratio * g.cutoff;
      const auto points = static_cast<std::int32_t>(std::lround(11 * g.cutoff / g.spacing));  // 10 lc kept
      const TTestProfile profile =
          MakeProfile(points, g.spacing, [&](double x) { return std::cos(2 * pi * x / wavelength); });
      const TRoughness v = Values(profile.Input(g.cutoff));
      const double kept = 1 - std::pow(2.0, -1 / (ratio * ratio));
      EXPECT_NEAR(v.Rq * std::sqrt(2.0), kept, 2e-4);
      EXPECT_EQ(v.SamplingLengths, 10);
      EXPECT_EQ(v.Points, points - 2 * (static_cast<std::int32_t>(std::lround(g.cutoff / g.spacing)) / 2));
    }
  }
}

// Reading the mean line between nodes stays within 1e-4 of the heights'
// spread of weighting every point in full, on a profile rich in waves
// around the cut-off.
TEST(IsoRoughnessTest, NodesAgreeWithWeightingEveryPoint) {
  constexpr double cutoff = 0.8, spacing = 0.0005;
  std::mt19937 random(3);
  std::normal_distribution<double> normal(0, 1);
  std::vector<double> heights(20000);
  double walk = 0;
  for (double& z : heights) z = (walk += normal(random) * 1e-4) + normal(random) * 1e-4;
  const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
  const double spread = *high - *low;

  TGaussianProfileFilter filter(cutoff, spacing);
  ASSERT_GT(filter.NodeStep(), 50);
  std::vector<double> nodes(heights.size()), full(heights.size());
  filter.MeanLine(heights, nodes);
  filter.SetNodeStep(1);
  filter.MeanLine(heights, full);
  double worst = 0;
  const auto ends = static_cast<std::size_t>(filter.EndPoints());
  for (std::size_t i = ends; i + ends < heights.size(); ++i) {
    worst = std::max(worst, std::fabs(nodes[i] - full[i]));
  }
  EXPECT_LT(worst, 1e-4 * spread);
}

// A tilt and an offset belong to the mean line: short waves on a steep,
// raised line keep their closed forms up to the ends of the profile.
TEST(IsoRoughnessTest, TiltAndOffsetDoNotReachTheRoughness) {
  constexpr double a = 0.001, cutoff = 0.8, spacing = 0.0005;
  const double wavelength = cutoff / 8;
  const auto wave = [&](double x) { return a * std::cos(2 * pi * x / wavelength); };
  const TRoughness flat = Values(MakeProfile(12800, spacing, wave).Input(cutoff));
  const TRoughness tilted =
      Values(MakeProfile(12800, spacing, [&](double x) { return 0.5 + 0.05 * x + wave(x); }).Input(cutoff));
  EXPECT_NEAR(flat.Ra, 2 * a / pi, 1e-4 * a);
  EXPECT_NEAR(flat.Rz, 2 * a, 3e-4 * a);  // crests fall half a step off a sample: 1 - cos(pi / 200)
  for (auto member : {&TRoughness::Ra, &TRoughness::Rq, &TRoughness::Rz, &TRoughness::Rt}) {
    EXPECT_NEAR(tilted.*member, flat.*member, 2e-4 * a);  // float heights of 0.5 mm keep 3e-8 mm
  }
}

// Bad points split the profile; each piece loses half a cut-off at both
// ends and a piece too short for one sampling length is left out.
TEST(IsoRoughnessTest, BadPointsSplitTheProfileIntoPieces) {
  constexpr double a = 0.001, cutoff = 0.25, spacing = 0.0025;  // 100 points per cut-off, 10 per wave
  TTestProfile profile = MakeProfile(1001, spacing, [&](double x) { return a * std::cos(2 * pi * x / 0.025); });
  profile.Heights[450] = jobfile::kBadZ;                           // 450 | 550 points
  profile.Heights[600] = std::numeric_limits<float>::quiet_NaN();  // 450 | 149 | 400
  const TRoughness v = Values(profile.Input(cutoff));
  EXPECT_EQ(v.PiecesLeftOut, 1);
  EXPECT_EQ(v.Points, (450 - 100) + (400 - 100));
  EXPECT_EQ(v.SamplingLengths, 3 + 3);
  EXPECT_NEAR(v.Rq, a / std::sqrt(2.0), 1e-3 * a);
}

// Unfiltered, bad points drop out and the line goes through the good ones at
// their abscissae: the same as the profile without them.
TEST(IsoRoughnessTest, UnfilteredBadPointsDropOut) {
  const TTestProfile whole = MakeProfile(3000, 0.001, [](double x) { return 0.01 * x + 0.001 * std::sin(x * 70); });
  TTestProfile holed = whole, compact;
  for (std::size_t i = 0; i < whole.Heights.size(); ++i) {
    if (i % 7 == 3 || (i > 1000 && i < 1400)) {
      holed.Heights[i] = i % 2 == 0 ? jobfile::kBadZ : std::numeric_limits<float>::infinity();
      holed.Abscissae[i] = std::numeric_limits<float>::quiet_NaN();
    } else {
      compact.Abscissae.push_back(whole.Abscissae[i]);
      compact.Heights.push_back(whole.Heights[i]);
    }
  }
  TRoughnessInput holedInput = holed.Input(std::nullopt);
  holedInput.SpacingMm = 0.001;  // the last abscissa is not a number
  const TRoughness a = Values(holedInput);
  const TRoughness b = Values(compact.Input(std::nullopt));
  EXPECT_EQ(a.Points, b.Points);
  for (auto member : {&TRoughness::Ra, &TRoughness::Rq, &TRoughness::Rz, &TRoughness::Rp, &TRoughness::Rv,
                      &TRoughness::Rt, &TRoughness::Rsk, &TRoughness::Rku}) {
    EXPECT_NEAR(a.*member, b.*member, 1e-12 + 1e-9 * std::fabs(b.*member));
  }
}

TEST(IsoRoughnessTest, KeptProfileIsTheRoughnessAtItsAbscissae) {
  TTestProfile profile = MakeProfile(1000, 0.01, [](double x) { return 0.001 * std::cos(2 * pi * x / 0.02); });
  TRoughnessInput input = profile.Input(0.8);
  input.KeepProfile = true;
  const TRoughness v = Values(input);
  ASSERT_EQ(v.RoughnessHeights.size(), static_cast<std::size_t>(v.Points));
  ASSERT_EQ(v.RoughnessAbscissae.size(), static_cast<std::size_t>(v.Points));
  EXPECT_FLOAT_EQ(static_cast<float>(v.RoughnessAbscissae.front()), profile.Abscissae[40]);
  double sum2 = 0;
  for (double r : v.RoughnessHeights) sum2 += r * r;
  EXPECT_NEAR(std::sqrt(sum2 / v.Points), v.Rq, 1e-12);
}

TEST(IsoRoughnessTest, RefusesWhatItCannotMeasure) {
  const TTestProfile good = MakeProfile(400, 0.01, [](double x) { return 0.001 * std::sin(40 * x); });
  TTestProfile allBad = good;
  std::fill(allBad.Heights.begin(), allBad.Heights.end(), jobfile::kBadZ);
  TTestProfile fewGood = allBad;
  std::copy_n(good.Heights.begin(), 9, fewGood.Heights.begin());
  TTestProfile noAbscissa = good;
  noAbscissa.Abscissae[7] = std::numeric_limits<float>::infinity();
  TTestProfile oneAbscissa = good;
  std::fill(oneAbscissa.Abscissae.begin(), oneAbscissa.Abscissae.end(), 1.0f);
  TTestProfile shortAbscissae = good;
  shortAbscissae.Abscissae.pop_back();

  struct Case {
    const char* name;
    TRoughnessInput input;
    const char* refusal;
  } cases[] = {
      {"sizes differ", shortAbscissae.Input(std::nullopt),
       "The profile's abscissae and heights differ in number (399 and 400)."},
      {"spacing 0", [&] { auto i = good.Input(0.8); i.SpacingMm = 0; return i; }(),
       "The profile's point spacing must be a positive number of mm."},
      {"spacing NaN", [&] { auto i = good.Input(0.8); i.SpacingMm = std::nan(""); return i; }(),
       "The profile's point spacing must be a positive number of mm."},
      {"cut-off negative", good.Input(-0.8), "The cut-off must be a positive number of mm."},
      {"points too far apart", good.Input(0.025),
       "The points lie too far apart for a cut-off of 0.025 mm: it takes at least five points per cut-off, "
       "0.005 mm apart or closer."},
      {"too short", good.Input(2.5),
       "The profile is too short for a cut-off of 2.5 mm: it takes 5 mm of good points in one piece, "
       "and the longest piece has 4 mm."},
      {"far too short: no weights made", [&] { auto i = good.Input(8.0); i.SpacingMm = 1e-6; return i; }(),
       "The profile is too short for a cut-off of 8 mm: it takes 16 mm of good points in one piece, "
       "and the longest piece has 0.0004 mm."},
      {"no good point, filtered", allBad.Input(0.08),
       "The profile is too short for a cut-off of 0.08 mm: it takes 0.16 mm of good points in one piece, "
       "and the longest piece has 0 mm."},
      {"nine good points", fewGood.Input(std::nullopt), "The roughness takes at least 10 good points; the profile has 9."},
      {"abscissa not a number", noAbscissa.Input(std::nullopt), "Point 7 has a height but its abscissa is not a number."},
      {"one abscissa", [&] { auto i = oneAbscissa.Input(std::nullopt); i.SpacingMm = 0.01; return i; }(),
       "The profile's good points all lie at one abscissa: there is no line to take the roughness from."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRoughnessResult result = IsoRoughness(c.input);
    EXPECT_FALSE(result.Values);
    EXPECT_EQ(result.Refusal, c.refusal);
  }
}

TEST(IsoRoughnessTest, CutoffTexts) {
  struct Case {
    const char* text;
    bool accepted;
    std::optional<double> cutoff;
  } cases[] = {
      {"none", true, std::nullopt}, {"0.08", true, 0.08}, {"0.25", true, 0.25}, {"0.8", true, 0.8},
      {"2.5", true, 2.5},           {"8", true, 8.0},     {"0.5", false, 0.8},  {"0.8mm", false, 0.8},
      {"", false, 0.8},             {"-0.8", false, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<double> cutoff = 0.8;
    EXPECT_EQ(ParseRoughnessCutoff(c.text, cutoff), c.accepted);
    EXPECT_EQ(cutoff, c.cutoff);
  }
  EXPECT_EQ(RoughnessCutoffText(0.8), "0.8 mm");
  EXPECT_EQ(RoughnessCutoffText(std::nullopt), "none");
}

}  // namespace
}  // namespace viewer
