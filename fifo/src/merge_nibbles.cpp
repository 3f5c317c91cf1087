/*
 * Builds both tables once: status bit 7, inverted, becomes nibble bit 3 and bits 5, 4, 3 become
 * bits 2, 1, 0, so status 0x38 gives 0xF.
 */
#include "merge_nibbles.h"

namespace fifo {

TMergeNibbles::TMergeNibbles() {
  for (unsigned status = 0; status < 256; ++status) {
    const unsigned nibble = ((status & 0x80U) == 0 ? 8U : 0U) | ((status >> 5U) & 1U) << 2U |
                            ((status >> 4U) & 1U) << 1U | ((status >> 3U) & 1U);
    HighNibble[status] = static_cast<uint8_t>(nibble << 4U);
    LowNibble[status] = static_cast<uint8_t>(nibble);
  }
}

}  // namespace fifo
