// The frame format of the probe command link, as the controller end sees it.
//
//   header:  bit 7 odd parity | bit 6 body follows | bit 5 toggle | bits 4..3 type
//   body:    sequence | two code characters | data | Adler-32 of all before it (LSB first)
//   on the wire a body goes as two length bytes (low first), then the body
//   padded with 0xFE to at least 16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace station {

enum class FrameType : uint8_t {
  CommandOrData = 0,     // host: command; controller: data reply
  Acknowledge = 1,       // controller only, never has a body
  RepeatOrError = 2,     // no body: repeat request; with body: error reply
  LinkReset = 3,
};

inline constexpr uint8_t kHeaderParityBit = 0x80;
inline constexpr uint8_t kHeaderBodyBit = 0x40;
inline constexpr uint8_t kHeaderToggleBit = 0x20;

inline constexpr std::size_t kBodyOverheadBytes = 7;  // sequence, code, checksum
inline constexpr std::size_t kMinBodyBytes = kBodyOverheadBytes;
inline constexpr std::size_t kMaxBodyBytes = 510;
inline constexpr std::size_t kMaxFrameDataBytes = kMaxBodyBytes - kBodyOverheadBytes;
inline constexpr std::size_t kMinWireBodyBytes = 16;  // shorter bodies are padded
inline constexpr uint8_t kPadByte = 0xFE;

inline FrameType HeaderType(uint8_t header) { return static_cast<FrameType>((header >> 3U) & 3U); }
inline bool HeaderHasBody(uint8_t header) { return (header & kHeaderBodyBit) != 0; }
inline uint8_t HeaderToggle(uint8_t header) { return static_cast<uint8_t>((header >> 5U) & 1U); }

bool HasOddParity(uint8_t header);
// A header of the given type and toggle (0 or 1) with the parity bit set so
// that it has an odd number of one bits.
uint8_t MakeHeader(FrameType type, bool hasBody, uint8_t toggle);

// zlib's Adler-32 of the bytes.
uint32_t BodyChecksum(std::span<const uint8_t> bytes);

// sequence, the two characters of code, data, and room for the checksum.
// code must have two characters; data at most kMaxFrameDataBytes bytes
// (std::invalid_argument otherwise). Seal it before sending.
std::vector<uint8_t> MakeBody(std::string_view code, std::span<const uint8_t> data);
// Writes the sequence byte and the checksum of a body made by MakeBody.
void SealBody(std::vector<uint8_t>& body, uint8_t sequence);
// True when the body has at least 4 bytes and its last four are the
// checksum of the bytes before them.
bool ChecksumMatches(std::span<const uint8_t> body);

// The bytes that go into a FIFO for a body: length, the first min(n, 510)
// body bytes, padding up to 16.
std::vector<uint8_t> WireBytes(std::span<const uint8_t> body);
// How many bytes follow the two length bytes on the wire for a body length.
std::size_t WireBodyBytes(std::size_t bodyLength);

}  // namespace station
