// A port that records every access and answers reads from a script: for
// checking the exact register traffic of the port layer.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "port_access.h"

namespace fifo::test {

struct PortAccessRecord {
  bool write;
  int32_t address;
  uint8_t value;
  bool operator==(const PortAccessRecord&) const = default;
};

class ManualClock final : public Clock {
 public:
  int64_t NowUs() override { return now; }
  void SleepUs(int64_t microseconds) override { now += microseconds; }
  int64_t now = 0;
};

class RecordingPort final : public PortAccess {
 public:
  uint8_t In(int32_t address) override {
    uint8_t value = idleRead;
    if (!reads.empty()) {
      value = reads.front();
      reads.pop_front();
    }
    log.push_back({false, address, value});
    return value;
  }
  void Out(int32_t address, uint8_t value) override { log.push_back({true, address, value}); }
  Clock& GetClock() override { return clock; }

  // The bytes written to the data register, in order.
  std::vector<uint8_t> DataWrites(int32_t dataPort) const {
    std::vector<uint8_t> bytes;
    for (const auto& record : log) {
      if (record.write && record.address == dataPort) bytes.push_back(record.value);
    }
    return bytes;
  }

  std::deque<uint8_t> reads;
  uint8_t idleRead = 0x00;
  std::vector<PortAccessRecord> log;
  ManualClock clock;
};

// The status-port value that shows `nibble` on the board's four data lines.
inline uint8_t StatusShowing(uint8_t nibble, bool attention = false) {
  return static_cast<uint8_t>(((nibble & 8U) == 0 ? 0x80U : 0U) | (nibble & 4U) << 3U |
                              (nibble & 2U) << 3U | (nibble & 1U) << 3U | (attention ? 0x40U : 0U));
}

}  // namespace fifo::test
