// The model over libfifo's exports on a virtual station whose probe falls
// silent: the read-outs stay on show marked stale, with the library's own
// reason.  A program of its own, as the station is set up once per process.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "probeview/probe_model.h"

namespace probeview {
namespace {

TEST(FifoProbeSourceMute, AProbeThatFallsSilentIsShownStaleWithTheLibrarysReason) {
  ::setenv("FIFO_BACKEND", "virtual", 1);
  ::setenv("FIFO_STATION_LIBRARY", STATION_LIBRARY_PATH, 1);
  ::setenv("STATION_CONFIG", MUTING_STATION_CONFIG_PATH, 1);
  ASSERT_NE(FifoInit(0x378), 0) << FifoGetErrorString();
  FifoProbeSource source;
  ProbeSetup setup;
  FifoLens lens{};
  ASSERT_NE(FifoGetLens(static_cast<std::uint8_t>(FifoGetActiveLensIndex()), &lens), 0);
  setup.Lens = LensWords::Of(lens);
  setup.InitialGraph = GraphType::None;
  ProbeModel model(source, setup);
  ProbeFrame frame = model.Tick();
  ASSERT_EQ(frame.Outcome, TickOutcome::Shown) << frame.FailureQuestion;
  const std::string liveZ = frame.ZText;
  for (int tick = 0; tick < 100 && frame.Outcome == TickOutcome::Shown; ++tick) frame = model.Tick();
  ASSERT_EQ(frame.Outcome, TickOutcome::MeasurementFailed);
  EXPECT_TRUE(frame.Stale);
  EXPECT_FALSE(frame.ZText.empty());
  const std::string expected = "ReadMeasurement failed, error: " + std::to_string(FifoGetError()) +
                               ", Error message :" + FifoGetErrorString() + "\r\nDo you want to continue?";
  EXPECT_EQ(frame.FailureQuestion, expected);
  EXPECT_NE(FifoGetError(), 0);
  FifoTerminate();
}

}  // namespace
}  // namespace probeview
