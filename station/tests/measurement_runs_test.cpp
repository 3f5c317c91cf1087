// Measuring through the controller as a host does: captures, buffered runs
// triggered by time or by encoder pulses, streams into the receive FIFO
// with their tags, and the faults a stream can suffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host_side.h"
#include "station/station.h"

namespace station {
namespace {

using hostside::HostLink;
using hostside::HostReply;
using hostside::kAck;
using hostside::kData;

// Port base shared by the host link and every BoardAt lookup below, so the link and the helpers
// that reach into the board both address the same board.
constexpr int32_t kBase = 0x378;

// Stepped clock: station time moves when a test advances it and as the host's port accesses take
// time, which makes the record counts below exact. ReadStream's wait loop ends only because its
// polling passes station time.
StationConfig SteppedConfig() {
  StationConfig config;
  config.clockMode = ClockMode::Stepped;
  return config;
}

class MeasurementRuns : public ::testing::Test {
 protected:
  // Every test starts with the host link initialised; a nonzero Init stops the test before any
  // command is sent.
  void SetUp() override { ASSERT_EQ(host_.Init(), 0); }

  World& TheWorld() { return station_.World(); }
  // Reaches past the host link into the controller of the board at kBase, so tests can start, stop
  // and inspect runs directly, without the command protocol.
  MeasurementEngine& Engine() { return station_.BoardAt(kBase)->ProbeController().Measurements(); }
  // The board owns the fault plan and tests assign through this reference, so a plan stays in
  // force across cases until it is replaced, as StreamFaultsShowAsTheHostWouldSeeThem does with
  // FaultPlan{}.
  FaultPlan& Faults() { return station_.BoardAt(kBase)->Faults(); }

  // ASSERT_EQ inside a helper returns only from the helper, so a wrong reply kind fails the test
  // but the caller keeps running.
  void Expect(std::string_view code, std::string_view argument, int kind = kAck) {
    const HostReply reply = host_.Transact(code, argument);
    ASSERT_EQ(reply.kind, kind) << code << " " << argument << ": " << reply.Text();
  }
  // std::stoi throws on a reply that is not a number, which ends the test with an exception rather
  // than a failed comparison.
  int Status() { return std::stoi(host_.Transact("UL", "STATUS").Text()); }

  // The host's upload of the run's store: "UW", then "UB" until an
  // acknowledgement.
  std::vector<MeasurementRecord> UploadRecords(int expected) {
    // The word count is checked as 8 per expected record, so 30 records must answer "240".
    const HostReply words = host_.Transact("UW");
    EXPECT_EQ(words.Text(), std::to_string(expected * 8));
    std::vector<uint8_t> bytes;
    // Capped at 1000 blocks so a link that never acknowledges cannot loop forever; each data
    // reply's bytes are appended in arrival order.
    for (int block = 0; block < 1000; ++block) {
      const HostReply reply = host_.Transact("UB");
      if (reply.kind == kAck) break;
      EXPECT_EQ(reply.kind, kData);
      bytes.insert(bytes.end(), reply.data.begin(), reply.data.end());
    }
    // Integer division drops a trailing partial record; the callers' size assertions then catch a
    // short upload.
    std::vector<MeasurementRecord> records(bytes.size() / kMeasurementRecordBytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Record i is cut from the joined bytes at offset i times the record size; the cast keeps
      // the iterator arithmetic signed.
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kMeasurementRecordBytes), kMeasurementRecordBytes,
                  records[i].begin());
    }
    return records;
  }

  // A streamed record if one waits (card status bit 3 clear), read as the
  // host reads it.
  std::optional<MeasurementRecord> NextStreamed() {
    // A whole record's worth of bytes is read only when the bit is clear. ReadStream relies on
    // these polls to pass station time between arrivals.
    if ((host_.ReadCardRegister(0) & 0x08) != 0) return std::nullopt;
    const std::vector<uint8_t> bytes = host_.ReadBlock(kMeasurementRecordBytes);
    // Zero-initialised, so a block shorter than a record leaves the tail zero rather than
    // indeterminate.
    MeasurementRecord record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
  }

  // Reads records as they come until `count` arrived or maxWaitUs of
  // station time passed without one.
  std::vector<MeasurementRecord> ReadStream(std::size_t count, int64_t maxWaitUs = 20000) {
    std::vector<MeasurementRecord> records;
    // The timeout restarts at each arrival, so maxWaitUs bounds the gap between two records, not
    // the whole read. A long stream can take far longer than 20000 µs in total.
    int64_t lastUs = station_.Clock().NowUs();
    // Nothing in the loop advances the clock itself; with the stepped clock it reaches the timeout
    // only through the time the host's register and block reads consume.
    while (records.size() < count && station_.Clock().NowUs() - lastUs < maxWaitUs) {
      if (const auto record = NextStreamed()) {
        records.push_back(*record);
        lastUs = station_.Clock().NowUs();
      }
    }
    return records;
  }

  // The host's drain after an abort: up to 33 records while the FIFO is
  // not empty (card status bit 5).
  void Drain() {
    // Stops as soon as bit 5 reports the FIFO empty; the cap of 33 bounds the loop even if that
    // bit never sets.
    for (int i = 0; i < 33 && (host_.ReadCardRegister(0) & 0x20) == 0; ++i) host_.ReadBlock(kMeasurementRecordBytes);
  }

  // The probe reports distance down from the top of the active lens range, so a higher surface
  // reads shorter. For example, the plate at 0.1 mm under a 2..3 mm range gives 3 − 0.1 = 2.9 mm.
  // TrueHeightAt is dereferenced unchecked, so this must not be called over a hole.
  double TruthAt(double xMm, double yMm) {
    return TheWorld().Head().ActiveRange().highMm - *TheWorld().TrueHeightAt(xMm, yMm);
  }

  // Members are built in declaration order, so station_ exists before host_ binds to it; swapping
  // these two lines would hand the link an unbuilt station.
  Station station_{SteppedConfig()};
  HostLink host_{station_, kBase};
};

TEST_F(MeasurementRuns, PulseRunRecordsEveryIntervalOfEncoderPulses) {
  struct Case {
    const char* name;
    // The 0x8000 case shows that bits above the divider leave the pulse spacing unchanged.
    uint16_t dividerWord;
    const char* setup;
    double fromMm;
    double toMm;
    int expectedCount;
    // Record i is expected at X pulse firstPulse + i × stepPulses. Backwards, the step is
    // negative: 9000, 8000, … down to 0.
    int firstPulse;
    int stepPulses;
  };
  // The stage runs along y = 2 mm, over the plate, at 20 mm/s.
  const Case cases[] = {
      {"divider 1000, every divided pulse", 1000, "FRINGES 50 0 1 P T", 0.0, 10.0, 10, 1000, 1000},
      {"divider 250, every fourth", 250, "FRINGES 50 0 4 P T", 0.0, 10.0, 10, 1000, 1000},
      {"encoder mode bits above the divider", 0x8000 | 1000, "FRINGES 50 0 1 P T", 0.0, 10.0, 10, 1000, 1000},
      {"two divided pulses skipped", 500, "FRINGES 50 2 1 P P", 0.0, 10.0, 18, 1500, 500},
      {"700 encoder pulses skipped", 500, "FRINGES 50 700 1 P T", 0.0, 10.0, 18, 1200, 500},
      {"the run stops at its count", 1000, "FRINGES 4 0 1 P T", 0.0, 10.0, 4, 1000, 1000},
      {"backwards", 1000, "FRINGES 50 0 1 P T", 10.0, 0.0, 10, 9000, -1000},
  };
  // The cases share one fixture; each places the stage, writes the divider and starts a fresh run.
  // With divider 500 and two divided pulses skipped, the first record is at 1500 and then every
  // 500 to 10000, which is 18 records. Skipping 700 encoder pulses puts the first record at 700 +
  // 500 = 1200 and the last at 9700, also 18.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheWorld().X().PlaceAtMm(c.fromMm);
    TheWorld().Y().PlaceAtMm(2.0);
    host_.WriteDivider(c.dividerWord);
    Expect("UL", c.setup);
    EXPECT_EQ(Status(), 0) << "nothing before the stage moves";
    TheWorld().X().MoveTo(c.toMm, 20.0);
    // Moves to 1 ms past the stage's arrival, so the record for the last pulse is in before status
    // is read.
    station_.Clock().AdvanceUs(TheWorld().X().ArrivalUs() - station_.Clock().NowUs() + 1000);
    EXPECT_EQ(Status(), c.expectedCount);

    const std::vector<MeasurementRecord> records = UploadRecords(c.expectedCount);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(c.expectedCount));
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i));
      // The pulse scale here is 1000 per mm: pulse 1000 is x = 1 mm, and Y resting at 2 mm reads
      // 2000.
      const int pulse = c.firstPulse + static_cast<int>(i) * c.stepPulses;
      EXPECT_EQ(GetU16(records[i], kRecordPulseX), pulse);
      EXPECT_EQ(GetU16(records[i], kRecordPulseY), 2000);
      EXPECT_EQ(records[i][kRecordBitSet], 0);
      // Tags restart at 0 with each run and count up by one per record.
      EXPECT_EQ(records[i][kRecordTag], i);
      // Measured where the stage was when its pulse came: within half a
      // pulse (0.5 µm) of it, which the plate's roughness slope (below
      // 0.05) turns into at most 0.025 µm of height.
      const double xMm = pulse / 1000.0;
      // The 1e-6 mm term allows for rounding the distance to a float.
      EXPECT_NEAR(GetF32(records[i], kRecordDistanceMm), TruthAt(xMm, 2.0),
                  3.0 * TheWorld().ExpectedSigma(xMm, 2.0) + 0.0005 * 0.05 + 1e-6);
    }
  }
}

TEST_F(MeasurementRuns, TimeRunCountsPeriodsOfStationTime) {
  struct Case {
    const char* name;
    int64_t interval;
    int32_t frequencyHz;
    int32_t count;
    int64_t waitUs;
    int expected;
  };
  // Interval 0 takes the period from frequencyHz: 1000 Hz gives 1000 µs, so 25500 µs hold 25 whole
  // periods. A nonzero interval is the period in µs: 10100 / 250 = 40.4, giving 40.
  const Case cases[] = {
      {"period from the set frequency", 0, 1000, 7000, 25500, 25},
      {"period given in microseconds", 250, 1000, 7000, 10100, 40},
      {"never faster than the maximum frequency", 10, 1000, 7000, 10000, 10000 / kMinPeriodUs},
      {"at the maximum frequency", 0, kMaxFrequencyHz, 7000, 1000, 1000 / kMinPeriodUs},
      {"stops at its count", 1000, 1000, 20, 1000000, 20},
  };
  // Each case calls CatchUp after advancing the clock and before reading Progress, and ends with
  // Stop, so the next case starts with no run going.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSetup setup;
    setup.trigger = TriggerMode::Time;
    setup.interval = c.interval;
    setup.frequencyHz = c.frequencyHz;
    Engine().StartRun(c.count, setup);
    station_.Clock().AdvanceUs(c.waitUs);
    Engine().CatchUp();
    EXPECT_EQ(Engine().Progress(), c.expected);
    // Stop returns the number of records taken, which here must equal the progress just read.
    EXPECT_EQ(Engine().Stop(), c.expected);
  }

  // The same through the host, whose own port accesses take time too.
  Expect("UF", "1000");
  const int64_t beforeUs = station_.Clock().NowUs();
  Expect("UL", "FRINGES 30 0 0 T T");
  station_.Clock().AdvanceUs(12000);
  const int status = Status();
  const int64_t afterUs = station_.Clock().NowUs();
  // The lower bound is 11, not 12, because the run starts only once the UL exchange has taken its
  // share of port time. The upper bound counts every whole period between the start of UL and the
  // end of the status read.
  EXPECT_GE(status, 11);
  EXPECT_LE(status, (afterUs - beforeUs) / 1000);
  // The extra 30000 µs lets the run reach its count of 30 before the upload.
  station_.Clock().AdvanceUs(30000);
  const std::vector<MeasurementRecord> records = UploadRecords(30);
  ASSERT_EQ(records.size(), 30U);
  for (const MeasurementRecord& record : records) {
    // Time-triggered records carry the X pulse count of a stage that never moved, which is 0.
    EXPECT_EQ(GetU16(record, kRecordPulseX), 0);
    EXPECT_NEAR(GetF32(record, kRecordDistanceMm), TruthAt(0.0, 0.0), 3.0 * TheWorld().ExpectedSigma(0.0, 0.0));
  }
  // UA answers with the number measured: 30, since the run ended at its count.
  EXPECT_EQ(host_.Transact("UA").Text(), "30");
}

TEST_F(MeasurementRuns, TimeTriggerWaitsForTheXAxisToStart) {
  Expect("UF", "1000");
  Expect("TT", "");
  // After TT the run is accepted but held: 20 ms pass with no record until X starts moving.
  Expect("UL", "FRINGES 100 0 0 T T");
  station_.Clock().AdvanceUs(20000);
  EXPECT_EQ(Status(), 0);
  TheWorld().X().MoveTo(20.0, 10.0);
  // 5500 µs after the move starts holds five whole 1000 µs periods.
  station_.Clock().AdvanceUs(5500);
  EXPECT_EQ(Status(), 5) << "five periods since the move began";
  // The arming is used up: the next run starts at once.
  Expect("UL", "FRINGES 100 0 0 T T");
  station_.Clock().AdvanceUs(3500);
  EXPECT_EQ(Status(), 3);
}

TEST_F(MeasurementRuns, StreamTagsRunOnAndAFullFifoLeavesAGap) {
  Expect("UF", "8000");
  Expect("UL", "STREAM 0 T");
  // The host does not read for 100 ms: the FIFO takes 256 records, the
  // rest are lost.
  station_.Clock().AdvanceUs(100000);
  // The FIFO's capacity in records, which the next assertion pins at 256.
  const std::vector<MeasurementRecord> first = ReadStream(Board::kReceiveFifoBytes / kMeasurementRecordBytes);
  ASSERT_EQ(first.size(), 256U);
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i][kRecordTag], i);

  const std::vector<MeasurementRecord> after = ReadStream(20);
  ASSERT_EQ(after.size(), 20U);
  const int64_t lost = Engine().Counters().recordsLost;
  EXPECT_GT(lost, 400);
  // Tags are one byte, so the expected tag wraps. For example, 544 lost records would give 256 +
  // 544 = 800, and 800 mod 256 = 32.
  EXPECT_EQ(after[0][kRecordTag], static_cast<uint8_t>(256 + lost)) << "the tags of the lost records are skipped";
  for (std::size_t i = 1; i < after.size(); ++i) {
    EXPECT_EQ(after[i][kRecordTag], static_cast<uint8_t>(after[0][kRecordTag] + i)) << "record " << i;
  }
  const HostReply abort = host_.Transact("UA");
  ASSERT_EQ(abort.kind, kData);
  // UA counts every record measured, read or lost, so it is at least the 276 read plus the lost
  // ones.
  EXPECT_EQ(std::stoll(abort.Text()), Engine().Counters().recordsMeasured);
  EXPECT_GE(std::stoll(abort.Text()), 276 + lost);
}

// The answer to "UA" queues behind the records the host has not read; the
// host's link rules must still get it, and the link must stay usable.
TEST_F(MeasurementRuns, AbortAnswersBehindUnreadRecords) {
  struct Case {
    const char* name;
    int64_t unreadUs;
    double xMm;  // the first bytes of a record are its X pulses
  };
  // unreadUs is how long the host stays away from the FIFO, so longer waits queue more records, up
  // to a full FIFO. The last case sets X to 0.2 mm, so each record begins with a nonzero X pulse
  // count of 200 at the 1000 pulses per mm seen in the pulse test.
  const Case cases[] = {
      {"a few records waiting", 1000, 0.0},
      {"80 records waiting", 10000, 0.0},
      {"a full FIFO", 100000, 0.0},
      {"records that start with a plausible length", 10000, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheWorld().X().PlaceAtMm(c.xMm);
    Expect("UF", "8000");
    Expect("UL", "STREAM 0 T");
    station_.Clock().AdvanceUs(c.unreadUs);
    // Copied before the abort so it can be compared; `after` is a reference and sees the updated
    // counters.
    const ControllerCounters before = station_.BoardAt(kBase)->ProbeController().Counters();
    const HostReply abort = host_.Transact("UA");
    ASSERT_EQ(abort.kind, kData);
    const ControllerCounters& after = station_.BoardAt(kBase)->ProbeController().Counters();
    EXPECT_GT(after.linkResetsFromHost + after.repeatRequestsFromHost,
              before.linkResetsFromHost + before.repeatRequestsFromHost)
        << "the host had to find its way past the records";
    EXPECT_EQ(std::stoll(abort.Text()), Engine().Progress());
    // The lower bound assumes at most one record per kMinPeriodUs over the time away; the abort's
    // own link traffic only adds to it.
    EXPECT_GE(Engine().Progress(), c.unreadUs / kMinPeriodUs);
    // Drain empties whatever is left, so the VE reply is the next thing the host reads.
    Drain();
    EXPECT_EQ(host_.Transact("VE").Text(), std::to_string(kMcuVersion));
    EXPECT_EQ(station_.BoardAt(kBase)->ReceiveFifo().Size(), 0U);
    const LinkState& far = station_.BoardAt(kBase)->ProbeController().Link();
    // Each side's transmit sequence must match the other's receive sequence, showing the recovery
    // left both ends in step for the next case.
    EXPECT_EQ(far.txSequence, host_.rxSequence);
    EXPECT_EQ(far.rxSequence, host_.txSequence);
  }
}

TEST_F(MeasurementRuns, StreamFaultsShowAsTheHostWouldSeeThem) {
  struct Case {
    const char* name;
    std::function<void(FaultPlan&)> arrange;
    std::vector<int> expectedTags;
    std::vector<bool> corrupted;  // per record read; empty: none
    bool stalls = false;
  };
  // With every = 3, the third, sixth and ninth records (tags 2, 5, 8) never arrive, yet the tags
  // still count them. With every = 4, the fourth and eighth records read are spoiled but keep
  // their tags.
  const Case cases[] = {
      {"every third record dropped", [](FaultPlan& f) { f.dropRecord.every = 3; },
       {0, 1, 3, 4, 6, 7, 9, 10}, {}},
      {"every fourth record corrupted", [](FaultPlan& f) { f.corruptRecord.every = 4; },
       {0, 1, 2, 3, 4, 5, 6, 7}, {false, false, false, true, false, false, false, true}},
      {"stream stalls after five records", [](FaultPlan& f) { f.stallStreamAfter = 5; }, {0, 1, 2, 3, 4}, {}, true},
  };
  TheWorld().X().PlaceAtMm(2.0);
  TheWorld().Y().PlaceAtMm(2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset to an empty plan first, so each case sees only its own fault.
    Faults() = FaultPlan{};
    c.arrange(Faults());
    Expect("UF", "1000");
    Expect("UL", "STREAM 0 T");
    // For the stall, two more records are asked for than can arrive, so ReadStream must time out,
    // which shows that nothing follows the fifth.
    const std::size_t wanted = c.expectedTags.size() + (c.stalls ? 2 : 0);
    const std::vector<MeasurementRecord> records = ReadStream(wanted, 50000);
    ASSERT_EQ(records.size(), c.expectedTags.size()) << "a stalled stream sends nothing more";
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i));
      EXPECT_EQ(records[i][kRecordTag], c.expectedTags[i]);
      const bool corrupted = !c.corrupted.empty() && c.corrupted[i];
      const double error = std::abs(static_cast<double>(GetF32(records[i], kRecordDistanceMm)) - TruthAt(2.0, 2.0));
      if (corrupted) {
        // Written as EXPECT_FALSE(error < 1.0) rather than EXPECT_GE, so a NaN distance also
        // passes, since any comparison with NaN is false.
        EXPECT_FALSE(error < 1.0) << "a spoiled distance is absurd";
      } else {
        EXPECT_LE(error, 3.0 * TheWorld().ExpectedSigma(2.0, 2.0));
      }
    }
    // Each case aborts and drains, so the next case's stream starts with an empty FIFO.
    const HostReply abort = host_.Transact("UA");
    ASSERT_EQ(abort.kind, kData);
    Drain();
  }
  EXPECT_EQ(Faults().streamsStalled, 1);
  // The stall case runs last, so this second UA, sent with no run going, still reports that
  // stream's count.
  EXPECT_EQ(host_.Transact("UA").Text(), "5") << "the stalled stream measured five";
}

TEST_F(MeasurementRuns, RoughDistanceEstimateReplacesThePulses) {
  struct Case {
    const char* name;
    double zMm;
    bool valid;
  };
  // The plate at (2, 2) reads 2.9 mm at Z = 0 with the 2..3 mm lens.
  const Case cases[] = {{"inside the range", 0.0, true}, {"beyond its far end", 0.3, false}};
  TheWorld().X().PlaceAtMm(2.0);
  TheWorld().Y().PlaceAtMm(2.0);
  Expect("IB", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheWorld().Z().PlaceAtMm(c.zMm);
    Expect("CA", "MAIN");
    Expect("UL", "FRINGE1");
    const std::vector<MeasurementRecord> records = UploadRecords(1);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_NEAR(GetF32(records[0], kRecordRoughDistanceMm), TruthAt(2.0, 2.0) + c.zMm, 1.0 / 64.0);
    // A nonzero bit set marks the record invalid, yet an invalid record still carries the rough
    // estimate checked above.
    EXPECT_EQ(records[0][kRecordBitSet] == 0, c.valid);
    if (!c.valid) {
      EXPECT_EQ(GetF32(records[0], kRecordDistanceMm), 0.0F);
      EXPECT_EQ(GetU16(records[0], kRecordSnr), 0);
    }
  }
}

TEST_F(MeasurementRuns, ANewSessionStopsAStream) {
  Expect("UF", "8000");
  Expect("UL", "STREAM 0 T");
  station_.Clock().AdvanceUs(1000);
  // Re-initialising the link mid-stream starts a new session; the test expects this to end the
  // run, so no stream records sit ahead of later replies.
  ASSERT_EQ(host_.Init(), 0);
  Expect("FN", "");
  EXPECT_FALSE(Engine().Running());
  station_.Clock().AdvanceUs(10000);
  EXPECT_EQ(host_.Transact("VE").Text(), std::to_string(kMcuVersion)) << "no record stands in the way";
}

TEST(MeasurementRunsRealClock, RecordsArriveAtTheScaledRealRate) {
  StationConfig config;
  config.clockMode = ClockMode::Real;
  config.clockSpeed = 100.0;
  Station station(config);
  MeasurementEngine& engine = station.BoardAt(kBase)->ProbeController().Measurements();
  RunSetup setup;
  setup.interval = 1000;
  const int64_t startUs = station.Clock().NowUs();
  // kMaxRunRecords keeps the run from ending by count; the trigger is left at its default, with a
  // 1000 µs interval.
  engine.StartRun(kMaxRunRecords, setup);
  station.Clock().SleepUs(300000);  // 3 ms of real time
  engine.CatchUp();
  const int64_t elapsedUs = station.Clock().NowUs() - startUs;
  // At least 300 periods of 1000 µs in the 300000 µs slept, and at most as many as the measured
  // elapsed station time holds, since a real sleep can overrun.
  EXPECT_GE(engine.Progress(), 300);
  EXPECT_LE(engine.Progress(), elapsedUs / 1000);
}

}  // namespace
}  // namespace station
