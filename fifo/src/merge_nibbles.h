#pragma once

#include <array>
#include <cstdint>

namespace fifo {

// The board returns a byte as two status-port readings of four data lines
// each (status bits 7, 5, 4, 3, with bit 7 inverted by the port hardware).
// Both nibble positions are precomputed for all 256 status values so that
// joining a byte is two look-ups.
class TMergeNibbles {
 public:
  TMergeNibbles();

  // The byte whose high nibble was shown in status value `first` and whose
  // low nibble in `second`.
  uint8_t Merge(uint8_t first, uint8_t second) const {
    return static_cast<uint8_t>(HighNibble[first] + LowNibble[second]);
  }

  std::array<uint8_t, 256> HighNibble{};
  std::array<uint8_t, 256> LowNibble{};
};

}  // namespace fifo
