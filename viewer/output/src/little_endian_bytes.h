#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace viewer_output::detail {

// Appends the little-endian bytes of a number to a file being built.
template <class T>
void AppendLittleEndian(std::string& bytes, T value) {
  static_assert(std::endian::native == std::endian::little, "the formats are little-endian");
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.append(raw, sizeof(T));
}

}  // namespace viewer_output::detail
