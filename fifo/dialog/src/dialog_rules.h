// The dialog's own rules, apart from its widgets: what it starts with and
// how it names the lens.
#pragma once

#include <cstdint>
#include <string>

#include <fifo/fifo.h>

namespace fifo::dialog {

inline constexpr int32_t kLowestFrequencyHz = 20;  // 19 Hz and below are refused
inline constexpr int kPowerMax = 63;

// The frequency the dialog starts with and whether it is sent at once.
struct FrequencyChoice {
  int32_t FrequencyHz;
  bool Send;
};

// The frequency the dialog starts with: the caller's, brought into
// 20..maximum.  When the probe gave no usable maximum (below 20) nothing can
// be accepted, so the caller's frequency is kept and not sent.
FrequencyChoice StartingFrequency(int16_t requestedHz, int32_t maximumHz);

// A power from the caller's record within the up-downs' 0..63.
int StartingPower(int16_t requested);

// "10 mm", "10A mm": the nominal size, the letter when there is one, " mm".
std::string LensText(const FifoLens& lens);

}  // namespace fifo::dialog
