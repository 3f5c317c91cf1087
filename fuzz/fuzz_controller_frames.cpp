// Feeds arbitrary bytes to the emulated probe controller as host frames,
// through the port registers where a host writes them, and reads back
// whatever the controller answers. Neither side may crash, hang or read
// outside its buffers, whatever arrives.
//
// Input: a sequence of operations, each chosen by one byte:
//   0  raw frame:      header, length (2 bytes), count, that many body bytes
//   1  sealed command: two code characters, count (2 bytes), argument bytes;
//                      sent with a valid checksum on a freshly reset link so
//                      that it reaches the command table
//   2  register poke:  register offset, value
//   3  drain:          poll, read headers and the receive FIFO
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "station/port_space.h"

namespace {

constexpr int32_t kBase = 0x378;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return position_ >= size_; }
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8U);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

class HostPort {
 public:
  explicit HostPort(StationPort* port) : port_(port) {}

  void Out(int32_t offset, uint8_t value) { StationPortOut(port_, kBase + offset, value); }
  uint8_t In(int32_t offset) { return StationPortIn(port_, kBase + offset); }

  void Select(uint8_t reg) {
    Out(0, reg);
    Out(2, 0x04);
    Out(2, 0x0C);
  }
  void WriteByte(uint8_t value) {
    Out(0, value);
    for (const uint8_t control : {uint8_t{0x0D}, uint8_t{0x0C}, uint8_t{0x0E}, uint8_t{0x0C}}) Out(2, control);
  }
  uint8_t ReadByte() {
    Out(2, 0x0D);
    Out(2, 0x0C);
    const uint8_t high = In(1);
    Out(2, 0x08);
    Out(2, 0x0C);
    const uint8_t low = In(1);
    return static_cast<uint8_t>((Nibble(high) << 4U) | Nibble(low));
  }
  void WriteCard(uint8_t reg, uint8_t value) {
    Select(6);
    WriteByte(reg);
    WriteByte(value);
  }
  uint8_t ReadCard(uint8_t reg) {
    Select(6);
    WriteByte(reg);
    Select(5);
    return ReadByte();
  }
  // Empties the board and starts the link over, as the host's start-up does.
  void Reset() {
    WriteCard(1, 0x80);
    WriteCard(2, 4);
  }
  void WriteFrame(uint8_t header, uint16_t length, const std::vector<uint8_t>& body) {
    Select(2);
    WriteByte(static_cast<uint8_t>(length & 0xFFU));
    WriteByte(static_cast<uint8_t>(length >> 8U));
    for (const uint8_t b : body) WriteByte(b);
    WriteCard(4, header);
  }
  void Drain() {
    for (int round = 0; round < 64 && (In(1) & 0x40) != 0; ++round) {
      const uint8_t status = ReadCard(0);
      if ((status & 0x04) != 0) ReadCard(6);
      if ((status & 0x80) != 0) WriteCard(2, 4);
    }
    Select(1);
    for (int i = 0; i < 600 && (ReadCard(0) & 0x20) == 0; ++i) {
      Select(1);
      ReadByte();
    }
  }

 private:
  static uint8_t Nibble(uint8_t status) {
    return static_cast<uint8_t>(((status & 0x80U) == 0 ? 8U : 0U) | ((status >> 3U) & 7U));
  }

  StationPort* port_;
};

uint8_t OddParity(uint8_t header) {
  return (std::popcount(header) & 1) != 0 ? header : static_cast<uint8_t>(header | 0x80U);
}

void SendSealedCommand(HostPort& host, Input& input) {
  std::vector<uint8_t> body{0, input.Byte(), input.Byte()};
  const size_t count = std::min<size_t>(input.Word(), 503);
  for (size_t i = 0; i < count; ++i) body.push_back(input.Byte());
  const uLong sum = adler32(adler32(0L, Z_NULL, 0), body.data(), static_cast<uInt>(body.size()));
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(sum >> (8 * i)));
  const auto length = static_cast<uint16_t>(body.size());
  body.resize(std::max<size_t>(body.size(), 16), 0xFE);
  host.Reset();
  host.WriteFrame(OddParity(0x40), length, body);
}

void SendRawFrame(HostPort& host, Input& input) {
  const uint8_t header = input.Byte();
  const uint16_t length = input.Word();
  std::vector<uint8_t> body(input.Byte());
  for (uint8_t& b : body) b = input.Byte();
  host.WriteFrame(header, length, body);
}

}  // namespace

// The station's probe memory stays in memory: the lens and EEPROM writes
// the fuzzer makes must not reach the user's state file.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char path[] = "/tmp/fuzz-station-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const char config[] = "[Station]\r\nStateFile=none\r\n";
  const bool written = write(fd, config, sizeof config - 1) == static_cast<ssize_t>(sizeof config - 1);
  close(fd);
  if (written) setenv("STATION_CONFIG", path, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StationPort* port = StationPortOpen(kBase);
  if (port == nullptr) return 0;
  HostPort host(port);
  host.Reset();
  Input input(data, size);
  for (int operations = 0; operations < 64 && !input.Empty(); ++operations) {
    switch (input.Byte() & 3U) {
      case 0:
        SendRawFrame(host, input);
        break;
      case 1:
        SendSealedCommand(host, input);
        break;
      case 2: {
        const uint8_t offset = input.Byte();
        host.Out(offset % 3, input.Byte());
        break;
      }
      default:
        host.Drain();
        break;
    }
  }
  host.Drain();
  StationClockSleepUs(1000);
  host.Drain();
  StationPortClose(port);
  return 0;
}
