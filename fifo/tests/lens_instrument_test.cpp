// Lenses, EEPROM records and instrument settings through the C exports,
// against the virtual controller.
#include <array>
#include <cstring>
#include <ctime>

#include "exports_fixture.h"
#include "record_bytes.h"

namespace fifo {
namespace {

// Runs each test through the C exports against the virtual station, with the board at base 0x378
// initialised first; Probe and ControllerCounters reach into that board's controller to see what
// the exports actually sent.
class LensInstrumentTest : public ExportsTest {
 protected:
  void SetUp() override {
    UseStation();
    // A fatal failure here keeps the test body from running, so no test works on an uninitialised
    // library.
    ASSERT_EQ(FifoInit(0x378), 1);
  }
  // Returns a reference to the live controller state, so reading it after an export call shows the
  // values in the controller's own units.
  station::ProbeState& Probe() { return station_->BoardAt(0x378)->ProbeController().Commands().State(); }
  // Used for framesFromHost, which shows whether a call sent anything to the controller at all.
  const station::ControllerCounters& ControllerCounters() {
    return station_->BoardAt(0x378)->ProbeController().Counters();
  }
};

TEST_F(LensInstrumentTest, AWrittenLensReadsBackUnchanged) {
  const int32_t lensCount = FifoGetLensCount();
  ASSERT_GE(lensCount, 2);
  FifoLens lens{};
  ASSERT_EQ(FifoGetLens(2, &lens), 1) << FifoGetErrorString();
  EXPECT_LT(lens.RangeMin, lens.RangeMax);

  // Changes a float pair, a 32-bit word, the tweak and a reserved byte, so the round trip covers
  // fields of each width, reserved space included.
  FifoLens changed = lens;
  changed.RangeMin = 1.0F;
  changed.RangeMax = 1.75F;
  changed.Words72[1] = 0x12345678;
  changed.ZTweakUser = -1234;
  changed.Reserved148[7] = 0xA5;
  ASSERT_EQ(FifoSetLens(2, &changed), 1) << FifoGetErrorString();
  FifoLens read{};
  ASSERT_EQ(FifoGetLens(2, &read), 1);
  // The comparison covers every byte of the struct, so any field dropped or reordered on the way
  // would show.
  EXPECT_EQ(std::memcmp(&read, &changed, sizeof read), 0);
}

TEST_F(LensInstrumentTest, IndicesAndTweaksOutOfRangeAreRefusedBeforeSending) {
  const int64_t framesBefore = ControllerCounters().framesFromHost;
  FifoLens lens{};
  struct Case {
    const char* name;
    bool result;
  };
  // Each call runs while the array is built, so all six have been made before any check, and the
  // error checked below is the one left by the last call, power 64. The bounds implied are lens
  // index up to 31, tweak from -30000 to 30000 inclusive and power from 0 to 63.
  const Case cases[] = {{"read lens 32", FifoGetLens(32, &lens) != 0},
                        {"write lens 32", FifoSetLens(32, &lens) != 0},
                        {"activate lens 32", FifoSetActiveLensIndex(32) != 0},
                        {"tweak below -30000", FifoSetLensZTweakUser(1, -30001) != 0},
                        {"tweak above 30000", FifoSetLensZTweakUser(1, 30001) != 0},
                        {"power above 63", FifoSetPower(2, 64) != 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.result);
  }
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
  // An unchanged frame count means every refusal was made on the host before a frame was sent.
  EXPECT_EQ(ControllerCounters().framesFromHost, framesBefore);
  // -1 is the getter's result for an index it refuses.
  EXPECT_EQ(FifoGetLensZTweakUser(32), -1);
}

TEST_F(LensInstrumentTest, TheUserTweakIsKeptInTheLensRecord) {
  // Both limits, zero and an ordinary value; each must be read back from lens 1's record.
  for (const int16_t tweak : {int16_t{30000}, int16_t{-30000}, int16_t{0}, int16_t{417}}) {
    SCOPED_TRACE(tweak);
    ASSERT_EQ(FifoSetLensZTweakUser(1, tweak), 1) << FifoGetErrorString();
    EXPECT_EQ(FifoGetLensZTweakUser(1), tweak);
  }
}

TEST_F(LensInstrumentTest, TheActiveLensFollowsTheController) {
  ASSERT_EQ(FifoSetActiveLensIndex(3), 1) << FifoGetErrorString();
  EXPECT_EQ(FifoGetActiveLensIndex(), 3);
  // Index 31 passes the host's range check but the controller refuses it, which shows as bad
  // status rather than a parameter error.
  EXPECT_EQ(FifoSetActiveLensIndex(31), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_BAD_STATUS);
}

TEST_F(LensInstrumentTest, FormattingWritesTheInstrumentRecord) {
  ASSERT_EQ(FifoFormatEerom(53117, 1), 1) << FifoGetErrorString();
  const uint8_t* record = FifoGetInstrumentEerom();
  ASSERT_NE(record, nullptr) << FifoGetErrorString();
  // The expected date is the local date at check time, matched against the record's layout: day
  // byte at 170, month byte at 171 counted from one, and a 16-bit year at 172.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // The serial number passed to the format call is the record's first 32-bit field.
  EXPECT_EQ(Int32At(record, 0), 53117);
  EXPECT_EQ(Int32At(record, 4), 16000000);
  EXPECT_EQ(WordAt(record, 156), 0xF05A);
  // The word at 158 holds the same controller version that FifoGetMCUVersion reports.
  EXPECT_EQ(WordAt(record, 158), FifoGetMCUVersion());
  EXPECT_EQ(record[170], today.tm_mday);
  EXPECT_EQ(record[171], today.tm_mon + 1);
  EXPECT_EQ(WordAt(record, 172), today.tm_year + 1900);
}

TEST_F(LensInstrumentTest, AnInstrumentRecordRoundTripsAndTheCallersCopyStays) {
  std::array<uint8_t, 256> record{};
  // i * 7 + 3 with an odd factor gives all 256 bytes distinct values, e.g. byte 0 is 3, byte 1 is
  // 10 and byte 255 is 1788 mod 256 = 252, so a shifted or swapped byte would show.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + 3);
  // Replaces the pattern at offsets 24 to 31 with the 16-bit values 1, 2, 3 and 4.
  for (size_t k = 0; k < 4; ++k) PutWord(record.data(), 24 + 2 * k, static_cast<uint16_t>(k + 1));
  const auto original = record;
  ASSERT_EQ(FifoSetInstrumentEerom(record.data()), 1) << FifoGetErrorString();
  // The set call must leave the caller's buffer as it was.
  EXPECT_EQ(record, original);
  const uint8_t* read = FifoGetInstrumentEerom();
  ASSERT_NE(read, nullptr) << FifoGetErrorString();
  EXPECT_EQ(std::memcmp(read, original.data(), original.size()), 0);
}

TEST_F(LensInstrumentTest, TheHeadRecordCarriesTheSerialNumber) {
  const uint8_t* head = FifoGetHeadEerom();
  // The head record is checked through the error code, not through the pointer.
  ASSERT_EQ(FifoGetError(), FIFO_ERROR_NONE);
  EXPECT_EQ(FifoGetHeadSN(), Int32At(head, 0));
  EXPECT_GT(FifoGetHeadSN(), 0);
}

TEST_F(LensInstrumentTest, SettingsReachTheControllerInItsUnits) {
  ASSERT_EQ(FifoSetPower(2, 0), 1);
  // Power is inverted on the way to the controller: 0 is stored as code 0x3F and 63 as code 0,
  // i.e. code = 63 - power, and the getter turns it back.
  EXPECT_EQ(Probe().powerCodes[2], 0x3F);
  EXPECT_EQ(FifoGetPower(2), 0);
  ASSERT_EQ(FifoSetPower(1, 63), 1);
  EXPECT_EQ(Probe().powerCodes[1], 0);
  EXPECT_EQ(FifoGetPower(1), 63);

  ASSERT_EQ(FifoSetFrequency(2500), 1);
  EXPECT_EQ(Probe().frequencyHz, 2500);
  ASSERT_EQ(FifoSetDACValue(0xBEEF), 1);
  EXPECT_EQ(Probe().dacValue, 0xBEEFU);
  ASSERT_EQ(FifoSetAOVoltage(1.0F), 1);
  // The analog output is kept in units of 10 microvolts: 1.0 V becomes 100000.
  EXPECT_EQ(Probe().analogOutput10uV, 100000);
  ASSERT_EQ(FifoSetAOVoltage(-0.000014F), 1);
  // -0.000014 V is -1.4 units and ends as -1, not -2.
  EXPECT_EQ(Probe().analogOutput10uV, -1);
  // 1e30 V is far outside the range of the integer units, so it is refused as a parameter error.
  EXPECT_EQ(FifoSetAOVoltage(1e30F), 0);
  EXPECT_EQ(FifoGetError(), FIFO_ERROR_PARAMETERS);
  EXPECT_EQ(FifoResetDSPs(), 1);
}

TEST_F(LensInstrumentTest, InBitsNeedTheControllersFeatures) {
  struct Case {
    const char* name;
    int32_t flags;
    bool available;
    uint8_t error;
  };
  const Case cases[] = {{"nothing", 0, true, FIFO_ERROR_NONE},
                        {"rough distance estimate", FIFO_INBIT_ROUGH_DISTANCE, true, FIFO_ERROR_NONE},
                        {"pulses and notch", FIFO_INBIT_PULSES | FIFO_INBIT_NOTCH_FILTER, true,
                         FIFO_ERROR_NONE},
                        {"double peak on a controller without it", FIFO_INBIT_DOUBLE_PEAK, false,
                         FIFO_ERROR_OLD_MCU_VERSION},
                        {"second board never", FIFO_INBIT_SECOND_BOARD, false,
                         FIFO_ERROR_OLD_MCU_VERSION}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Availability is the call's nonzero result; each case also checks the error code it leaves.
    EXPECT_EQ(FifoGetInBitSetAvailability(c.flags) != 0, c.available);
    EXPECT_EQ(FifoGetError(), c.error);
  }
  ASSERT_EQ(FifoSetInBitSet(FIFO_INBIT_PULSES), 1);
  // The flag value reaches the controller's inBitSet unchanged.
  EXPECT_EQ(Probe().inBitSet, FIFO_INBIT_PULSES);
}

// The feature is asked of the controller, not refused outright: a
// controller whose firmware offers double-peak analysis has it, and asking
// for it with the second board's features still fails.
TEST_F(LensInstrumentTest, DoublePeakAnalysisIsThereWhenTheControllerOffersIt) {
  // Replaces the fixture's station with one whose controller offers double peak, so the library
  // must be initialised again.
  station::StationConfig config = inprocess::SteppedStation({0x378});
  config.doublePeak = true;
  Use(std::move(config));
  ASSERT_EQ(FifoInit(0x378), 1);
  // This controller reports version 270.
  EXPECT_EQ(FifoGetMCUVersion(), 270);
  struct Case {
    const char* name;
    int32_t flags;
    bool available;
    uint8_t error;
  };
  const Case cases[] = {{"double peak", FIFO_INBIT_DOUBLE_PEAK, true, FIFO_ERROR_NONE},
                        {"double peak and rough distance", FIFO_INBIT_DOUBLE_PEAK | FIFO_INBIT_ROUGH_DISTANCE, true,
                         FIFO_ERROR_NONE},
                        {"double peak and second board", FIFO_INBIT_DOUBLE_PEAK | FIFO_INBIT_SECOND_BOARD, false,
                         FIFO_ERROR_OLD_MCU_VERSION}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FifoGetInBitSetAvailability(c.flags) != 0, c.available);
    EXPECT_EQ(FifoGetError(), c.error);
  }
}

}  // namespace
}  // namespace fifo
