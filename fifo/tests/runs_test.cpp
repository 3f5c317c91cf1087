// Buffered runs and streams through the C exports: what is refused before
// anything is sent, and the states a run or stream leaves behind.
#include "exports_fixture.h"

namespace fifo {
namespace {

class RunsTest : public ExportsTest {
 protected:
  // Every test here starts with the library brought up on the station's board at 0x378; FifoInit
  // returns 1 on success.
  void SetUp() override {
    UseStation();
    ASSERT_EQ(FifoInit(0x378), 1);
  }
  station::Board& Board() { return *station_->BoardAt(0x378); }
  // This counts frames the controller received, which lets a test prove that a refused call sent
  // nothing.
  int64_t FramesFromHost() { return Board().ProbeController().Counters().framesFromHost; }
};

// 7001 records is refused as a parameter error before any frame goes out, while 7000 is accepted.
// The same limit applies to the record count passed to the upload.
TEST_F(RunsTest, ARunHoldsAtMost7000Records) {
  const int64_t before = FramesFromHost();
  EXPECT_EQ(FifoBeginReadMeasurements(7001, 0, 0, 500, FIFO_TRIGGER_TIME, 0), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
  EXPECT_EQ(FramesFromHost(), before);
  EXPECT_EQ(FifoBeginReadMeasurements(7000, 0, 0, 500, FIFO_TRIGGER_TIME, 0), 1) << FifoGetErrorString();
  FifoAbortMeasurements();
  FifoMeasurement records[1];
  EXPECT_EQ(FifoGetMeasurements(records, 7001), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
}

TEST_F(RunsTest, PulseModeProgramsTheDividerBeforeTheRun) {
  struct Case {
    int32_t pulses;
    uint16_t encoderMode;
    uint16_t word;
  };
  // For each pulse count and encoder mode, this is the divider word the board must hold once the
  // run has started.
  const Case cases[] = {{5000, 0x8000, 0x84E2}, {1000, 0x4000, 0x43E8}, {4099, 0x8000, 0x8001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pulses);
    ASSERT_EQ(FifoBeginReadMeasurements(100, 0, 0, c.pulses, FIFO_TRIGGER_PULSE, c.encoderMode), 1)
        << FifoGetErrorString();
    EXPECT_EQ(Board().DividerWord(), c.word);
    FifoAbortMeasurements();
  }
  const int64_t before = FramesFromHost();
  // A pulse-mode run with zero pulses is refused before anything is sent.
  EXPECT_EQ(FifoBeginReadMeasurements(100, 0, 0, 0, FIFO_TRIGGER_PULSE, 0x8000), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
  EXPECT_EQ(FramesFromHost(), before);
}

// While a stream is busy, starting a second stream or a run fails with the reentrance error, and
// the count call returns -1 with the same error. Aborting clears Busy, after which a run can start
// again.
TEST_F(RunsTest, NothingElseStartsWhileAStreamRuns) {
  ASSERT_EQ(FifoBeginReadMeasurementStream(1000, FIFO_TRIGGER_TIME, 0), 1) << FifoGetErrorString();
  EXPECT_EQ(FifoBeginReadMeasurementStream(1000, FIFO_TRIGGER_TIME, 0), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_REENTRANCE);
  EXPECT_EQ(FifoBeginReadMeasurements(10, 0, 0, 1000, FIFO_TRIGGER_TIME, 0), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_REENTRANCE);
  EXPECT_EQ(FifoGetMeasurementsCount(), -1);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_REENTRANCE);
  EXPECT_GE(FifoAbortMeasurements(), 0);
  EXPECT_FALSE(Library().Load.Busy);
  EXPECT_EQ(FifoBeginReadMeasurements(10, 0, 0, 1000, FIFO_TRIGGER_TIME, 0), 1) << FifoGetErrorString();
  FifoAbortMeasurements();
}

TEST_F(RunsTest, AHandlerIsRequired) {
  // A stream with no record handler is refused as a parameter error.
  EXPECT_EQ(FifoReadMeasurementStream(1000, FIFO_TRIGGER_TIME, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
}

}  // namespace
}  // namespace fifo
