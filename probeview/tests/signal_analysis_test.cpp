/*
 * Checks the contrast and spectrum stages of the signal analysis against hand-worked numbers and
 * an independent transform. ComputeContrast is fed raw A and B samples with the test lens.
 * SpectrumTransform::Compute is compared bin by bin with DirectSpectrum, a plain double-precision
 * transform of the same zero-padded samples, and its statistics with sums taken over that
 * reference. NormaliseSpectrum is tested on its own for where the ECP window is cut, for its
 * normalisation and for how it breaks ties. The tests share no state: each builds its own inputs
 * and transform.
 */
#include "probeview/signal_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <vector>

#include "scripted_probe.h"

namespace probeview {
namespace {

using probeview::testing::TestLens;

TEST(Contrast, DarkSamplesCountAsZeroBeforeTheMeanIsRemoved) {
  // References 3000 (A) and 3100 (B): A' + B' of each sample is 6100 minus
  // the two raw values.
  const std::vector<std::int16_t> a = {2990, 2989, 2000, 2500, 3000};
  const std::vector<std::int16_t> b = {3090, 3090, 2600, 2100, 3200};
  // A' and B' per sample: (10,10) sum 20 -> dark; (11,10) -> 1/21;
  // (1000,500) -> 1/3; (500,1000) -> -1/3; (0,-100) sum -100 -> dark.
  const std::vector<double> raw = {0.0, 1.0 / 21.0, 1.0 / 3.0, -1.0 / 3.0, 0.0};
  // Each listed ratio is (A' − B') / (A' + B'), for example (11 − 10) / 21 for the second sample.
  // The mean works out to (0 + 1/21 + 1/3 − 1/3 + 0) / 5 = 1/105, so sample 1 is expected at 1/21
  // − 1/105 = 4/105 and the two dark samples at −1/105 rather than at zero.
  const double mean = std::accumulate(raw.begin(), raw.end(), 0.0) / 5.0;
  const std::vector<float> contrast = ComputeContrast(TestLens(), a, b);
  ASSERT_EQ(contrast.size(), raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(contrast[i], raw[i] - mean, 1e-6);
  }
}

// The count is the smaller of the two lengths: 10 A and 7 B samples give 7 values, and an empty B
// gives none.
TEST(Contrast, TheShorterSignalSetsTheCountAndEmptyStaysEmpty) {
  const std::vector<std::int16_t> a(10, 2000);
  const std::vector<std::int16_t> b(7, 2000);
  EXPECT_EQ(ComputeContrast(TestLens(), a, b).size(), 7U);
  EXPECT_TRUE(ComputeContrast(TestLens(), a, {}).empty());
}

// The plain transform, in double precision, of the samples the spectrum is
// defined on: the first count - 1 values, zero-padded to 2048.
std::array<double, kSpectrumBins> DirectSpectrum(const std::vector<float>& contrast) {
  const std::size_t used = std::min(contrast.size(), kSpectrumPoints);
  std::vector<double> samples(kSpectrumPoints, 0.0);
  // Only the first used − 1 values are copied. With 300 contrast values, samples 0..298 are set
  // and 299..2047 stay zero; with 2112 values, used is cut to 2048 and samples 0..2046 are set.
  for (std::size_t j = 0; j + 1 < used; ++j) samples[j] = contrast[j];
  auto term = [&](std::size_t k) {
    std::complex<double> sum = 0.0;
    // j·k is reduced modulo 2048 before the angle is formed, so the angle stays below 2π and keeps
    // its precision for large k.
    for (std::size_t j = 0; j < kSpectrumPoints; ++j)
      sum += samples[j] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j * k % kSpectrumPoints) /
                                              static_cast<double>(kSpectrumPoints));
    return sum;
  };
  std::array<double, kSpectrumBins> power{};
  // Bin 0 carries both the zero-frequency term and the term at kSpectrumBins, half of 2048, which
  // has no partner bin. The division by 256 cancels in the normalisation that follows.
  power[0] = (std::norm(term(0)) + std::norm(term(kSpectrumBins))) / 256.0;
  for (std::size_t k = 1; k < kSpectrumBins; ++k) power[k] = std::norm(term(k)) / 256.0;
  const double total = std::accumulate(power.begin(), power.end(), 0.0);
  for (double& bin : power) bin /= total;
  return power;
}

// Sums bins first to last, both ends included.
double SumOf(const std::array<double, kSpectrumBins>& power, std::size_t first, std::size_t last) {
  return std::accumulate(power.begin() + static_cast<std::ptrdiff_t>(first),
                         power.begin() + static_cast<std::ptrdiff_t>(last) + 1, 0.0);
}

TEST(Spectrum, EqualsTheDirectTransformOfTheSameSamples) {
  struct Case {
    const char* name;
    std::size_t count;
  };
  // One read shorter than 2048, so it is zero-padded, and one longer, so it is cut.
  const Case cases[] = {{"a short read", 300}, {"a full read of 2112, cut to 2048", 2112}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fringe pattern of two frequencies and a drift, as a probe sees it.
    std::vector<float> contrast(c.count);
    for (std::size_t i = 0; i < c.count; ++i) {
      const double x = static_cast<double>(i);
      // 0.21 rad per sample lies near bin 0.21 · 2048 / 2π ≈ 68.4, so the peak and its ±5 window
      // sit well inside the bins.
      contrast[i] = static_cast<float>(0.6 * std::sin(0.21 * x) + 0.25 * std::cos(1.3 * x + 0.4) + 1e-4 * x);
    }
    SpectrumTransform transform;
    const Spectrum spectrum = transform.Compute(contrast);
    const auto direct = DirectSpectrum(contrast);
    for (std::size_t k = 0; k < kSpectrumBins; ++k) {
      SCOPED_TRACE(k);
      // The transform under test returns float bins, so they are held to within 2e-5 of the double
      // reference.
      EXPECT_NEAR(spectrum.Power[k], direct[k], 2e-5);
    }
    const std::size_t peak =
        static_cast<std::size_t>(std::max_element(direct.begin(), direct.end()) - direct.begin());
    EXPECT_EQ(spectrum.Statistics.PeakBin, peak);
    // WLow sums bins 0..17, WHigh bins 280..1023 and Ecp the 11 bins centred on the peak, all
    // taken from the normalised spectrum.
    EXPECT_NEAR(spectrum.Statistics.WLow, SumOf(direct, 0, 17), 1e-4);
    EXPECT_NEAR(spectrum.Statistics.WHigh, SumOf(direct, 280, 1023), 1e-4);
    EXPECT_NEAR(spectrum.Statistics.Ecp, SumOf(direct, peak - 5, peak + 5), 1e-4);
  }
}

TEST(Spectrum, AnEmptyOrFlatContrastGivesAllZeroBins) {
  SpectrumTransform transform;
  for (const std::vector<float>& contrast : {std::vector<float>{}, std::vector<float>(500, 0.0F)}) {
    const Spectrum spectrum = transform.Compute(contrast);
    // A zero total has to give zero bins, both for no samples and for 500 zero samples.
    for (float bin : spectrum.Power) EXPECT_EQ(bin, 0.0F);
    EXPECT_EQ(spectrum.Statistics.Ecp, 0.0F);
  }
}

TEST(SpectrumStatistics, TheEcpWindowIsCutAtBothEnds) {
  struct Case {
    std::size_t peak;
    std::size_t first;
    std::size_t last;
  };
  // A peak at 2 gives 0..7: the window is cut at bin 0 and is not shifted to keep 11 bins. A peak
  // at 1020 is cut at 1023, and a peak at 500 gets the full 495..505.
  const Case cases[] = {{2, 0, 7}, {1020, 1015, 1023}, {500, 495, 505}, {0, 0, 5}, {1023, 1018, 1023}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peak);
    // Every bin k carries k + 1 except the peak, so each window has its own sum.
    std::array<float, kSpectrumBins> power{};
    for (std::size_t k = 0; k < kSpectrumBins; ++k) power[k] = static_cast<float>(k + 1);
    // 1e6 exceeds every other bin, which is at most 1024, so the peak is unambiguous.
    power[c.peak] = 1e6F;
    double total = 0.0;
    for (float bin : power) total += static_cast<double>(bin);
    double window = 0.0;
    for (std::size_t k = c.first; k <= c.last; ++k) window += static_cast<double>(power[k]);
    // NormaliseSpectrum scales power in place and returns the statistics. The expected window is
    // therefore summed before the call, and the sum of power is checked after it.
    const SpectrumStatistics statistics = NormaliseSpectrum(power);
    EXPECT_EQ(statistics.PeakBin, c.peak);
    EXPECT_NEAR(statistics.Ecp, window / total, 1e-5);
    EXPECT_NEAR(std::accumulate(power.begin(), power.end(), 0.0F), 1.0F, 1e-4F);
  }
}

TEST(SpectrumStatistics, TiesGoToTheFirstLargestBin) {
  std::array<float, kSpectrumBins> power{};
  power[40] = 3.0F;
  power[900] = 3.0F;
  // Bins 40 and 900 hold equal largest values, and the lower index must win.
  EXPECT_EQ(NormaliseSpectrum(power).PeakBin, 40U);
}

}  // namespace
}  // namespace probeview
