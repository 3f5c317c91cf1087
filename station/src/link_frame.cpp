/*
 * Builds and checks link frames. A header byte packs the frame type, a body flag, a toggle bit and
 * an odd-parity bit. A body holds a sequence byte, a two-character code, the data and a trailing
 * Adler-32 checksum. MakeBody lays out the body with the sequence and checksum left zero, and
 * SealBody must fill both before the body is sent. WireBytes then prefixes a 16-bit little-endian
 * length and pads or trims the body to its wire size.
 */
#include "station/link_frame.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace station {

bool HasOddParity(uint8_t header) { return (std::popcount(header) & 1) != 0; }

uint8_t MakeHeader(FrameType type, bool hasBody, uint8_t toggle) {
  // Only the type's low two bits are kept, shifted up three places.
  auto header = static_cast<uint8_t>((static_cast<unsigned>(type) & 3U) << 3U);
  if (hasBody) header |= kHeaderBodyBit;
  if ((toggle & 1U) != 0) header |= kHeaderToggleBit;
  // Parity is set last so that the whole byte has an odd count of ones; a header with two other
  // bits set gains the parity bit for three.
  if (!HasOddParity(header)) header |= kHeaderParityBit;
  return header;
}

uint32_t BodyChecksum(std::span<const uint8_t> bytes) {
  // zlib takes uInt lengths; a body is at most 510 bytes, far below that.
  const uLong start = adler32(0L, Z_NULL, 0);
  return static_cast<uint32_t>(adler32(start, bytes.data(), static_cast<uInt>(bytes.size())));
}

std::vector<uint8_t> MakeBody(std::string_view code, std::span<const uint8_t> data) {
  if (code.size() != 2) throw std::invalid_argument("a frame code has two characters");
  if (data.size() > kMaxFrameDataBytes) throw std::invalid_argument("frame data longer than 503 bytes");
  std::vector<uint8_t> body;
  body.reserve(data.size() + kBodyOverheadBytes);
  body.push_back(0);
  body.push_back(static_cast<uint8_t>(code[0]));
  body.push_back(static_cast<uint8_t>(code[1]));
  body.insert(body.end(), data.begin(), data.end());
  body.resize(body.size() + 4, 0);
  return body;
}

void SealBody(std::vector<uint8_t>& body, uint8_t sequence) {
  // Seven bytes is the smallest body MakeBody can build: the sequence byte, two code bytes and
  // four checksum bytes, with no data.
  if (body.size() < kMinBodyBytes) throw std::invalid_argument("frame body shorter than 7 bytes");
  body[0] = sequence;
  const std::size_t covered = body.size() - 4;
  const uint32_t sum = BodyChecksum(std::span<const uint8_t>(body).first(covered));
  // The checksum covers every byte before it, sequence included, and is stored least significant
  // byte first; ChecksumMatches reads it back in the same order.
  for (std::size_t i = 0; i < 4; ++i) body[covered + i] = static_cast<uint8_t>(sum >> (8 * i));
}

bool ChecksumMatches(std::span<const uint8_t> body) {
  if (body.size() < 4) return false;
  const std::size_t covered = body.size() - 4;
  uint32_t sent = 0;
  for (std::size_t i = 0; i < 4; ++i) sent |= static_cast<uint32_t>(body[covered + i]) << (8 * i);
  return sent == BodyChecksum(body.first(covered));
}

std::size_t WireBodyBytes(std::size_t bodyLength) {
  // A body longer than kMaxBodyBytes is cut to that size on the wire, and a short one is raised to
  // kMinWireBodyBytes.
  return std::max(std::min(bodyLength, kMaxBodyBytes), kMinWireBodyBytes);
}

std::vector<uint8_t> WireBytes(std::span<const uint8_t> body) {
  std::vector<uint8_t> wire;
  wire.reserve(2 + WireBodyBytes(body.size()));
  // The prefix carries the body's own length, not the padded or trimmed wire length.
  wire.push_back(static_cast<uint8_t>(body.size() & 0xFFU));
  wire.push_back(static_cast<uint8_t>((body.size() >> 8U) & 0xFFU));
  const std::size_t sent = std::min(body.size(), kMaxBodyBytes);
  wire.insert(wire.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(sent));
  // The padding after the body is kPadByte.
  wire.resize(2 + WireBodyBytes(body.size()), kPadByte);
  return wire;
}

}  // namespace station
