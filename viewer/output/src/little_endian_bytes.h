#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace viewer_output::detail {

static_assert(std::endian::native == std::endian::little, "the formats are little-endian");

// Appends the little-endian bytes of a number to a file being built.
template <class T>
void AppendLittleEndian(std::string& bytes, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.append(raw, sizeof(T));
}

// The little-endian bytes of a number at `place`, which has room for them.
template <class T>
void StoreLittleEndian(char* place, T value) {
  std::memcpy(place, &value, sizeof(T));
}

}  // namespace viewer_output::detail
