// The model over libfifo's exports on the virtual station: what the library
// delivers reaches the frame and the settings reach the probe.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <numeric>

#include "probeview/probe_model.h"

namespace probeview {
namespace {

// The environment variables point libfifo at the virtual station and must be set before FifoInit.
// TearDown calls FifoTerminate, so each test starts from a freshly opened station.
class FifoProbeSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("FIFO_BACKEND", "virtual", 1);
    ::setenv("FIFO_STATION_LIBRARY", STATION_LIBRARY_PATH, 1);
    ::setenv("STATION_CONFIG", STATION_CONFIG_PATH, 1);
    // An ASSERT failing in SetUp stops the test, and the library's own error text is printed with
    // it.
    ASSERT_NE(FifoInit(0x378), 0) << FifoGetErrorString();
    FifoLens lens{};
    // The index is checked to be non-negative before it is narrowed to std::uint8_t.
    const std::int32_t active = FifoGetActiveLensIndex();
    ASSERT_GE(active, 0);
    ASSERT_NE(FifoGetLens(static_cast<std::uint8_t>(active), &lens), 0);
    setup_.Lens = LensWords::Of(lens);
    setup_.ExtendedStatistics = true;
  }
  void TearDown() override { FifoTerminate(); }

  FifoProbeSource source_;
  ProbeSetup setup_;
};

// The normalised spectrum must sum to 1 within 1e-3, and the contrast length must lie between 100
// and the raw sample capacity.
TEST_F(FifoProbeSourceTest, ATickCarriesTheProbesSignalsIntoTheSpectrum) {
  setup_.InitialGraph = GraphType::Frequency;
  ProbeModel model(source_, setup_);
  const ProbeFrame frame = model.Tick();
  ASSERT_EQ(frame.Outcome, TickOutcome::Shown) << frame.FailureQuestion;
  EXPECT_TRUE(frame.GraphChanged);
  EXPECT_GT(model.Contrast().size(), 100U);
  EXPECT_LE(model.Contrast().size(), kRawSampleCapacity);
  const auto& power = model.LastSpectrum().Power;
  EXPECT_NEAR(std::accumulate(power.begin(), power.end(), 0.0F), 1.0F, 1e-3F);
  EXPECT_EQ(frame.Graph.Blue.Y.size(), kSpectrumBins);
}

TEST_F(FifoProbeSourceTest, BothRawSignalsAreDrawnOverTheSameSamples) {
  ProbeModel model(source_, setup_);
  const ProbeFrame frame = model.Tick();
  ASSERT_EQ(frame.Outcome, TickOutcome::Shown) << frame.FailureQuestion;
  EXPECT_GT(frame.Graph.Blue.Y.size(), 0U);
  EXPECT_EQ(frame.Graph.Blue.Y.size(), frame.Graph.Red.Y.size());
}

// The station's lens gives the pixel axis; the samples of one read must run
// across it to its end, not stop half way along it.
TEST_F(FifoProbeSourceTest, TheExtendedViewsSamplesRunAcrossThePixelAxis) {
  // The extended view draws samples on the lens pixel axis, 4 pixels apart. The last sample must
  // land within two such steps of the axis end, without passing it.
  setup_.ExtendedGraph = true;
  ProbeModel model(source_, setup_);
  const Axis pixels = model.Axes().Bottom;
  const ProbeFrame frame = model.Tick();
  ASSERT_EQ(frame.Outcome, TickOutcome::Shown) << frame.FailureQuestion;
  const std::vector<double>& x = frame.Graph.Blue.X;
  ASSERT_FALSE(x.empty());
  EXPECT_DOUBLE_EQ(x.front(), pixels.Min);
  EXPECT_GT(x.back(), pixels.Max - 2 * 4.0);
  EXPECT_LE(x.back(), pixels.Max);
}

// Coarse power is read back through FifoGetPower(2) and fine power through FifoGetPower(1).
TEST_F(FifoProbeSourceTest, PowersReachTheProbe) {
  ProbeModel model(source_, setup_);
  ASSERT_TRUE(model.ChangePower(PowerChannel::Coarse, "21").Sent);
  ASSERT_TRUE(model.ChangePower(PowerChannel::Fine, "9").Sent);
  EXPECT_EQ(FifoGetPower(2), 21);
  EXPECT_EQ(FifoGetPower(1), 9);
}

}  // namespace
}  // namespace probeview
