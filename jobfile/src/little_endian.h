#pragma once

// Fixed-width little-endian numbers, whatever the byte order of this machine.
// Files move between machines, so nothing here depends on how the compiler
// lays out a struct.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace jobfile::detail {

template <class T>
constexpr T SwapBytes(T value) {
  static_assert(std::is_unsigned_v<T>);
  if constexpr (sizeof(T) == 1) {
    return value;
  } else {
    T result = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      result = static_cast<T>((result << 8) | ((value >> (8 * i)) & 0xFFu));
    }
    return result;
  }
}

template <class T>
constexpr T FromLittle(T value) {
  if constexpr (std::endian::native == std::endian::little) return value;
  else return SwapBytes(value);
}

template <std::size_t N> struct UnsignedOfSize;
template <> struct UnsignedOfSize<1> { using Type = std::uint8_t; };
template <> struct UnsignedOfSize<2> { using Type = std::uint16_t; };
template <> struct UnsignedOfSize<4> { using Type = std::uint32_t; };
template <> struct UnsignedOfSize<8> { using Type = std::uint64_t; };

// Reads a T stored little-endian at `at`; the caller guarantees sizeof(T) bytes.
template <class T>
T LoadLittle(const std::byte* at) {
  using U = typename UnsignedOfSize<sizeof(T)>::Type;
  U bits;
  std::memcpy(&bits, at, sizeof bits);
  return std::bit_cast<T>(FromLittle(bits));
}

// Writes `value` little-endian at `at`; the caller guarantees sizeof(T) bytes.
template <class T>
void StoreLittle(std::byte* at, T value) {
  using U = typename UnsignedOfSize<sizeof(T)>::Type;
  const U bits = FromLittle(std::bit_cast<U>(value));
  std::memcpy(at, &bits, sizeof bits);
}

// Turns elements whose bytes were copied straight from a file into values of
// this machine, in place. Free on little-endian machines.
template <class T>
void FixByteOrder(std::span<T> values) {
  if constexpr (std::endian::native != std::endian::little && sizeof(T) > 1) {
    using U = typename UnsignedOfSize<sizeof(T)>::Type;
    for (T& value : values) value = std::bit_cast<T>(SwapBytes(std::bit_cast<U>(value)));
  }
}

}  // namespace jobfile::detail
