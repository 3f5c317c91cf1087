/*
 * Implements the framed link on top of the port. A command goes out as a header byte plus a sealed
 * body that carries a sequence number, the two command characters and the data. The port layer
 * calls LatchHeader when a header arrives and ResetLinkState on a reset. Receive consumes the
 * latched header, reads and checks any body, and answers damage with a repeat request or a link
 * reset. Sequence counters and toggle bits for both directions are shared by these paths, and Init
 * must run first so that incoming headers get latched.
 */
#include "fifo_link.h"

#include <algorithm>
#include <cstring>

namespace fifo {
namespace {

// A frame is resent at most three times in a row; SendCommand and SendControl set the count back
// to zero.
constexpr uint16_t kMaxRepeats = 3;

}  // namespace

bool TFifoLink::Init(int32_t base) {
  // The handlers are installed before TFifoPort::Init because the port's FIFO reset raises the
  // reset event, which must already clear the link counters.
  OnHeader = &TFifoLink::LatchHeader;
  OnHeaderContext = this;
  OnReset = &TFifoLink::ResetLinkState;
  OnResetContext = this;
  HeaderPending = false;
  LastRxKind = kReplyNothing;
  return TFifoPort::Init(base);
}

void TFifoLink::LatchHeader(void* context) {
  auto* link = static_cast<TFifoLink*>(context);
  // The header register is read when the event fires and handled later by Receive; if a second
  // header arrives before then, it overwrites the first.
  link->RxHeader = link->ReadCardRegister(kCardRxHeader);
  link->HeaderPending = true;
}

void TFifoLink::ResetLinkState(void* context) {
  auto* link = static_cast<TFifoLink*>(context);
  link->ClearCounters();
  link->RepeatCount = 0;
}

void TFifoLink::ClearCounters() {
  RxSequence = 0;
  RxToggle = 0;
  TxSequence = 0;
  TxToggle = 0;
}

void TFifoLink::SealFrame() {
  uint8_t* body = TxFrame.data() + 1;
  // Only frames with a body get a body seal; every frame's header gets its parity bit last, after
  // the toggle and type bits have been set.
  if (TxBodyLength > 0) SealBody(body, TxBodyLength - 4U);
  TxFrame[0] = WithParity(TxFrame[0]);
}

void TFifoLink::Transmit() {
  if (TxBodyLength > 0) {
    // The body is written before the header. The sequence number advances only for frames with a
    // body, while the toggle flips for every frame.
    WriteBlock(TxFrame.data() + 1, TxBodyLength);
    ++TxSequence;
  }
  WriteHeader(TxFrame[0]);
  TxToggle ^= 1U;
}

void TFifoLink::SendCommand(const char command[2], const uint8_t* data, size_t count) {
  // Data beyond kMaxFrameData is cut off without any error.
  count = std::min(count, kMaxFrameData);
  uint8_t* body = TxFrame.data() + 1;
  body[0] = TxSequence;
  body[1] = static_cast<uint8_t>(command[0]);
  body[2] = static_cast<uint8_t>(command[1]);
  if (count > 0) std::memcpy(body + 3, data, count);
  TxBodyLength = static_cast<uint16_t>(count + kBodyOverhead);
  // The header holds the body flag, the toggle in bit 5 and the frame type in bits 3 and 4.
  TxFrame[0] = static_cast<uint8_t>(kHeaderBody | TxToggle << 5U | kFrameCommand << 3U);
  SealFrame();
  Transmit();
  RepeatCount = 0;
}

void TFifoLink::SendControl(uint8_t type) {
  TxBodyLength = 0;
  // A control header has no body flag, and its type is masked to two bits.
  TxFrame[0] = static_cast<uint8_t>(unsigned{TxToggle} << 5U | (type & 3U) << 3U);
  SealFrame();
  Transmit();
  RepeatCount = 0;
}

void TFifoLink::RepeatLastFrame() {
  // After three repeats the frame is dropped without notice; only the caller's time-out notices.
  if (RepeatCount >= kMaxRepeats) return;
  // The repeat goes out under the current counters: the controller has
  // counted the damaged frame as received.
  TxFrame[0] = static_cast<uint8_t>((TxFrame[0] & ~kHeaderToggle) | TxToggle << 5U);
  // The header toggle and the body's sequence byte are rewritten, so the frame has to be sealed
  // again before it is sent.
  if (TxBodyLength > 0) TxFrame[1] = TxSequence;
  SealFrame();
  Transmit();
  ++RepeatCount;
}

ReplyKind TFifoLink::Receive(char code[3], uint8_t* buffer, size_t size, uint16_t& length) {
  ReplyKind kind = kReplyNothing;
  bool noToggle = false;
  // With nothing latched, the call returns at once and LastRxKind is reset.
  if (!HeaderPending) {
    LastRxKind = kReplyNothing;
    return kReplyNothing;
  }
  // The flag is cleared before handling so that a header latched during handling counts as a new
  // one.
  HeaderPending = false;
  const uint8_t header = RxHeader;

  const auto handleBody = [&](ReplyKind acceptedKind) {
    const BodyResult result = ReadReplyBody(header, code, buffer, size, length);
    switch (result) {
      case BodyResult::Accepted:
        kind = acceptedKind;
        break;
      case BodyResult::BadChecksum:
        // A damaged body asks for a repeat. ReadReplyBody has still advanced RxSequence, and the
        // toggle still flips below.
        SendControl(kFrameRepeat);
        break;
      case BodyResult::BadLength:
      case BodyResult::BadSequence:
      case BodyResult::BadToggle:
        // Disagreeing state triggers a full link reset: leftover bytes are flushed, the reset is
        // sent and the counters are zeroed. noToggle keeps RxToggle at its cleared value of 0.
        FlushReceive();
        SendControl(kFrameLinkReset);
        ClearCounters();
        noToggle = true;
        break;
    }
  };

  // A header that fails parity is not trusted, so no body is read and a repeat is requested.
  if (!HeaderParityOk(header)) {
    SendControl(kFrameRepeat);
  } else {
    switch (HeaderType(header)) {
      case kFrameCommand:
        handleBody(kReplyData);
        break;
      case kFrameAcknowledge:
        // An acknowledge carries no data.
        length = 0;
        kind = kReplyAcknowledge;
        break;
      case kFrameRepeat:
        // A repeat-type header with a body is the controller's error reply; without a body, it is
        // the controller asking for our last frame again.
        if (HeaderHasBody(header)) {
          handleBody(kReplyError);
        } else {
          RepeatLastFrame();
        }
        break;
      default:
        // An unexpected frame type clears the counters and resends the last frame under the
        // cleared counters.
        ClearCounters();
        noToggle = true;
        RepeatLastFrame();
        break;
    }
  }
  // The receive toggle flips once for each handled header unless the link state was just cleared.
  if (!noToggle) RxToggle ^= 1U;
  LastRxKind = kind;
  return kind;
}

TFifoLink::BodyResult TFifoLink::ReadReplyBody(uint8_t header, char code[3], uint8_t* buffer,
                                               size_t size, uint16_t& length) {
  std::array<uint8_t, kMaxBodyLength> body{};
  BodyResult result = BodyResult::Accepted;
  const uint16_t bodyLength = ReadLength();
  // With a bad length the body is not read; Receive then flushes whatever remains.
  if (bodyLength < kBodyOverhead || bodyLength > kMaxBodyLength) {
    result = BodyResult::BadLength;
  } else {
    ReadBlock(body.data(), bodyLength);
    // The checksum is checked before the code, sequence and toggle are trusted.
    if (!BodyChecksumOk(body.data(), bodyLength)) {
      result = BodyResult::BadChecksum;
    } else {
      // The reply code is filled in even when the sequence or toggle check then fails.
      code[0] = static_cast<char>(body[1]);
      code[1] = static_cast<char>(body[2]);
      code[2] = '\0';
      if (body[0] != RxSequence) {
        result = BodyResult::BadSequence;
      } else if (HeaderToggle(header) != RxToggle) {
        result = BodyResult::BadToggle;
      } else {
        const size_t dataLength = bodyLength - kBodyOverhead;
        length = static_cast<uint16_t>(dataLength);
        // Up to `size` bytes are copied, but `length` reports the full count; for example, 10 data
        // bytes with size 4 copy 4 and report 10.
        if (buffer != nullptr) std::memcpy(buffer, body.data() + 3, std::min(dataLength, size));
      }
    }
  }
  // RxSequence advances after every body-read attempt, whatever the result, and wraps from 255 to
  // 0.
  ++RxSequence;
  return result;
}

}  // namespace fifo
