// The arithmetic of runs and streams, kept apart from the link so that it
// can be checked case by case.
#pragma once

#include <cstdint>
#include <optional>

namespace fifo {

// Pulse mode: the board divides encoder pulses by `divider` (at most 2047)
// and the controller counts `step` divided pulses a record, so that
// step * divider = the pulses a record.  Nothing for an interval that has
// no such split (0 or less).
struct PulseDivider {
  int32_t step;
  int32_t divider;
};
std::optional<PulseDivider> FindPulseDivider(int32_t pulsesPerRecord);

// Turns the running tags of streamed records (modulo 256) into record
// indices that count the records lost in between.  The first record gets
// index tag + 1.
class StreamIndexer {
 public:
  int32_t Advance(uint8_t tag);
  int32_t Index() const { return index_; }

 private:
  int32_t index_ = 0;
  uint8_t lastTag_ = 255;
};

}  // namespace fifo
