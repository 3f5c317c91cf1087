// The ISO parameters of a roughness object's points: the points put back
// in profile order with their gaps, the fallback to unfiltered on a short
// range, and the object carrying them beside its own values.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "viewer/profile_objects.h"
#include "viewer/roughness_points.h"

namespace viewer {
namespace {

constexpr double kAmplitude = 0.001;  // mm
constexpr double kSpacing = 0.001;    // mm

// Point i of a cosine profile 0.001 mm apart, wave 0.05 mm.
TPointEx CosinePoint(std::int32_t index) {
  TPointEx p;
  p.Index = index;
  p.Abscissa = static_cast<float>(index * kSpacing);
  p.X = p.Abscissa;
  p.Z = static_cast<float>(kAmplitude * std::cos(2 * std::numbers::pi * index * kSpacing / 0.05));
  return p;
}

std::vector<TPointEx> CosinePoints(std::int32_t first, std::int32_t last) {
  std::vector<TPointEx> points;
  for (std::int32_t i = first; i <= last; ++i) points.push_back(CosinePoint(i));
  return points;
}

TEST(RoughnessPointsTest, FilteredWhenTheRangeIsLongEnoughElseUnfilteredWithANote) {
  struct Case {
    const char* name;
    std::int32_t points;
    std::optional<double> cutoff;
    std::optional<double> used;
    bool noted;
  } cases[] = {
      {"long enough for 0.8 mm", 2000, 0.8, 0.8, false},
      {"too short for 0.8 mm", 1500, 0.8, std::nullopt, true},
      {"unfiltered asked", 1500, std::nullopt, std::nullopt, false},
      {"0.25 mm", 1500, 0.25, 0.25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRoughnessResult result = IsoRoughnessOfPoints(CosinePoints(0, c.points - 1), {}, kSpacing, c.cutoff);
    ASSERT_TRUE(result.Values) << result.Refusal;
    EXPECT_EQ(result.Values->CutoffMm, c.used);
    EXPECT_EQ(!result.Values->Note.empty(), c.noted) << result.Values->Note;
    EXPECT_NEAR(result.Values->Rq, kAmplitude / std::sqrt(2.0), 2e-3 * kAmplitude);
  }
  const TRoughnessResult shortRange = IsoRoughnessOfPoints(CosinePoints(0, 1499), {}, kSpacing, 0.8);
  EXPECT_EQ(shortRange.Values->Note,
            "The profile is too short for a cut-off of 0.8 mm: it takes 1.6 mm of good points in one piece, and "
            "the longest piece has 1.5 mm. Unfiltered instead.");
}

// Bad points of the range and indexes missing between joined pieces both
// split the profile: pieces of 500 and 600 points each lose half a cut-off
// at both ends.
TEST(RoughnessPointsTest, BadPointsAndMissingIndexesSplitTheProfile) {
  std::vector<TPointEx> good = CosinePoints(0, 499), bad;
  bad.push_back(CosinePoint(500));
  const std::vector<TPointEx> after = CosinePoints(501, 1100);
  good.insert(good.end(), after.begin(), after.end());
  const TRoughnessResult split = IsoRoughnessOfPoints(good, bad, kSpacing, 0.25);
  ASSERT_TRUE(split.Values) << split.Refusal;
  EXPECT_EQ(split.Values->Points, (500 - 250) + (600 - 250));

  std::vector<TPointEx> joined = CosinePoints(0, 499);
  const std::vector<TPointEx> far = CosinePoints(700, 1299);
  joined.insert(joined.end(), far.begin(), far.end());
  const TRoughnessResult apart = IsoRoughnessOfPoints(joined, {}, kSpacing, 0.25);
  ASSERT_TRUE(apart.Values) << apart.Refusal;
  EXPECT_EQ(apart.Values->Points, (500 - 250) + (600 - 250));

  EXPECT_EQ(IsoRoughnessOfPoints({}, bad, kSpacing, 0.8).Refusal, "The roughness has no good point to work on.");
}

// The object keeps its own values and adds the standard ones; a new cut-off
// changes only the ISO ones.
TEST(RoughnessPointsTest, RoughnessObjectCarriesTheIsoValues) {
  TProfileRoughnessObject object;
  object.FitPoints = CosinePoints(0, 1999);
  TObjectContext context;
  context.ProfileStep = kSpacing;
  ASSERT_EQ(object.Compute(context, false), "");
  ASSERT_TRUE(object.Iso.Values) << object.Iso.Refusal;
  EXPECT_EQ(object.Iso.Values->CutoffMm, kDefaultRoughnessCutoffMm);
  EXPECT_NEAR(object.Iso.Values->Rq, kAmplitude / std::sqrt(2.0), 2e-3 * kAmplitude);
  EXPECT_NEAR(object.Iso.Values->Rz, 2 * kAmplitude, 2e-3 * kAmplitude);
  const double partRz = object.RzMm;

  object.IsoCutoffMm.reset();
  object.ComputeIso(context);
  ASSERT_TRUE(object.Iso.Values) << object.Iso.Refusal;
  EXPECT_FALSE(object.Iso.Values->CutoffMm);
  EXPECT_EQ(object.Iso.Values->Points, 2000);
  EXPECT_EQ(object.RzMm, partRz);
}

// Heights in the fine unit with the display factor, the shape parameters
// plain, the cut-off in mm; dashes without values.
TEST(RoughnessPointsTest, ValueTexts) {
  TRoughness v;
  v.Ra = 0.0004123;
  v.Rq = 0.0005;
  v.Rz = 0.0021;
  v.Rp = 0.0012;
  v.Rv = 0.0009;
  v.Rt = 0.0031;
  v.Rsk = -0.25;
  v.Rku = 3.125;
  v.CutoffMm = 0.8;
  const TRoughnessResult iso{v, {}};
  DisplayUnits microns;
  DisplayUnits mils = UnitsFor(1);
  struct Case {
    const char* name;
    TRoughnessResult iso;
    DisplayUnits units;
    std::vector<std::string> values;
  } cases[] = {
      {"micrometres", iso, microns, {"0.4123", "0.5", "2.1", "1.2", "0.9", "3.1", "-0.25", "3.125", "0.8 mm"}},
      {"unfiltered", {[&] { auto u = v; u.CutoffMm.reset(); return u; }(), {}}, microns,
       {"0.4123", "0.5", "2.1", "1.2", "0.9", "3.1", "-0.25", "3.125", "none"}},
      {"refused", {std::nullopt, "no"}, microns, {"-", "-", "-", "-", "-", "-", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsoRoughnessValues(c.iso, c.units), c.values);
  }
  const std::vector<std::string> inMils = IsoRoughnessValues(iso, mils);
  EXPECT_EQ(inMils[6], "-0.25");
  EXPECT_NE(inMils[0], "0.4123");  // the display factor reaches the heights
  EXPECT_EQ(IsoRoughnessCaptions().size(), inMils.size());
}

}  // namespace
}  // namespace viewer
