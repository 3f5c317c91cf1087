// Register traffic of the port layer, checked access by access against a
// recording port.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "fifo_port.h"
#include "recording_port.h"

namespace fifo {
namespace {

using test::PortAccessRecord;
using test::RecordingPort;
using test::StatusShowing;

// The three registers sit at consecutive addresses from the base: data, then status, then control.
constexpr int32_t kBase = 0x378;
constexpr int32_t kData = kBase;
constexpr int32_t kStatus = kBase + 1;
constexpr int32_t kControl = kBase + 2;

// A port layer on a recording port, with the port "opened" by Init's first
// step only (the board check is left to the station tests).
struct PortFixture {
  // The opener hands the layer a fresh recording port and keeps a non-owning pointer to it in
  // port. With idleRead 0 no status read shows the attention bit, so Init goes no further than its
  // first step.
  PortFixture() {
    layer.SetPortOpener([this](int32_t) {
      auto opened = std::make_unique<RecordingPort>();
      opened->idleRead = 0x00;  // no attention: Init stops at the reset wait
      port = opened.get();
      return opened;
    });
    layer.Init(kBase);
    // The log is cleared so that each test sees only the traffic of the calls it makes.
    port->log.clear();
  }
  TFifoPort layer;
  RecordingPort* port = nullptr;
};

// The cases follow StatusShowing's mapping. Bit 7 clear sets nibble bit 3, and status bits 5, 4
// and 3 give nibble bits 2, 1 and 0. For example, 0x78 has bit 7 clear and bits 5..3 set, which
// gives 0xF; 0xF8 has bit 7 set, which gives 0x7.
TEST(NibbleMerge, TablesFollowTheStatusLines) {
  const TMergeNibbles tables;
  struct Case {
    uint8_t status;
    uint8_t nibble;
  };
  // Bit 7 is inverted by the port; bits 5, 4, 3 carry the rest; bit 6 and
  // bits 0..2 never matter.
  const Case cases[] = {{0x00, 0x8}, {0x80, 0x0}, {0x78, 0xF}, {0xF8, 0x7}, {0x40, 0x8},
                        {0x87, 0x0}, {0x08, 0x9}, {0x10, 0xA}, {0x20, 0xC}, {0xFF, 0x7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(static_cast<int>(c.status)));
    EXPECT_EQ(tables.HighNibble[c.status], c.nibble << 4);
    EXPECT_EQ(tables.LowNibble[c.status], c.nibble);
  }
  // This is a round trip over every byte. The low nibble is shown with the attention bit (0x40)
  // set, so Merge must ignore bit 6 and still rebuild the byte exactly.
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto high = StatusShowing(static_cast<uint8_t>(byte >> 4));
    const auto low = StatusShowing(static_cast<uint8_t>(byte & 0xF), true);
    ASSERT_EQ(tables.Merge(high, low), byte);
  }
}

// The first select puts the register number on the data port and then makes two control writes.
// The layer remembers the selection, so asking again for the same register costs no port traffic.
TEST(PortLayer, SelectingTheSelectedRegisterWritesNothing) {
  PortFixture f;
  f.layer.SelectRegister(kReceiveFifo);
  EXPECT_EQ(f.port->log, (std::vector<PortAccessRecord>{
                             {true, kData, 1}, {true, kControl, 0x04}, {true, kControl, 0x0C}}));
  f.port->log.clear();
  f.layer.SelectRegister(kReceiveFifo);
  EXPECT_TRUE(f.port->log.empty());
}

// Each nibble is one strobe pair on control followed by one status read. Only the high nibble's
// strobe starts with 0x0D, and status 0xA followed by 0x5 merges to 0xA5.
TEST(PortLayer, ReadByteTakesTwoNibblesHighFirst) {
  PortFixture f;
  f.port->reads = {StatusShowing(0xA), StatusShowing(0x5)};
  EXPECT_EQ(f.layer.ReadByte(), 0xA5);
  EXPECT_EQ(f.port->log, (std::vector<PortAccessRecord>{{true, kControl, 0x0D},
                                                        {true, kControl, 0x0C},
                                                        {false, kStatus, StatusShowing(0xA)},
                                                        {true, kControl, 0x08},
                                                        {true, kControl, 0x0C},
                                                        {false, kStatus, StatusShowing(0x5)}}));
}

// Each block starts with a two-byte count, low byte first, and then carries at most 510 data
// bytes. A block under 16 bytes is padded with 0xFE up to 16. For example, 5 bytes give 2 + 5 + 11
// = 18 data writes, and 600 gives 2 + 510.
TEST(PortLayer, WriteBlockPadsShortBlocksAndCutsLongOnes) {
  struct Case {
    const char* name;
    size_t count;
    size_t dataWritten;
    size_t padding;
  };
  const Case cases[] = {{"empty block sends nothing", 0, 0, 0},
                        {"5 bytes padded to 16", 5, 5, 11},
                        {"16 bytes need no padding", 16, 16, 0},
                        {"600 bytes announced, 510 sent", 600, 510, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortFixture f;
    f.layer.SelectRegister(kTransmitFifo);
    f.port->log.clear();
    std::vector<uint8_t> data(c.count);
    // Ascending values make any reordered or skipped byte visible in the comparison below.
    std::iota(data.begin(), data.end(), uint8_t{0});
    f.layer.WriteBlock(data.data(), data.size());
    const auto written = f.port->DataWrites(kData);
    // An empty block writes not even the count bytes.
    if (c.count == 0) {
      EXPECT_TRUE(written.empty());
      continue;
    }
    ASSERT_EQ(written.size(), 2 + c.dataWritten + c.padding);
    // The header carries the requested count, not the number sent: 600 goes out as 0x58 then 0x02,
    // even though only 510 bytes follow.
    EXPECT_EQ(written[0], c.count & 0xFF);
    EXPECT_EQ(written[1], c.count >> 8);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + static_cast<long>(c.dataWritten),
                           written.begin() + 2));
    EXPECT_TRUE(std::all_of(written.end() - static_cast<long>(c.padding), written.end(),
                            [](uint8_t b) { return b == 0xFE; }));
  }
}

// ReadByte issues control 0x0D exactly once per byte, so counting it counts bytes read. A request
// for 3 bytes still reads 16, while 40 reads 40.
TEST(PortLayer, ReadBlockAlwaysTakesAtLeastSixteenBytes) {
  for (const size_t count : {size_t{3}, size_t{16}, size_t{40}}) {
    SCOPED_TRACE(count);
    PortFixture f;
    f.layer.SelectRegister(kReceiveFifo);
    f.port->log.clear();
    std::vector<uint8_t> buffer(count);
    f.layer.ReadBlock(buffer.data(), count);
    const auto strobes = std::count(f.port->log.begin(), f.port->log.end(),
                                    PortAccessRecord{true, kControl, 0x0D});
    EXPECT_EQ(static_cast<size_t>(strobes), std::max<size_t>(count, 16));
  }
}

// The low byte 0xE2 goes out before the high byte 0x84. Each is followed by a control 0x09 pulse,
// where the other data writes get 0x00.
TEST(PortLayer, DividerWordGoesOutInNineteenPacedSteps) {
  PortFixture f;
  f.layer.WriteDivider(0x84E2);
  const std::vector<PortAccessRecord> expected{
      {true, kControl, 0x08}, {true, kData, 0x08}, {true, kControl, 0x00}, {true, kControl, 0x08},
      {true, kData, 0xE2},    {true, kControl, 0x09}, {true, kControl, 0x08},
      {true, kData, 0x00},    {true, kControl, 0x00}, {true, kControl, 0x08},
      {true, kData, 0x10},    {true, kControl, 0x00}, {true, kControl, 0x08},
      {true, kData, 0x84},    {true, kControl, 0x09}, {true, kControl, 0x08},
      {true, kData, 0x00},    {true, kControl, 0x00}, {true, kControl, 0x08}};
  EXPECT_EQ(f.port->log, expected);
  // The divider bypasses register selection, so the next selection of the
  // same register still writes nothing.
  const uint8_t selected = f.layer.SelectedRegister;
  f.port->log.clear();
  f.layer.SelectRegister(selected);
  EXPECT_TRUE(f.port->log.empty());
}

// The test handlers are plain functions, so they count through this struct, which is passed as
// their context pointer.
struct HandlerCounts {
  int headers = 0;
  int resets = 0;
};

// Poll first reads status for the attention bit 0x40, and reads the card status as two nibbles
// only when that bit is set. When the card status shows both a header and a reset (0x84), only
// OnHeader runs and Ready stays false. A reset alone (0x80) runs OnReset and sets Ready.
TEST(PortLayer, PollTakesAHeaderBeforeAResetReportedWithIt) {
  struct Case {
    const char* name;
    uint8_t attention;
    uint8_t cardStatus;
    int headers;
    int resets;
    bool ready;
  };
  const Case cases[] = {{"no attention, no card read", 0x00, 0x84, 0, 0, false},
                        {"header and reset: header only", 0x40, 0x84, 1, 0, false},
                        {"reset alone", 0x40, 0x80, 0, 1, true},
                        {"other bits are ignored", 0x40, 0x28, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortFixture f;
    HandlerCounts counts;
    f.layer.OnHeader = [](void* context) { ++static_cast<HandlerCounts*>(context)->headers; };
    f.layer.OnHeaderContext = &counts;
    f.layer.OnReset = [](void* context) { ++static_cast<HandlerCounts*>(context)->resets; };
    f.layer.OnResetContext = &counts;
    f.layer.Ready = false;
    // The script is in the order Poll reads: attention first, then the card status, high nibble
    // first. In the no-attention case, the two nibbles are left unread.
    f.port->reads = {c.attention, StatusShowing(c.cardStatus >> 4), StatusShowing(c.cardStatus & 0xF)};
    f.layer.Poll();
    EXPECT_EQ(counts.headers, c.headers);
    EXPECT_EQ(counts.resets, c.resets);
    EXPECT_EQ(f.layer.Ready, c.ready);
  }
}

// A null port from the opener makes Init fail with kPortDeviceUnavailable.
TEST(PortLayer, InitReportsWhyThePortFailed) {
  TFifoPort unopenable;
  unopenable.SetPortOpener([](int32_t) { return nullptr; });
  EXPECT_FALSE(unopenable.Init(kBase));
  EXPECT_EQ(unopenable.PortError, kPortDeviceUnavailable);

  // A port whose board never asks for attention: the reset wait gives up
  // after 1024 status reads.
  PortFixture silent;
  silent.layer.ResetFifo();
  const auto statusReads = std::count_if(silent.port->log.begin(), silent.port->log.end(),
                                         [](const PortAccessRecord& r) {
                                           return !r.write && r.address == kStatus;
                                         });
  // ResetFifo reads the card status (two status reads) and then polls status 1024 times. With
  // idleRead 0 attention never comes, so it stops with kPortNotReady.
  EXPECT_EQ(statusReads, 2 + 1024);  // one card-status read (two nibbles), then the wait
  EXPECT_EQ(silent.layer.PortError, kPortNotReady);
}

}  // namespace
}  // namespace fifo
