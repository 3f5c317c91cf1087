// What the live view takes from the active lens record: the working range,
// the raw-signal reference levels and the pixel axis of the graphs.
#pragma once

#include <cstdint>

#include "fifo/fifo.h"

namespace probeview {

struct LensWords {
  float RangeMinMm = 0.0F;
  float RangeMaxMm = 0.0F;
  std::int16_t ReferenceA = 0;  // word 36: raw A with no light
  std::int16_t ReferenceB = 0;  // word 38: raw B with no light
  std::int16_t RawHigh = 0;     // the larger of words 36 and 38
  std::int16_t RawLow = 0;      // the smaller of words 40 and 42
  std::int16_t FirstPixel = 0;  // word 46: pixel of sample 0 in the extended graph view
  std::int16_t PixelCount = 0;  // word 48

  static LensWords Of(const FifoLens& lens);

  // The normalised raw graphs divide by RawHigh - RawLow and the range bar by
  // the width of the working range: a lens where either is zero (or the range
  // is not a finite, increasing interval) cannot place a measurement, and the
  // view shows it out of range instead of infinities.
  bool SignalScaleValid() const;
  bool RangeValid() const;
  int SignalScale() const { return RawHigh - RawLow; }
};

}  // namespace probeview
