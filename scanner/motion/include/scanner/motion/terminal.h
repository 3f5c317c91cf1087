// The serial line the serial-controller tables share: a thin object over a
// termios device. "COM1".."COM4" name devices through a SerialPortMap.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scanner/motion/motion_clock.h"

namespace scanner {

// Which device each COM number opens; defaults /dev/ttyS0../dev/ttyS3.
struct SerialPortMap {
  std::array<std::string, 4> devices{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  // Empty for a number outside 1..4.
  std::string DeviceFor(std::uint16_t port) const;
};

// Blocking waits are measured on the clock: read time-outs of 40 ms between
// two bytes and 600 ms in all. A write also lets the clock run for the
// characters' time on the line, so a polling driver sees its own traffic
// take time even on a stepped clock.
class TTerminal {
 public:
  static constexpr std::size_t kBufferBytes = 50;
  static constexpr std::int32_t kByteGapMs = 40;
  static constexpr std::int32_t kTotalReadMs = 600;

  // Opens the device for reading and writing, exclusively, raw; parity 0
  // none, 1 odd, 2 even; stopBits 0 one, 2 two. A failure leaves OK() false.
  TTerminal(MotionClock& clock, const std::string& device, std::uint16_t baud,
            std::uint8_t dataBits, std::uint8_t parity, std::uint8_t stopBits);
  TTerminal(MotionClock& clock, const SerialPortMap& map, std::uint16_t port, std::uint16_t baud,
            std::uint8_t dataBits, std::uint8_t parity, std::uint8_t stopBits);
  // Discards pending input and output and closes.
  ~TTerminal();
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;

  bool OK() const { return Handle >= 0; }
  // Writes all of text; false when the line refused it.
  bool Write(std::string_view text);
  // Zero-fills Buffer, then reads up to 50 bytes into it; returns when 50
  // arrived, 40 ms passed after a byte, or 600 ms passed in all. True when
  // at least one byte came.
  bool Read();
  std::int32_t BytesWaitingToBeRead() const;
  // Waits up to timeoutMs on the clock for a byte to arrive; true when one is waiting.
  bool WaitForInput(std::int32_t timeoutMs);
  // Buffer as text: up to its first zero byte, at most 50 characters.
  std::string_view Text() const;
  void ClearBuffer() { Buffer.fill('\0'); }
  // Drops every byte received and not yet read.
  void DiscardInput();

  int Handle = -1;
  std::array<char, kBufferBytes> Buffer{};

 private:
  bool WaitReadable(std::int32_t ms);

  MotionClock& clock_;
  std::int64_t byteUs_ = 1042;  // one character of 10 bits at 9600 baud
};

}  // namespace scanner
