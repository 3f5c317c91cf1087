// The roughness parameters beside Gwyddion's data-line statistics on the
// same profiles. Gwyddion takes its moments about the line's own mean and
// its extremes over the whole line or over m equal sections; ours are taken
// about the mean line. Where the two mean lines are one (the least-squares
// line, unfiltered), the values agree to rounding; filtered, Gwyddion gets
// our roughness profile and the parameters that do not depend on where the
// mean lies are compared.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "viewer/iso_roughness.h"

// Last: Gwyddion's macros redefine gettext, which the headers above declare.
#include <libprocess/dataline.h>
#include <libprocess/gwyprocess.h>
#include <libprocess/linestats.h>

namespace viewer {
namespace {

// A whole power of two: every abscissa is exact in float, so both sides fit
// their line to the same positions.
constexpr double kSpacingMm = 1.0 / 1024;

struct TGwyProfile {
  std::vector<float> Abscissae, Heights;
};

// Tilt, two waves and Gaussian noise, or a skewed profile: deep narrow
// scratches in a flat face.
TGwyProfile MakeProfile(std::int32_t points, bool scratched, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0, 1);
  std::uniform_real_distribution<double> uniform(0, 1);
  TGwyProfile p;
  for (std::int32_t i = 0; i < points; ++i) {
    const double x = i * kSpacingMm;
    double z = 0.3 + 0.02 * x + 0.002 * std::sin(2 * std::numbers::pi * x / 0.9) + 0.0007 * std::sin(x * 41) +
               normal(random) * 4e-4;
    if (scratched && uniform(random) < 0.02) z -= 0.005 * uniform(random);
    p.Abscissae.push_back(static_cast<float>(x));
    p.Heights.push_back(static_cast<float>(z));
  }
  return p;
}

class TGwyLine {
 public:
  explicit TGwyLine(const std::vector<double>& values)
      : line_(gwy_data_line_new(static_cast<gint>(values.size()), static_cast<gdouble>(values.size()) * kSpacingMm, FALSE)) {
    std::copy(values.begin(), values.end(), gwy_data_line_get_data(line_));
    gwy_data_line_data_changed(line_);
  }
  ~TGwyLine() { g_object_unref(line_); }
  TGwyLine(const TGwyLine&) = delete;
  TGwyLine& operator=(const TGwyLine&) = delete;
  GwyDataLine* operator->() const { return line_; }
  GwyDataLine* get() const { return line_; }

 private:
  GwyDataLine* line_;
};

void ExpectRelative(double ours, double theirs, const char* what) {
  EXPECT_NEAR(ours, theirs, 1e-6 * std::fabs(theirs)) << what;
}

class GwyddionRoughnessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gwy_process_type_init(); }
};

// Gwyddion levels the line by its own least squares, then: Ra, rms, skew,
// kurtosis, max - min, and over five equal sections the mean highest (xpm),
// mean deepest (xvm) and their sum (xtm), our Rp, Rv and Rz when the
// sections hold equal numbers of points. Its skew and kurtosis are ours
// times sqrt(n / (n - 1)) and n / (n - 1) (its kurtosis less 3): a sample
// estimate where ours are the moments of the profile itself; two lengths
// show the factor follows n.
TEST_F(GwyddionRoughnessTest, UnfilteredEqualsGwyddionsStatistics) {
  struct Case {
    const char* name;
    std::int32_t points;
    bool scratched;
  } cases[] = {{"waves and noise", 20000, false}, {"scratched", 20000, true}, {"short, scratched", 2005, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGwyProfile profile = MakeProfile(c.points, c.scratched, static_cast<unsigned>(c.points) + c.scratched);
    TRoughnessInput input;
    input.Abscissae = profile.Abscissae;
    input.Heights = profile.Heights;
    input.SpacingMm = kSpacingMm;
    const TRoughnessResult result = IsoRoughness(input);
    ASSERT_TRUE(result.Values) << result.Refusal;
    const TRoughness& v = *result.Values;

    TGwyLine line(std::vector<double>(profile.Heights.begin(), profile.Heights.end()));
    gdouble offset = 0, slope = 0;
    gwy_data_line_get_line_coeffs(line.get(), &offset, &slope);
    gwy_data_line_line_level(line.get(), offset, slope);
    ExpectRelative(v.Ra, gwy_data_line_get_ra(line.get()), "Ra");
    ExpectRelative(v.Rq, gwy_data_line_get_rms(line.get()), "Rq");
    const double n = c.points;
    ExpectRelative(v.Rsk * std::sqrt(n / (n - 1)), gwy_data_line_get_skew(line.get()), "Rsk");
    ExpectRelative(v.Rku * n / (n - 1), gwy_data_line_get_kurtosis(line.get()) + 3, "Rku");
    ExpectRelative(v.Rt, gwy_data_line_get_max(line.get()) - gwy_data_line_get_min(line.get()), "Rt");
    ExpectRelative(v.Rp, gwy_data_line_get_xpm(line.get(), 5, 1), "Rp");
    ExpectRelative(v.Rv, gwy_data_line_get_xvm(line.get(), 5, 1), "Rv");
    ExpectRelative(v.Rz, gwy_data_line_get_xtm(line.get(), 5, 1), "Rz");
  }
}

// Filtered, our roughness profile lies about the Gaussian mean line and its
// own mean is not quite 0: Gwyddion's moments about that mean differ, but
// its extremes give Rt, its rms and mean together give Rq (Rq^2 = rms^2 +
// mean^2), and its maximum and minimum of each sampling length give Rp, Rv
// and Rz.
TEST_F(GwyddionRoughnessTest, FilteredRoughnessProfileEqualsGwyddionsExtremes) {
  const TGwyProfile profile = MakeProfile(20000, true, 13u);
  TRoughnessInput input;
  input.Abscissae = profile.Abscissae;
  input.Heights = profile.Heights;
  input.SpacingMm = kSpacingMm;
  input.CutoffMm = 0.8;
  input.KeepProfile = true;
  const TRoughnessResult result = IsoRoughness(input);
  ASSERT_TRUE(result.Values) << result.Refusal;
  const TRoughness& v = *result.Values;

  TGwyLine line(v.RoughnessHeights);
  ExpectRelative(v.Rt, gwy_data_line_get_max(line.get()) - gwy_data_line_get_min(line.get()), "Rt");
  const double rms = gwy_data_line_get_rms(line.get()), mean = gwy_data_line_get_avg(line.get());
  ExpectRelative(v.Rq, std::sqrt(rms * rms + mean * mean), "Rq");

  const auto samplingPoints = static_cast<gint>(std::lround(0.8 / kSpacingMm));
  double peaks = 0, depths = 0;
  for (std::int32_t j = 0; j < v.SamplingLengths; ++j) {
    peaks += gwy_data_line_part_get_max(line.get(), j * samplingPoints, (j + 1) * samplingPoints);
    depths -= gwy_data_line_part_get_min(line.get(), j * samplingPoints, (j + 1) * samplingPoints);
  }
  ExpectRelative(v.Rp, peaks / v.SamplingLengths, "Rp");
  ExpectRelative(v.Rv, depths / v.SamplingLengths, "Rv");
  ExpectRelative(v.Rz, (peaks + depths) / v.SamplingLengths, "Rz");
}

}  // namespace
}  // namespace viewer
