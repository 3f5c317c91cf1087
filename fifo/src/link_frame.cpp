/*
 * Odd header parity in bit 7 and the Adler-32 seal of frame bodies: SealBody appends the checksum
 * least significant byte first, and BodyChecksumOk reads it back in the same order.
 */
#include "link_frame.h"

#include <zlib.h>

#include <bit>

namespace fifo {

bool HeaderParityOk(uint8_t header) { return (std::popcount(header) & 1) == 1; }

uint8_t WithParity(uint8_t header) {
  // Bit 7 is cleared first so an old parity bit is not counted: 0x41 has two one bits and becomes
  // 0xC1.
  const auto data = static_cast<uint8_t>(header & ~kHeaderParity);
  return HeaderParityOk(data) ? data : static_cast<uint8_t>(data | kHeaderParity);
}

uint32_t Adler32(const uint8_t* data, size_t count) {
  // zlib's own routine: the link uses exactly its checksum, reduction and all.
  const uLong seed = adler32(0L, Z_NULL, 0);
  return static_cast<uint32_t>(adler32(seed, data, static_cast<uInt>(count)));
}

void SealBody(uint8_t* body, size_t count) {
  const uint32_t sum = Adler32(body, count);
  for (size_t i = 0; i < 4; ++i) body[count + i] = static_cast<uint8_t>(sum >> (8U * i));
}

bool BodyChecksumOk(const uint8_t* body, size_t length) {
  if (length < 4) return false;
  const size_t payload = length - 4;
  uint32_t stored = 0;
  for (size_t i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(body[payload + i]) << (8U * i);
  return Adler32(body, payload) == stored;
}

}  // namespace fifo
