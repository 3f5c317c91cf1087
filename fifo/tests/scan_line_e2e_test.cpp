// End to end on the virtual station: the stage carries the demo part under
// the probe along one line in pulse mode, the library collects a buffered
// run and a stream, and the heights it yields are compared with the truth
// of the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "fifo_load.h"
#include "station/controller_identity.h"
#include "station_port.h"

namespace fifo {
namespace {

constexpr int32_t kBase = 0x378;
constexpr double kLineYMm = 15.0;
constexpr double kLineLengthMm = 20.0;
constexpr int32_t kPulsesPerRecord = 100;  // 0.1 mm at 1000 pulses a millimetre
constexpr uint16_t kEncoderMode = 0x8000;
constexpr double kVelocityMmPerS = 10.0;

class ScanLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    load_.SetPortOpener(inprocess::OpenerFor(station_));
    ASSERT_TRUE(load_.Init(kBase));
    load_.TimeOut = 200;
    std::array<uint8_t, kLensRecordSize> lens{};
    ASSERT_TRUE(load_.GetLens(static_cast<uint32_t>(load_.QueryNumber("LA")), lens.data()));
    std::memcpy(&distanceMax_, lens.data() + 12, sizeof distanceMax_);
    World().Y().PlaceAtMm(kLineYMm);
    World().X().PlaceAtMm(0.0);
  }

  station::World& World() { return station_.World(); }
  double PulsesPerMm() { return World().X().Settings().pulsesPerMm; }
  int64_t ExpectedRecords() {
    return static_cast<int64_t>(std::llround(kLineLengthMm * PulsesPerMm())) / kPulsesPerRecord;
  }

  // Every valid record lies within three sigma of the truth at the position
  // its pulse count tells, give or take what the truth varies within half
  // a pulse (the count is whole, the carriage is not); most are valid.
  void ExpectTrueHeights(const std::vector<FifoMeasurement>& records) {
    size_t valid = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const FifoMeasurement& r = records[i];
      if (r.BitSet != 0) continue;
      ++valid;
      const double x = static_cast<double>(r.PulseX) / PulsesPerMm();
      const auto truth = World().TrueHeightAt(x, kLineYMm);
      ASSERT_TRUE(truth.has_value()) << "record " << i << " at x " << x;
      const double height = static_cast<double>(distanceMax_) - static_cast<double>(r.Distance);
      const double sigma = World().ExpectedSigma(x, kLineYMm);
      const double halfPulse = 0.5 / PulsesPerMm();
      double spread = 0;
      for (const double side : {x - halfPulse, x + halfPulse}) {
        if (const auto near = World().TrueHeightAt(side, kLineYMm)) {
          spread = std::max(spread, std::abs(*near - *truth));
        }
      }
      ASSERT_LE(std::abs(height - *truth), 3 * sigma + spread + 1e-6)
          << "record " << i << " at x " << x << ": height " << height << ", truth " << *truth;
    }
    EXPECT_GE(valid * 10, records.size() * 9) << valid << " valid of " << records.size();
  }

  station::Station station_{inprocess::SteppedStation()};
  TFifoLoad load_;
  float distanceMax_ = 0;
};

TEST_F(ScanLineTest, ABufferedRunInPulseModeMeasuresTheTrueHeights) {
  ASSERT_TRUE(load_.BeginReadMeasurements(kMaxRunRecords, 0, false, kPulsesPerRecord,
                                          FIFO_TRIGGER_PULSE, kEncoderMode))
      << load_.ErrorString();
  World().X().MoveTo(kLineLengthMm, kVelocityMmPerS);
  station_.Clock().AdvanceUs(World().X().ArrivalUs() - station_.Clock().NowUs() + 1000);

  const int32_t collected = load_.GetMeasurementsCount();
  ASSERT_EQ(load_.ErrorCode, kErrorNone) << load_.ErrorString();
  EXPECT_EQ(collected, ExpectedRecords());
  EXPECT_EQ(load_.AbortMeasurements(), collected);

  std::vector<FifoMeasurement> records(static_cast<size_t>(collected));
  ASSERT_TRUE(load_.GetMeasurements(records.data(), static_cast<uint16_t>(collected)))
      << load_.ErrorString();
  for (size_t i = 0; i < records.size(); ++i) {
    ASSERT_EQ(records[i].PulseX, (i + 1) * kPulsesPerRecord) << "record " << i;
  }
  ExpectTrueHeights(records);
}

// Time-trigger: the run waits for the controller's trigger input, which the
// stage's first move gives, and then measures at the set period.
TEST_F(ScanLineTest, ATimeTriggeredRunWaitsForTheStageToStart) {
  constexpr int32_t kPeriodUs = 1000;
  ASSERT_TRUE(load_.BeginReadMeasurements(kMaxRunRecords, 0, true, kPeriodUs, FIFO_TRIGGER_TIME_TRIGGER, 0))
      << load_.ErrorString();
  station_.Clock().AdvanceUs(50'000);
  EXPECT_EQ(load_.GetMeasurementsCount(), 0);
  World().X().MoveTo(kLineLengthMm, kVelocityMmPerS);
  const int64_t startUs = station_.Clock().NowUs();
  station_.Clock().AdvanceUs(100'000);
  const int32_t collected = load_.GetMeasurementsCount();
  const auto elapsedUs = station_.Clock().NowUs() - startUs;
  EXPECT_GE(collected, 100);
  EXPECT_LE(collected, elapsedUs / kPeriodUs + 1);
  load_.AbortMeasurements();
}

// A plain C handler has no context of its own.
struct StreamCapture {
  station::World* world = nullptr;
  std::vector<FifoMeasurement> records;
  std::vector<int32_t> indices;
  int32_t endIndex = -1;
  int32_t endCount = -1;
  int32_t stopAfter = -1;
} gCapture;

void StartTheStage() { gCapture.world->X().MoveTo(0.0, kVelocityMmPerS); }

FifoBool KeepRecord(int32_t index, FifoMeasurement* record) {
  gCapture.records.push_back(*record);
  gCapture.indices.push_back(index);
  return gCapture.stopAfter < 0 || static_cast<int32_t>(gCapture.records.size()) < gCapture.stopAfter;
}

void NoteEnd(int32_t index, int32_t count) {
  gCapture.endIndex = index;
  gCapture.endCount = count;
}

class ScanLineStreamTest : public ScanLineTest {
 protected:
  void SetUp() override {
    ScanLineTest::SetUp();
    World().X().PlaceAtMm(kLineLengthMm);
    gCapture = StreamCapture{};
    gCapture.world = &World();
  }
  bool Stream() {
    return load_.ReadMeasurementStream(kPulsesPerRecord, FIFO_TRIGGER_PULSE, StartTheStage,
                                       KeepRecord, NoteEnd, kEncoderMode);
  }
};

TEST_F(ScanLineStreamTest, AStreamInPulseModeMeasuresTheTrueHeights) {
  ASSERT_TRUE(Stream()) << load_.ErrorString();
  ASSERT_EQ(static_cast<int64_t>(gCapture.records.size()), ExpectedRecords());
  for (size_t i = 0; i < gCapture.indices.size(); ++i) {
    ASSERT_EQ(gCapture.indices[i], static_cast<int32_t>(i) + 1) << "no record may be lost";
  }
  EXPECT_EQ(gCapture.endCount, static_cast<int32_t>(gCapture.records.size()));
  EXPECT_EQ(gCapture.endIndex, gCapture.indices.back());
  EXPECT_FALSE(load_.Busy);
  ExpectTrueHeights(gCapture.records);
}

TEST_F(ScanLineStreamTest, AHandlerThatStopsAtOnceEndsAfterOneRecord) {
  gCapture.stopAfter = 1;
  ASSERT_TRUE(Stream()) << load_.ErrorString();
  EXPECT_EQ(gCapture.records.size(), 1U);
  EXPECT_EQ(gCapture.endCount, 1);
  EXPECT_EQ(gCapture.endIndex, gCapture.indices.front());
  // The stream was stopped: the connection answers again.
  EXPECT_EQ(load_.QueryNumber("VE"), station::kMcuVersion);
}

TEST_F(ScanLineStreamTest, LostRecordsShowAsGapsAndTheOthersKeepTheirPlace) {
  station_.BoardAt(kBase)->Faults().dropRecord.every = 7;
  ASSERT_TRUE(Stream()) << load_.ErrorString();
  const int64_t dropped = station_.BoardAt(kBase)->Faults().dropRecord.fired;
  ASSERT_GT(dropped, 0);
  EXPECT_EQ(static_cast<int64_t>(gCapture.records.size()) + dropped, ExpectedRecords());
  const auto startPulses = static_cast<int32_t>(std::llround(kLineLengthMm * PulsesPerMm()));
  for (size_t i = 0; i < gCapture.records.size(); ++i) {
    // The stage runs back to 0: a record's place on the line is its pulses.
    const int32_t place = (startPulses - gCapture.records[i].PulseX) / kPulsesPerRecord;
    ASSERT_EQ(gCapture.indices[i], place) << "record " << i;
  }
  EXPECT_EQ(gCapture.endIndex, gCapture.indices.back());
}

// Records carry no checksum: a damaged one cannot be refused by the library,
// but it must stay in its place and not move the records after it.
TEST_F(ScanLineStreamTest, ACorruptedRecordStaysInItsPlace) {
  station_.BoardAt(kBase)->Faults().corruptRecord.every = 9;
  ASSERT_TRUE(Stream()) << load_.ErrorString();
  ASSERT_EQ(static_cast<int64_t>(gCapture.records.size()), ExpectedRecords());
  int64_t outOfRange = 0;
  for (size_t i = 0; i < gCapture.records.size(); ++i) {
    ASSERT_EQ(gCapture.indices[i], static_cast<int32_t>(i) + 1);
    const double height = static_cast<double>(distanceMax_) - static_cast<double>(gCapture.records[i].Distance);
    if (height < -0.5 || height > 1.5) ++outOfRange;
  }
  EXPECT_EQ(outOfRange, station_.BoardAt(kBase)->Faults().corruptRecord.fired);
}

TEST_F(ScanLineStreamTest, AControllerThatStopsStreamingEndsTheStreamByTimeOut) {
  station_.BoardAt(kBase)->Faults().stallStreamAfter = 10;
  const int64_t before = station_.Clock().NowUs();
  ASSERT_TRUE(Stream()) << load_.ErrorString();
  EXPECT_EQ(gCapture.records.size(), 10U);
  EXPECT_EQ(gCapture.endCount, 10);
  EXPECT_EQ(gCapture.endIndex, 10);
  EXPECT_FALSE(load_.Busy);
  EXPECT_GE(station_.Clock().NowUs() - before, int64_t{load_.TimeOut} * 1000);
}

}  // namespace
}  // namespace fifo
