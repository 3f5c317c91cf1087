/*
 * Works out the dialog's starting frequency and power and the lens's label.
 */
#include "dialog_rules.h"

#include <algorithm>

namespace fifo::dialog {

FrequencyChoice StartingFrequency(int16_t requestedHz, int32_t maximumHz) {
  if (maximumHz < kLowestFrequencyHz) return {requestedHz, false};
  // With requested 10 and maximum 500 the dialog starts at 20 and sends it; with maximum 0 it
  // keeps 10 unsent.
  return {std::clamp<int32_t>(requestedHz, kLowestFrequencyHz, maximumHz), true};
}

int StartingPower(int16_t requested) { return std::clamp<int>(requested, 0, kPowerMax); }

std::string LensText(const FifoLens& lens) {
  std::string text = std::to_string(lens.NominalSize);
  if (lens.Letter != '\0') text += lens.Letter;
  return text + " mm";
}

}  // namespace fifo::dialog
