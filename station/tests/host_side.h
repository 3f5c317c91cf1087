// The host's side of the board and the link, written from the host's rules
// and independently of the station's own frame code, so that the tests
// check the station against what a host really does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "station/station.h"

namespace station::hostside {

// Header with odd parity; type 0..3, toggle 0 or 1.
uint8_t HostHeader(int type, bool hasBody, int toggle);
// sequence, code, data, Adler-32 (zlib, LSB first).
std::vector<uint8_t> HostBody(uint8_t sequence, std::string_view code, std::span<const uint8_t> data);
std::vector<uint8_t> TextBytes(std::string_view text);

// The host's byte protocol on one port.
class HostPort {
 public:
  HostPort(Station& station, int32_t base) : station_(station), base_(base) {}
  virtual ~HostPort() = default;

  void SelectRegister(uint8_t reg);
  uint8_t ReadByte();
  void WriteByte(uint8_t value);
  uint8_t ReadCardRegister(uint8_t reg);
  void WriteCardRegister(uint8_t reg, uint8_t value);
  // Reset of the board's FIFOs; waits (up to 1024 status reads) for attention.
  void ResetFifo();
  // Handles one pending board event: a header is latched into pendingHeader,
  // a completed reset is acknowledged and sets ready.
  void Poll();
  // Length (low, high), min(n, 510) bytes, 0xFE up to 16.
  void WriteBlock(std::span<const uint8_t> bytes, std::optional<uint16_t> lengthOverride = std::nullopt);
  uint16_t ReadLength();
  // Reads n bytes and, below 16, discards the rest of 16.
  std::vector<uint8_t> ReadBlock(std::size_t n);
  // Reads and drops 512 bytes of the receive FIFO.
  void FlushReceive();
  void WriteDivider(uint16_t word);
  // The host's start-up: selection, test register, reset, register test.
  // 0 on success, else the port error (2 never ready, 3 register test).
  int Init();

  uint8_t Status() { return station_.In(base_ + 1); }

  std::optional<uint8_t> pendingHeader;
  bool ready = false;

 protected:
  // Called by Poll when the board reports a completed reset.
  virtual void OnBoardReset() {}

  Station& station_;
  int32_t base_;
  uint8_t selected_ = 7;
};

// Reply kinds as the host counts them.
enum HostKind { kNothing = 0, kData = 1, kError = 2, kAck = 3 };

struct HostReply {
  int kind = kNothing;
  std::string code;
  std::vector<uint8_t> data;
  std::string Text() const { return std::string(data.begin(), data.end()); }
};

// A raw frame as it left the controller.
struct SeenFrame {
  uint8_t header = 0;
  std::vector<uint8_t> body;  // empty without body
  int Type() const { return (header >> 3) & 3; }
  int Toggle() const { return (header >> 5) & 1; }
};

// The host's link rules on top of the byte protocol.
class HostLink : public HostPort {
 public:
  using HostPort::HostPort;

  // Sends a command and waits up to timeoutUs of station time for its reply.
  HostReply Transact(std::string_view code, std::span<const uint8_t> data, int64_t timeoutUs = 1000000);
  HostReply Transact(std::string_view code, std::string_view text = "", int64_t timeoutUs = 1000000);

  // Frame level, for tests that break the rules on purpose.
  void SendFrame(uint8_t header, std::span<const uint8_t> body);
  // Waits for the next header and reads its body raw (when the header says
  // one follows and its length is sane), without any link rule.
  std::optional<SeenFrame> NextFrame(int64_t timeoutUs = 100000);

  uint8_t rxSequence = 0;
  uint8_t rxToggle = 0;
  uint8_t txSequence = 0;
  uint8_t txToggle = 0;
  int repeatCount = 0;

 private:
  enum class BodyResult { Accepted, BadLength, BadChecksum, BadSequence, BadToggle };

  int Receive(HostReply& reply);
  BodyResult ReadReplyBody(uint8_t header, HostReply& reply);
  void Transmit();
  void SendControl(int type);
  void RepeatLast();
  void ClearCounters();
  void OnBoardReset() override;

  uint8_t lastHeader_ = 0;
  int lastType_ = 0;
  std::vector<uint8_t> lastBody_;  // sealed body of the last frame, empty for control
};

}  // namespace station::hostside
