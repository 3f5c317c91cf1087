/*
 * Exercises the controller's text command set end to end over the host link. Each Transact sends
 * one command frame and returns the decoded reply, which is data, an acknowledgement or an ER
 * error. The large table runs in order on one controller, so later getters see the settings of
 * earlier setters. The other tests cover the byte order of pulse counts, lens records and EEPROM
 * words, block uploads of measurement and raw sources, and captures checked against the part's
 * true height.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "host_side.h"
#include "station/station.h"

namespace station {
namespace {

using hostside::HostLink;
using hostside::HostReply;
using hostside::kAck;
using hostside::kData;
using hostside::kError;

StationConfig SteppedConfig() {
  StationConfig config;
  config.clockMode = ClockMode::Stepped;
  return config;
}

class ControllerCommands : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host_.Init(), 0); }

  // Reaches the command handler's stored settings, so tests can check what the setters left
  // behind.
  ProbeState& State() { return station_.BoardAt(0x378)->ProbeController().Commands().State(); }

  // The host's upload: "UW", then "UB" until an acknowledgement.
  std::vector<uint8_t> Upload(std::size_t expectedWords) {
    // UW reports the upload size as decimal text counting 16-bit words, so callers pass the byte
    // count halved.
    const HostReply words = host_.Transact("UW");
    EXPECT_EQ(words.Text(), std::to_string(expectedWords));
    std::vector<uint8_t> bytes;
    // The 100-block cap turns an upload that never acknowledges into a test failure instead of a
    // hang.
    for (int block = 0; block < 100; ++block) {
      const HostReply reply = host_.Transact("UB");
      if (reply.kind == kAck) return bytes;
      EXPECT_EQ(reply.kind, kData);
      EXPECT_LE(reply.data.size(), kMaxUploadBlockBytes);
      bytes.insert(bytes.end(), reply.data.begin(), reply.data.end());
    }
    ADD_FAILURE() << "upload never ended";
    return bytes;
  }

  Station station_{SteppedConfig()};
  HostLink host_{station_, 0x378};
};

TEST_F(ControllerCommands, AnswersTheCommandTable) {
  // Rows run in order on one controller, so setters are seen by getters.
  struct Case {
    const char* code;
    const char* argument;
    int kind;
    const char* text;  // data: the whole reply; error: a part of the message
  };
  // Numeric arguments of PR, PW, DA and ME are hex: PW accepts 3f but refuses 40, and ME a is 10,
  // giving 800 while UF 8000 holds. UF takes 1 to 8000, AN takes a signed integer, and UL FRINGES
  // takes a record count of up to 7000, then two numbers and two letters. The last word of WA is a
  // check: 001A equals the sum 000C + 4 + 1 + 2 + 3 + 4, and 001B is refused.
  const Case cases[] = {
      {"FN", "", kAck, ""},
      {"VE", "", kData, "264"},
      {"VD", "", kData, "305"},
      {"RD", "", kAck, ""},
      {"IB", "0", kAck, ""},
      {"IB", "5", kAck, ""},
      {"IB", "8192", kError, "In-bit set not available: 8192"},
      {"IB", "x", kError, "Bad argument for IB: x"},
      {"LC", "", kData, "4"},
      {"LA", "", kData, "1"},
      {"LF", "3", kAck, ""},
      {"LA", "", kData, "3"},
      {"LF", "99", kError, "Bad argument for LF: 99"},
      {"LF", "0", kError, "Bad argument for LF: 0"},
      {"LA", "", kData, "3"},
      {"LR", "5", kError, "Bad argument for LR: 5"},
      {"PR", "2", kData, "17"},  // the first lens's default power 40 = 63 - 0x17
      {"PW", "2 3f", kAck, ""},
      {"PW", "1 0", kAck, ""},
      {"PW", "2 40", kError, "Bad argument for PW: 2 40"},
      {"PW", "2", kError, "Bad argument for PW: 2"},
      {"PR", "1", kData, "0"},
      {"PW", "2 a", kAck, ""},
      {"PR", "2", kData, "a"},
      {"UF", "1000", kAck, ""},
      {"UF", "8000", kAck, ""},
      {"UF", "8001", kError, "Bad argument for UF: 8001"},
      {"UF", "0", kError, "Bad argument for UF: 0"},
      {"MF", "", kData, "8000"},
      {"ME", "0", kData, "8000"},
      {"ME", "a", kData, "800"},
      {"ME", "zz", kError, "Bad argument for ME: zz"},
      {"DA", "1f", kAck, ""},
      {"AN", "100000", kAck, ""},
      {"AN", "-5", kAck, ""},
      {"AN", "1.5", kError, "Bad argument for AN: 1.5"},
      {"CA", "MAIN", kAck, ""},
      {"CA", "REF", kAck, ""},
      {"CA", "SIDE", kError, "Bad argument for CA: SIDE"},
      {"TT", "", kAck, ""},
      {"UL", "STATUS", kData, "0"},
      {"UL", "FRINGES 100 0 4 P T", kAck, ""},
      {"UL", "FRINGES 7000 25 1 T P", kAck, ""},
      {"UL", "FRINGES 7001 0 4 P T", kError, "A run of 7001 records does not fit the store of 7000"},
      {"UL", "FRINGES 100 0 4 P", kError, "Bad argument for UL"},
      {"UL", "FRINGES 100 0 0 P T", kError, "Pulse interval must be at least 1"},
      {"UL", "FRINGES 100 0 -5 T T", kError, "Interval must not be negative"},
      // A pulse stream on a stage at rest: set up, but no record yet.
      {"UL", "STREAM 250 P", kAck, ""},
      {"UL", "STREAM 250 X", kError, "Bad argument for UL: STREAM 250 X"},
      {"UL", "FRINGE2", kError, "Unknown upload source for UL: FRINGE2"},
      {"UW", "", kData, "0"},
      {"UB", "", kAck, ""},
      {"UA", "", kData, "0"},
      {"RP", "", kData, "00 00 00"},
      {"EF", "12345 H", kAck, ""},
      {"EF", "12345 X", kError, "Bad argument for EF: 12345 X"},
      {"RA", "0080 4", kError, "Bad argument for RA: 0080 4"},
      {"RA", "0000 5", kError, "Bad argument for RA: 0000 5"},
      {"WA", "000C 4 0001 0002 0003 0004 001A", kAck, ""},
      {"RA", "000C 4", kData, "000C 4 0001 0002 0003 0004"},
      {"WA", "000C 4 0001 0002 0003 0004 001B", kError, "Bad check word for WA: 001B, expected 001A"},
      {"WA", "000C 4 0001 0002 0003 0004", kError, "Bad argument for WA"},
      {"XY", "", kError, "Unknown command XY"},
      {"VE", "1", kError, "Bad argument for VE: 1"},
      {"LC", "", kData, "4"},
  };
  // A failed kind assertion ends the whole table, since later rows depend on the state left by
  // earlier ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " \"" + c.argument + "\"");
    const HostReply reply = host_.Transact(c.code, c.argument);
    ASSERT_EQ(reply.kind, c.kind) << reply.Text();
    if (c.kind == kData) {
      EXPECT_EQ(reply.code, c.code);
      EXPECT_EQ(reply.Text(), c.text);
    } else if (c.kind == kError) {
      EXPECT_EQ(reply.code, "ER");
      // Error replies are matched by substring, so each row lists only the distinctive part of the
      // message.
      EXPECT_NE(reply.Text().find(c.text), std::string::npos) << reply.Text();
    }
  }
  // The final values are the last accepted ones; the refused LF 99 and LF 0, UF 8001 and AN 1.5
  // left the earlier settings in place.
  EXPECT_EQ(station_.World().Head().activeLens, 3);
  EXPECT_EQ(State().frequencyHz, 8000);
  EXPECT_EQ(State().dacValue, 0x1FU);
  EXPECT_EQ(State().analogOutput10uV, -5);
  EXPECT_EQ(State().inBitSet, 5);
  // EF 12345 H stored the value in the first 32-bit word of the head EEPROM.
  EXPECT_EQ(GetU32(station_.World().Head().headEeprom, 0), 12345U);
}

TEST_F(ControllerCommands, CapabilityWordComesHighByteFirst) {
  const HostReply reply = host_.Transact("QF");
  ASSERT_EQ(reply.kind, kData);
  EXPECT_EQ(reply.data, (std::vector<uint8_t>{0x00, 0x07}));
}

// The counters are eight bits wide: X at 4882 = 0x1312 counts shows 12, Y
// at -204 = 0xFF34 shows 34, and a run of 171 = 0xAB records shows AB.
TEST_F(ControllerCommands, PulseCountsComeWithTheirHexDigitsExchanged) {
  station_.World().X().PlaceAtMm(4.882);
  station_.World().Y().PlaceAtMm(-0.204);
  // The clock then advances 171 shortest periods, enough for the 171-record run with zero
  // intervals to finish before RP reads the counters.
  ASSERT_EQ(host_.Transact("UF", "8000").kind, kAck);
  ASSERT_EQ(host_.Transact("UL", "FRINGES 171 0 0 T T").kind, kAck);
  station_.Clock().AdvanceUs(171 * kMinPeriodUs);
  EXPECT_EQ(host_.Transact("RP").Text(), "21 43 BA");
}

// The host's conversion to the controller's order: every 16-bit word
// byte-swapped, then the halves of the listed 32-bit values exchanged.
std::vector<uint8_t> ToControllerOrder(const LensRecord& record) {
  // Example: the float 1.0 stored as 00 00 80 3F becomes 00 00 3F 80 after the word swap, then 3F
  // 80 00 00 after the half swap. Bytes outside the three ranges get only the word swap.
  std::vector<uint8_t> out(record.begin(), record.end());
  for (std::size_t i = 0; i < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  // The ranges are half-open byte offsets, and each spans a multiple of 4 bytes (12, 20, 24), so i
  // + 3 stays inside.
  for (const auto& [begin, end] : {std::pair<std::size_t, std::size_t>{4, 16}, {72, 92}, {124, 148}}) {
    for (std::size_t i = begin; i < end; i += 4) {
      std::swap(out[i], out[i + 2]);
      std::swap(out[i + 1], out[i + 3]);
    }
  }
  return out;
}

std::vector<uint8_t> LensWriteArgument(int lens, const LensRecord& record, int xorDelta = 0) {
  std::vector<uint8_t> argument = hostside::TextBytes(std::to_string(lens) + " ");
  // The check byte is the XOR of every record byte taken before the order conversion; a nonzero
  // xorDelta spoils it for the refusal tests.
  uint8_t check = 0;
  for (const uint8_t b : record) check ^= b;
  argument.push_back(static_cast<uint8_t>(check ^ xorDelta));
  const std::vector<uint8_t> body = ToControllerOrder(record);
  argument.insert(argument.end(), body.begin(), body.end());
  // The layout is the decimal lens number, a blank, the check byte, then the converted record
  // body.
  return argument;
}

TEST_F(ControllerCommands, LensWriteConvertsBackFromTheControllerOrder) {
  const HostReply read = host_.Transact("LR", "2");
  ASSERT_EQ(read.kind, kData);
  ASSERT_EQ(read.data.size(), kLensRecordBytes);
  LensRecord record{};
  std::copy(read.data.begin(), read.data.end(), record.begin());
  // LR returns the record already in the host's order, equal to lens 2, which is stored at index
  // 1.
  EXPECT_EQ(record, station_.World().Head().lenses[1]);

  PutF32(record, kLensRangeLowMm, 1.0F);  // 00 00 80 3F, sent as 3F 80 00 00
  PutU16(record, kLensZTweakUser, static_cast<uint16_t>(-1234));
  // Offset 132 lies in the 124..148 range, so this value also has its halves exchanged on the way
  // out.
  PutU32(record, 132, 0x11223344);
  const std::vector<uint8_t> argument = LensWriteArgument(2, record);
  // Two text bytes, one check byte and a 256-byte record.
  ASSERT_EQ(argument.size(), 2U + 1 + 256);
  // Argument bytes from index 3 onward are the body, so body offsets 8..12 hold the converted 1.0.
  EXPECT_EQ(std::vector<uint8_t>(argument.begin() + 3 + 8, argument.begin() + 3 + 12),
            (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00}));
  ASSERT_EQ(host_.Transact("LW", argument).kind, kAck);

  const HostReply again = host_.Transact("LR", "2");
  // A read-back equal to the host-order record shows that LW undid both swaps.
  EXPECT_EQ(again.data, std::vector<uint8_t>(record.begin(), record.end()));
}

TEST_F(ControllerCommands, LensWriteRefusesABadCheckOrLength) {
  const LensRecord before = station_.World().Head().lenses[0];
  LensRecord changed = before;
  // Flipping one byte makes any accidental write visible when compared with before.
  changed[20] ^= 0xFF;
  struct Case {
    const char* name;
    std::vector<uint8_t> argument;
    const char* message;
  };
  std::vector<uint8_t> shortRecord = LensWriteArgument(1, changed);
  shortRecord.pop_back();
  // Every case except the out-of-range one targets lens 1, and each one must leave lens 1
  // unchanged.
  const Case cases[] = {
      {"wrong check byte", LensWriteArgument(1, changed, 0x01), "Bad lens record check for LW"},
      {"one byte short", shortRecord, "Bad lens record length for LW: 256 bytes"},
      {"lens out of range", LensWriteArgument(9, changed), "Bad lens number for LW: 9"},
      {"no blank after the number", hostside::TextBytes("1"), "Bad argument for LW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostReply reply = host_.Transact("LW", c.argument);
    ASSERT_EQ(reply.kind, kError);
    EXPECT_NE(reply.Text().find(c.message), std::string::npos) << reply.Text();
    EXPECT_EQ(station_.World().Head().lenses[0], before);
  }
}

TEST_F(ControllerCommands, UploadsSourcesInBlocksThenAcknowledges) {
  struct Case {
    const char* source;
    std::size_t bytes;
  };
  // Sizes are in bytes; each raw source gives 4224 bytes, and each truncated form gives two bytes
  // per sample.
  const Case cases[] = {{"HEAD_EEROM", 12}, {"FRINGE1", 16}, {"RAWA", 4224}, {"RAWB", 4224},
                        {"RAWA_TRUNC", 2 * kRawTruncatedSamples}, {"RAWB_TRUNC", 2 * kRawTruncatedSamples}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_EQ(host_.Transact("UL", c.source).kind, kAck);
    const std::vector<uint8_t> bytes = Upload(c.bytes / 2);
    ASSERT_EQ(bytes.size(), c.bytes);
    if (std::strcmp(c.source, "HEAD_EEROM") == 0) {
      EXPECT_EQ(GetU32(bytes, 0), static_cast<uint32_t>(kDemoHeadSerial));
    }
  }
}

TEST_F(ControllerCommands, CaptureMeasuresThePartUnderTheProbeWithTheActiveLens) {
  struct Case {
    const char* lens;
    double xMm;
    double yMm;
  };
  // On the plate, on the raised block and on the cap, through the 1 mm
  // and the 0.3 mm lens.
  const Case cases[] = {{"1", 2.0, 2.0}, {"1", 10.0, 15.0}, {"1", 27.0, 10.0}, {"2", 2.0, 2.0}, {"2", 36.0, 2.0}};
  World& world = station_.World();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("lens ") + c.lens + " at " + std::to_string(c.xMm) + ", " + std::to_string(c.yMm));
    world.X().PlaceAtMm(c.xMm);
    world.Y().PlaceAtMm(c.yMm);
    ASSERT_EQ(host_.Transact("LF", c.lens).kind, kAck);
    ASSERT_EQ(host_.Transact("CA", "MAIN").kind, kAck);
    ASSERT_EQ(host_.Transact("UL", "FRINGE1").kind, kAck);
    // FRINGE1 uploads a single measurement record of 8 words.
    const std::vector<uint8_t> record = Upload(8);
    ASSERT_EQ(record.size(), kMeasurementRecordBytes);
    const LensRange range = world.Head().ActiveRange();
    // The expected distance is the high end of the active range minus the true height. The capture
    // may miss it by three expected sigmas plus a tiny margin.
    const double truth = range.highMm - *world.TrueHeightAt(c.xMm, c.yMm);
    EXPECT_NEAR(GetF32(record, kRecordDistanceMm), truth, 3.0 * world.ExpectedSigma(c.xMm, c.yMm) + 1e-6);
    EXPECT_EQ(record[kRecordBitSet], 0);
    EXPECT_GT(GetU16(record, kRecordSnr), 0);
    // Pulse counts run 1000 per millimetre, rounded, so 27.0 mm reads 27000.
    EXPECT_EQ(GetU16(record, kRecordPulseX), static_cast<uint16_t>(std::lround(c.xMm * 1000.0)));
    EXPECT_EQ(GetU16(record, kRecordPulseY), static_cast<uint16_t>(std::lround(c.yMm * 1000.0)));
  }
}

TEST_F(ControllerCommands, RawSignalHasOnePeakAboveTheBaseLine) {
  for (const char* source : {"RAWA", "RAWB"}) {
    SCOPED_TRACE(source);
    ASSERT_EQ(host_.Transact("UL", source).kind, kAck);
    const std::vector<uint8_t> bytes = Upload(kRawSamples);
    std::vector<uint16_t> samples;
    // Samples are read pairwise as 16-bit values, and i + 1 < size skips any trailing odd byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) samples.push_back(GetU16(bytes, i));
    const auto peak = std::max_element(samples.begin(), samples.end());
    const auto floor = std::min_element(samples.begin(), samples.end());
    EXPECT_GT(*peak, 3 * *floor);
    // Counting the samples above the level midway between floor and peak bounds the peak's width
    // to under 60 samples.
    const auto above = std::count_if(samples.begin(), samples.end(), [&](uint16_t s) { return s > (*peak + *floor) / 2; });
    EXPECT_LT(above, 60) << "one narrow peak";
  }
}

TEST_F(ControllerCommands, InstrumentEepromReadsInTheEepromsOwnOrder) {
  // The serial number 10234 = 0x000027FA goes high half first.
  EXPECT_EQ(host_.Transact("RA", "0000 4").Text(), "0000 4 0000 27FA 00F4 2400");
  EXPECT_EQ(host_.Transact("RA", "004C 4").Text(), "004C 4 0000 0000 F05A 0108");
}

}  // namespace
}  // namespace station
