#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fifo_port.h"
#include "link_frame.h"

namespace fifo {

// Reply kinds of one receive attempt and of a transaction.
enum ReplyKind : uint8_t {
  kReplyNothing = FIFO_REPLY_NOTHING,
  kReplyData = FIFO_REPLY_DATA,
  kReplyError = FIFO_REPLY_ERROR,
  kReplyAcknowledge = FIFO_REPLY_ACKNOWLEDGE,
};

// The framed link over the board's FIFOs: sequence numbers and toggle bits
// in both directions, repeat requests for damaged frames and link resets
// when the two ends disagree.  Frame-level faults are mended here and never
// reach the caller; a reply that never comes is the caller's time-out.
class TFifoLink : public TFifoPort {
 public:
  TFifoLink() = default;

  // Installs the header latch and the link-state reset in the port layer,
  // then initialises the port (whose FIFO reset ends in a reset event that
  // clears the counters).
  bool Init(int32_t base) override;

  // Sends a command frame; `count` is at most kMaxFrameData.
  void SendCommand(const char command[2], const uint8_t* data, size_t count);
  // Sends a frame without body: kFrameRepeat or kFrameLinkReset.
  void SendControl(uint8_t type);

  // Handles a received header if one is pending; never waits.  `code` gets
  // the reply's two code characters and a terminating zero; up to `size`
  // data bytes go to `buffer`, their full count to `length`.
  ReplyKind Receive(char code[3], uint8_t* buffer, size_t size, uint16_t& length);

  uint16_t RepeatCount = 0;
  std::array<uint8_t, 512> TxFrame{};
  uint16_t TxBodyLength = 0;
  uint8_t RxSequence = 0;
  uint8_t RxToggle = 0;
  uint8_t TxSequence = 0;
  uint8_t TxToggle = 0;
  bool HeaderPending = false;
  uint8_t RxHeader = 0;
  uint8_t LastRxKind = kReplyNothing;

 private:
  enum class BodyResult { Accepted, BadLength, BadChecksum, BadSequence, BadToggle };

  static void LatchHeader(void* context);
  static void ResetLinkState(void* context);

  void ClearCounters();
  void SealFrame();
  void Transmit();
  void RepeatLastFrame();
  BodyResult ReadReplyBody(uint8_t header, char code[3], uint8_t* buffer, size_t size,
                           uint16_t& length);
};

}  // namespace fifo
