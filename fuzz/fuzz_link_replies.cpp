// Everything the controller sends reaches the library as bytes on the
// board: headers, lengths, bodies.  This target lets arbitrary bytes play
// the controller's part in a query, an upload and a transaction, and checks
// that the library refuses what is wrong without reading or writing out of
// bounds, and that what it accepts is consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fifo_load.h"
#include "station_port.h"

namespace {

constexpr int32_t kBase = 0x378;

void Require(bool condition) {
  if (!condition) std::abort();
}

// Splits the input into frames shown on the board as if the controller had
// sent them: a header byte, two length bytes, then as many body bytes as
// the next input byte says.
void ShowFrames(station::Board& board, const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + 4 <= size) {
    const uint8_t header = data[at];
    const uint8_t lengthLow = data[at + 1];
    const uint8_t lengthHigh = data[at + 2];
    const size_t count = data[at + 3];
    at += 4;
    const size_t available = size - at < count ? size - at : count;
    if ((header & 0x40) != 0) {
      board.ReceiveFifo().Push(lengthLow);
      board.ReceiveFifo().Push(lengthHigh);
      for (size_t i = 0; i < available; ++i) board.ReceiveFifo().Push(data[at + i]);
    }
    at += available;
    board.Headers().Push(header);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  station::Station station(fifo::inprocess::SteppedStation());
  fifo::TFifoLoad load;
  load.SetPortOpener(fifo::inprocess::OpenerFor(station));
  Require(load.Init(kBase));
  station::Board& board = *station.BoardAt(kBase);
  board.Faults().muteAfterCommands = 0;  // only the input answers
  load.TimeOut = 5;

  ShowFrames(board, data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      const char* text = load.Query("VE");
      const size_t length = std::strlen(text);
      Require(length < fifo::kTextBufferSize - 1);
      Require(length == 0 || load.ErrorCode == fifo::kErrorNone);
      break;
    }
    case 1: {
      std::vector<uint8_t> buffer(1 + data[0] / 3);
      uint16_t words = 0;
      const bool ok = load.Upload("RAWA", buffer.data(), buffer.size(), &words);
      Require(!ok || words <= buffer.size() / 2);
      break;
    }
    default: {
      uint8_t buffer[7];
      char code[3] = {};
      uint16_t length = 0;
      const fifo::ReplyKind kind =
          load.Transact("LR", nullptr, 0, code, buffer, sizeof buffer, &length);
      Require(kind <= fifo::kReplyAcknowledge);
      Require(length <= sizeof buffer);
      Require(kind != fifo::kReplyNothing || load.ErrorCode == fifo::kErrorTimeOut);
      break;
    }
  }
  Require(load.LastRxKind <= fifo::kReplyAcknowledge);
  Require(std::strlen(load.ErrorString()) < fifo::kErrorTextSize);
  return 0;
}
