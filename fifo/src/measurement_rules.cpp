#include "measurement_rules.h"

namespace fifo {
namespace {

constexpr int32_t kMaxDivider = 2047;

}  // namespace

std::optional<PulseDivider> FindPulseDivider(int32_t pulsesPerRecord) {
  // The first step whose divider fits wins; the search runs up to the low
  // 16 bits of the interval, as the controller's firmware expects.
  const int32_t last = pulsesPerRecord & 0xFFFF;
  for (int32_t step = 1; pulsesPerRecord > 0 && step <= last; ++step) {
    if (pulsesPerRecord % step == 0 && pulsesPerRecord / step <= kMaxDivider) {
      return PulseDivider{step, pulsesPerRecord / step};
    }
  }
  return std::nullopt;
}

int32_t StreamIndexer::Advance(uint8_t tag) {
  if (tag == 0 && lastTag_ != 255) {
    index_ += 1;
    lastTag_ = static_cast<uint8_t>(lastTag_ + 1);
  } else {
    index_ += static_cast<uint8_t>(tag - lastTag_);
    lastTag_ = tag;
  }
  return index_;
}

}  // namespace fifo
