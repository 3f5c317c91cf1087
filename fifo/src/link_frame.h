// Frame rules of the command link that both ends share: header bits, odd
// parity and the Adler-32 seal of a body.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fifo {

enum FrameType : uint8_t {
  kFrameCommand = 0,       // to the controller: command with body; from it: data reply
  kFrameAcknowledge = 1,   // from the controller, no body
  kFrameRepeat = 2,        // no body: repeat request; with body (from the controller): error reply
  kFrameLinkReset = 3,
};

constexpr uint8_t kHeaderParity = 0x80;
constexpr uint8_t kHeaderBody = 0x40;
constexpr uint8_t kHeaderToggle = 0x20;

constexpr size_t kBodyOverhead = 7;     // sequence, two code characters, four checksum bytes
constexpr size_t kMaxBodyLength = 510;
constexpr size_t kMaxFrameData = kMaxBodyLength - kBodyOverhead;  // 503

inline uint8_t HeaderType(uint8_t header) { return static_cast<uint8_t>((header >> 3U) & 3U); }
inline bool HeaderHasBody(uint8_t header) { return (header & kHeaderBody) != 0; }
inline uint8_t HeaderToggle(uint8_t header) { return static_cast<uint8_t>((header >> 5U) & 1U); }

// A header with an odd number of one bits is intact.
bool HeaderParityOk(uint8_t header);
// Sets or clears bit 7 so that the header has odd parity.
uint8_t WithParity(uint8_t header);

uint32_t Adler32(const uint8_t* data, size_t count);

// Appends the Adler-32 of body[0 .. count) after it, least significant byte
// first.  The body must have room for four more bytes.
void SealBody(uint8_t* body, size_t count);

// True when the last four bytes of a body of `length` (>= 4) bytes are the
// Adler-32 of the bytes before them.
bool BodyChecksumOk(const uint8_t* body, size_t length);

}  // namespace fifo
