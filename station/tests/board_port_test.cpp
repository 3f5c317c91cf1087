/*
 * Drives one simulated board through the host-side parallel-port helpers with a stepped clock. The
 * tests check the nibble-wise status read-out, the receive, transmit and header FIFOs, the card
 * registers and card status, resets, block writes with overflow, and the divider word. The fixture
 * shares one station at base port 0x378, and tests that need fresh state for each case build their
 * own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host_side.h"
#include "station/station.h"

namespace station {
namespace {

using hostside::HostPort;

StationConfig SteppedConfig() {
  StationConfig config;
  config.clockMode = ClockMode::Stepped;
  return config;
}

class BoardPort : public ::testing::Test {
 protected:
  Station station_{SteppedConfig()};
  Board& board_ = *station_.BoardAt(0x378);
  HostPort host_{station_, 0x378};
};

TEST_F(BoardPort, ShowsAByteAsHighThenLowNibbleOnTheStatusLines) {
  // Status bit 7 carries the inverted nibble bit 3; bits 5, 4, 3 the others.
  struct Case {
    uint8_t byte;
    uint8_t statusHigh;
    uint8_t statusLow;
  };
  // Example 0xA5: the high nibble 1010 has bit 3 set, so status bit 7 is 0, and its bits 2..0
  // (010) give 0x10. The low nibble 0101 has bit 3 clear, giving 0x80, and 101 gives 0x20 + 0x08,
  // so 0xA8.
  const Case cases[] = {
      {0x00, 0x80, 0x80}, {0xFF, 0x38, 0x38}, {0xA5, 0x10, 0xA8}, {0x5A, 0xA8, 0x10}, {0x81, 0x00, 0x88},
  };
  host_.SelectRegister(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    board_.ReceiveFifo().Push(c.byte);
    // Pulsing control bit 0 moves the next receive byte onto the status lines, high nibble first.
    station_.Out(0x378 + 2, 0x0D);  // read strobe
    station_.Out(0x378 + 2, 0x0C);
    EXPECT_EQ(station_.In(0x378 + 1), c.statusHigh);
    station_.Out(0x378 + 2, 0x08);  // low nibble
    EXPECT_EQ(station_.In(0x378 + 1), c.statusLow);
    station_.Out(0x378 + 2, 0x0C);
    EXPECT_EQ(station_.In(0x378 + 1), c.statusLow) << "the low nibble stays until the next strobe";
  }
}

TEST_F(BoardPort, ReadsTheReceiveFifoInOrderAndAnEmptyOneAsAllOnes) {
  const std::vector<uint8_t> bytes{0x00, 0x7F, 0x80, 0xFE, 0x3C};
  for (const uint8_t b : bytes) board_.ReceiveFifo().Push(b);
  host_.SelectRegister(1);
  for (const uint8_t b : bytes) EXPECT_EQ(host_.ReadByte(), b);
  // Once the FIFO is empty, a read returns 0xFF instead of failing.
  EXPECT_EQ(host_.ReadByte(), 0xFF);
  EXPECT_TRUE(board_.ReceiveFifo().Empty());
}

TEST_F(BoardPort, StrobesOnWriteRegistersLeaveTheReceiveFifoAlone) {
  // Every host byte write begins with a read strobe; it must not eat replies.
  board_.ReceiveFifo().Push(0x42);
  host_.SelectRegister(2);
  host_.WriteByte(0x11);
  host_.WriteCardRegister(3, 0x22);
  EXPECT_EQ(board_.ReceiveFifo().Size(), 1U);
  // The read strobe that begins each write must leave the one waiting reply byte alone. Only the
  // WriteByte lands in the transmit FIFO; the card register write does not.
  ASSERT_EQ(board_.TransmitFifo().Size(), 1U);
  EXPECT_EQ(board_.TransmitFifo().Pop(), 0x11);
}

TEST_F(BoardPort, CardRegistersThreeAndFiveReadBackEveryTestValue) {
  for (const uint8_t reg : {uint8_t{3}, uint8_t{5}}) {
    for (const int value : {0xAA, 0x00, 0x10, 0x1F, 0xFF}) {
      SCOPED_TRACE(::testing::PrintToString(std::make_pair(reg, value)));
      host_.WriteCardRegister(reg, static_cast<uint8_t>(value));
      EXPECT_EQ(host_.ReadCardRegister(reg), value);
    }
  }
  EXPECT_EQ(host_.Init(), 0);
}

TEST_F(BoardPort, CardStatusFollowsTheFifosHeadersAndResets) {
  struct Case {
    const char* name;
    void (*arrange)(Board&, HostPort&);
    uint8_t cardStatus;
    bool attention;
  };
  // A fresh board reads 0x28. Bit 0x20 clears as soon as any received byte waits, and bit 0x08
  // clears at 16 bytes. A header adds 0x04 and a completed reset adds 0x80; both raise attention
  // (status 0x40) until writing 4 to register 2 acknowledges the reset.
  const Case cases[] = {
      {"fresh board", [](Board&, HostPort&) {}, 0x28, false},
      {"a partial record", [](Board& b, HostPort&) { for (int i = 0; i < 15; ++i) b.ReceiveFifo().Push(0); }, 0x08, false},
      {"a whole record", [](Board& b, HostPort&) { for (int i = 0; i < 16; ++i) b.ReceiveFifo().Push(0); }, 0x00, false},
      {"a header waits", [](Board& b, HostPort&) { b.Headers().Push(0x08); }, 0x2C, true},
      {"reset completed", [](Board&, HostPort& h) { h.WriteCardRegister(1, 0x80); }, 0xA8, true},
      {"reset acknowledged",
       [](Board&, HostPort& h) {
         h.WriteCardRegister(1, 0x80);
         h.WriteCardRegister(2, 4);
       },
       0x28, false},
      {"reset empties everything",
       [](Board& b, HostPort& h) {
         for (int i = 0; i < 40; ++i) b.ReceiveFifo().Push(1);
         b.Headers().Push(0x08);
         h.WriteCardRegister(1, 0x80);
         h.WriteCardRegister(2, 4);
       },
       0x28, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own station, so FIFO contents and reset state do not carry over to the
    // next case.
    Station station(SteppedConfig());
    HostPort host(station, 0x378);
    Board& board = *station.BoardAt(0x378);
    c.arrange(board, host);
    EXPECT_EQ((host.Status() & 0x40) != 0, c.attention);
    EXPECT_EQ(host.ReadCardRegister(0), c.cardStatus);
  }
}

TEST_F(BoardPort, ResetDropsHalfWrittenCommands) {
  board_.TransmitFifo().Push(7);
  host_.ResetFifo();
  EXPECT_TRUE(board_.TransmitFifo().Empty());
  EXPECT_EQ(board_.Counters().resets, 2) << "the host resets twice";
}

TEST_F(BoardPort, HeadersComeOutOldestFirstThenZero) {
  board_.Headers().Push(0x40);
  board_.Headers().Push(0x61);
  EXPECT_EQ(host_.ReadCardRegister(6), 0x40);
  EXPECT_EQ(host_.ReadCardRegister(6), 0x61);
  EXPECT_EQ(host_.ReadCardRegister(6), 0x00);
}

TEST_F(BoardPort, BlockWritesLandInTheTransmitFifoAndOverflowIsCounted) {
  const std::vector<uint8_t> body{1, 2, 3, 4, 5};
  host_.WriteBlock(body);
  std::vector<uint8_t> seen;
  while (auto b = board_.TransmitFifo().Pop()) seen.push_back(*b);
  // The block arrives as a two-byte count 5, 0, then the five bytes, padded with 0xFE to 16 body
  // bytes.
  std::vector<uint8_t> expected{5, 0, 1, 2, 3, 4, 5};
  expected.resize(2 + 16, 0xFE);
  EXPECT_EQ(seen, expected);

  host_.SelectRegister(2);
  // The three bytes past capacity are dropped and counted, and the FIFO keeps exactly its
  // capacity.
  for (std::size_t i = 0; i < Board::kTransmitFifoBytes + 3; ++i) host_.WriteByte(0x55);
  EXPECT_EQ(board_.TransmitFifo().Size(), Board::kTransmitFifoBytes);
  EXPECT_EQ(board_.Counters().transmitOverflows, 3);
}

TEST_F(BoardPort, DividerSequenceSetsTheWordWithoutTouchingTheSelection) {
  for (const int value : {0x0000, 0x84E2, 0xFFFF, 0x1234, 0x00FF, 0x8001}) {
    const auto word = static_cast<uint16_t>(value);
    SCOPED_TRACE(word);
    // The pushed byte lets the ReadByte below prove that register 1 is still selected.
    board_.ReceiveFifo().Push(0xC3);
    host_.SelectRegister(1);
    host_.WriteDivider(word);
    EXPECT_EQ(board_.DividerWord(), word);
    // The host does not select again after the divider: the board must
    // still have register 1 selected.
    EXPECT_EQ(host_.ReadByte(), 0xC3);
  }
}

}  // namespace
}  // namespace station
