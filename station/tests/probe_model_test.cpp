// What the probe makes of the part: noise, signal figures, out-of-range and
// the raw detector lines, checked against the world's truth.
#include "station/probe_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "station/grid_part.h"
#include "station/world.h"

namespace station {
namespace {

class ProbeModelTest : public ::testing::Test {
 protected:
  void PlaceStage(double xMm, double yMm, double zMm = 0.0) {
    world_.X().PlaceAtMm(xMm);
    world_.Y().PlaceAtMm(yMm);
    world_.Z().PlaceAtMm(zMm);
  }
  ProbeSample MeasureHere() { return world_.MeasureAt(clock_.NowUs()); }
  // Power codes are stored inverted, as 63 − power: power 40 writes 23 and power 0 writes 63.
  void SetPower(int power) { world_.Head().powerCodes[kPowerChannel] = static_cast<uint8_t>(63 - power); }
  void SetFinePower(int power) { world_.Head().powerCodes[kFinePowerChannel] = static_cast<uint8_t>(63 - power); }

  // A plane through z = 0.4 at x = 0 rising `slope` per mm of X, 11 x 11
  // points 0.5 mm apart: its local slope is known exactly away from its
  // border.
  static std::shared_ptr<GridPart> Plane(double slope) {
    // Rows run along Y; each 0.5 mm step in i adds slope × 0.5, so the plane rises `slope` per mm
    // of X.
    std::vector<float> z;
    for (int j = 0; j < 11; ++j) {
      for (int i = 0; i < 11; ++i) z.push_back(static_cast<float>(0.4 + slope * 0.5 * i));
    }
    return std::make_shared<GridPart>(11, 11, 0.0, 0.0, 0.5, 0.5, std::move(z));
  }

  SimClock clock_{ClockMode::Stepped};
  World world_{clock_};
};

TEST_F(ProbeModelTest, EveryValidMeasurementLiesWithinThreeSigmaOfTheTruth) {
  struct Case {
    const char* name;
    double xMm;
    double yMm;
  };
  const Case cases[] = {
      {"plate", 2.0, 2.0},           {"raised block", 10.0, 15.0},  {"cap top", 27.0, 10.0},
      {"cap flank", 33.0, 12.0},     {"tilted face", 30.0, 24.0},   {"just off a step", 15.004, 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceStage(c.xMm, c.yMm);
    const double truth = world_.Head().ActiveRange().highMm - *world_.TrueHeightAt(c.xMm, c.yMm);
    // The noise-free distance must equal the truth exactly; only the samples below carry noise.
    EXPECT_DOUBLE_EQ(*world_.ProbeDistanceAt(clock_.NowUs()), truth);
    const double sigma = world_.ExpectedSigma(c.xMm, c.yMm);
    ASSERT_GT(sigma, 0.0);
    double sum = 0.0;
    double sumSquares = 0.0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
      const ProbeSample sample = MeasureHere();
      ASSERT_TRUE(sample.valid);
      const double error = sample.distanceMm - truth;
      // The 1e-12 allowance covers rounding at the 3-sigma clip.
      ASSERT_LE(std::abs(error), 3.0 * sigma * (1.0 + 1e-12)) << "sample " << i;
      sum += error;
      sumSquares += error * error;
    }
    // A Gaussian clipped at 3 sigma keeps 98.7 % of its spread.
    const double spread = std::sqrt(sumSquares / n - (sum / n) * (sum / n));
    EXPECT_NEAR(spread / sigma, 0.987, 0.05);
    // The mean error must stay within 0.06 sigma of zero, so the noise is unbiased.
    EXPECT_NEAR(sum / n / sigma, 0.0, 0.06);
  }
}

TEST_F(ProbeModelTest, NoiseGrowsWithSlopeAndFallsWithPower) {
  struct Case {
    const char* name;
    double slope;
    int power;
    int finePower;
  };
  // sigma = 1 mm * 2e-4 * (1 + 20 * slope) * sqrt(40 / (power + fine / 64)).
  const Case cases[] = {
      {"flat, default power", 0.0, 40, 0},
      {"slope 0.05", 0.05, 40, 0},
      {"slope 0.2", 0.2, 40, 0},
      {"flat, a quarter of the power", 0.0, 10, 0},
      {"flat, fine power adds a little", 0.0, 10, 32},
      {"slope 0.2, full power", 0.2, 63, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.SetPart(Plane(c.slope));
    SetPower(c.power);
    SetFinePower(c.finePower);
    const double power = c.power + c.finePower / 64.0;
    // For example, slope 0.2 at power 40 gives 2e-4 × 5 × 1 = 1e-3 mm. Power 10 with fine 32 is
    // 10.5, giving 2e-4 × sqrt(40 / 10.5) ≈ 3.9e-4 mm.
    const double expected = 1.0 * 2e-4 * (1.0 + 20.0 * c.slope) * std::sqrt(40.0 / power);
    EXPECT_NEAR(world_.ExpectedSigma(2.25, 2.5), expected, expected * 1e-5);
    // (2.25, 2.5) lies inside the grid, away from its border, where the plane's slope is exact.
    PlaceStage(2.25, 2.5);
    double sumSquares = 0.0;
    const double truth = world_.Head().ActiveRange().highMm - *world_.TrueHeightAt(2.25, 2.5);
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
      const double error = MeasureHere().distanceMm - truth;
      sumSquares += error * error;
    }
    // RMS about the truth rather than the mean; with an unbiased error it meets the same 0.987
    // clipped spread.
    EXPECT_NEAR(std::sqrt(sumSquares / n) / expected, 0.987, 0.05);
  }
  // A step edge is the steepest slope the demo part has.
  world_.SetPart(nullptr);
  // After SetPart(nullptr), the sigma at the step x = 15 must exceed 50 times that on the flat
  // block at x = 12.
  EXPECT_GT(world_.ExpectedSigma(15.0, 15.0), 50.0 * world_.ExpectedSigma(12.0, 15.0));
}

TEST_F(ProbeModelTest, OutOfRangeHolesAndDarknessGiveNoDistance) {
  struct Case {
    const char* name;
    double zMm;
    bool overHole;
    int power;
    bool roughEstimate;  // the rough distance estimate still sees the surface
  };
  // The plate at 0.1 mm reads 2.9 mm with the 2..3 mm lens at Z = 0.
  const Case cases[] = {
      {"probe raised past the range's far end", 0.15, false, 40, true},
      {"probe lowered past its near end", -0.95, false, 40, true},
      {"over a hole", 0.0, true, 40, false},
      {"light source off", 0.0, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> z(4, 0.1F);
    // Marking one corner of the single cell makes the whole cell a hole.
    if (c.overHole) z[0] = -1e10F;
    world_.SetPart(std::make_shared<GridPart>(2, 2, 0.0, 0.0, 1.0, 1.0, z));
    SetPower(c.power);
    // Fine power is set only when main power is on, so the "light off" case is fully dark.
    SetFinePower(c.power == 0 ? 0 : 20);
    PlaceStage(0.5, 0.5, c.zMm);
    const ProbeSample sample = MeasureHere();
    EXPECT_FALSE(sample.valid);
    EXPECT_EQ(sample.distanceMm, 0.0);
    EXPECT_EQ(sample.snr, 0);
    if (c.roughEstimate) {
      // Out of range the estimate still follows Z: 2.9 + 0.15 = 3.05 is past 3 mm, and 2.9 − 0.95
      // = 1.95 is before 2 mm.
      EXPECT_NEAR(sample.roughDistanceMm, 2.9 + c.zMm, 1.0 / 64.0);
    } else {
      EXPECT_EQ(sample.roughDistanceMm, 0.0);
    }
  }
}

TEST_F(ProbeModelTest, SignalIsBestMidRangeAndSaturatesAtHighPower) {
  world_.SetPart(Plane(0.0));  // 0.4 mm: 2.6 mm at Z = 0
  // Distances 2.05, 2.5 and 2.95 mm across the 2..3 mm range.
  const double zs[] = {-0.55, -0.1, 0.35};
  std::vector<ProbeSample> samples;
  for (const double z : zs) {
    PlaceStage(2.5, 2.5, z);
    samples.push_back(MeasureHere());
    ASSERT_TRUE(samples.back().valid) << z;
  }
  // Mid-range must beat both ends by more than 100 in SNR, which the test caps at 1023.
  EXPECT_GT(samples[1].snr, samples[0].snr + 100);
  EXPECT_GT(samples[1].snr, samples[2].snr + 100);
  EXPECT_GT(samples[1].total, samples[0].total);
  EXPECT_LE(samples[1].snr, 1023);
  EXPECT_EQ(samples[1].sat, 0) << "no saturation at the default power";

  SetPower(63);
  PlaceStage(2.5, 2.5, -0.1);
  const ProbeSample bright = MeasureHere();
  EXPECT_GT(bright.sat, 0);
  EXPECT_GT(bright.total, samples[1].total);
  // The total is bounded by 32767, the largest signed 16-bit value.
  EXPECT_LE(bright.total, 32767);
}

TEST_F(ProbeModelTest, RawPeakFollowsTheDistanceAndFlattensWhenSaturated) {
  const LensRange range{2.0, 3.0};
  // Returns the index of the largest 16-bit sample; on ties the earlier index is kept.
  const auto peakOf = [](const std::vector<uint8_t>& bytes) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < bytes.size() / 2; ++i) {
      if (GetU16(bytes, 2 * i) > GetU16(bytes, 2 * best)) best = i;
    }
    return best;
  };
  ProbeSample sample;
  sample.valid = true;
  sample.total = 16000;
  std::size_t lastPeak = 0;
  for (const double distance : {2.1, 2.4, 2.7, 2.95}) {
    SCOPED_TRACE(distance);
    sample.distanceMm = distance;
    const std::vector<uint8_t> raw = ProbeModel::RawSignal(RawChannel::A, false, sample, range);
    ASSERT_EQ(raw.size(), 2 * kRawSamples);
    const std::size_t peak = peakOf(raw);
    EXPECT_GT(peak, lastPeak);
    // The peak must lie at 200 + (d − 2) × 1712 samples: 2.4 mm gives 884.8, within 1.5 samples.
    EXPECT_NEAR(static_cast<double>(peak), 200.0 + (distance - 2.0) * 1712.0, 1.5);
    lastPeak = peak;
  }
  // With sat = 20, about 20 samples must sit at 4095, flattening the peak.
  sample.sat = 20;
  const std::vector<uint8_t> saturated = ProbeModel::RawSignal(RawChannel::A, false, sample, range);
  int atFullScale = 0;
  for (std::size_t i = 0; i < kRawSamples; ++i) atFullScale += GetU16(saturated, 2 * i) == 4095 ? 1 : 0;
  EXPECT_NEAR(atFullScale, 20, 2);

  sample.valid = false;
  const std::vector<uint8_t> dark = ProbeModel::RawSignal(RawChannel::B, true, sample, range);
  ASSERT_EQ(dark.size(), 2 * kRawTruncatedSamples);
  // An invalid sample on the truncated channel B must have no sample reaching 310, so it shows no
  // peak.
  for (std::size_t i = 0; i < kRawTruncatedSamples; ++i) ASSERT_LT(GetU16(dark, 2 * i), 310) << "no peak at " << i;
}

}  // namespace
}  // namespace station
