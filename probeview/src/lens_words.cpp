/*
 * Copies the active lens record's range, reference levels and pixel axis into LensWords, and
 * checks whether they can scale a reading.
 */
#include "probeview/lens_words.h"

#include <algorithm>
#include <cmath>

namespace probeview {

LensWords LensWords::Of(const FifoLens& lens) {
  LensWords words;
  words.RangeMinMm = lens.RangeMin;
  words.RangeMaxMm = lens.RangeMax;
  words.ReferenceA = lens.ReferenceLevels[0];
  words.ReferenceB = lens.ReferenceLevels[1];
  words.RawHigh = std::max(lens.ReferenceLevels[0], lens.ReferenceLevels[1]);
  words.RawLow = std::min(lens.ReferenceLevels[2], lens.ReferenceLevels[3]);
  words.FirstPixel = lens.PixelAxis[0];
  words.PixelCount = lens.PixelAxis[1];
  return words;
}

// Any nonzero difference passes, including a negative one when RawLow exceeds RawHigh.
bool LensWords::SignalScaleValid() const { return RawHigh != RawLow; }

bool LensWords::RangeValid() const {
  return std::isfinite(RangeMinMm) && std::isfinite(RangeMaxMm) && RangeMaxMm > RangeMinMm;
}

}  // namespace probeview
