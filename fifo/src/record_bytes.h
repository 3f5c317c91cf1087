// Little-endian fields inside the fixed byte records the controller keeps
// (lens, EEPROM): read and written by offset, never by struct overlay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace fifo {

inline uint16_t WordAt(const uint8_t* record, size_t offset) {
  return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8U);
}

inline void PutWord(uint8_t* record, size_t offset, uint16_t value) {
  record[offset] = static_cast<uint8_t>(value & 0xFFU);
  record[offset + 1] = static_cast<uint8_t>(value >> 8U);
}

inline void PutInt32(uint8_t* record, size_t offset, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  PutWord(record, offset, static_cast<uint16_t>(bits & 0xFFFFU));
  PutWord(record, offset + 2, static_cast<uint16_t>(bits >> 16U));
}

inline int32_t Int32At(const uint8_t* record, size_t offset) {
  return static_cast<int32_t>(WordAt(record, offset) | static_cast<uint32_t>(WordAt(record, offset + 2)) << 16U);
}

// Exchanges the two 16-bit halves of the 32-bit value at `offset`.
inline void SwapHalves(uint8_t* record, size_t offset) {
  std::swap(record[offset], record[offset + 2]);
  std::swap(record[offset + 1], record[offset + 3]);
}

}  // namespace fifo
