/*
 * Reads and writes the 32 lens records kept by the controller. GetLens and SetLens carry the whole
 * record with "LR" and "LW"; before it is sent, SetLens prefixes the index and an XOR check byte
 * and reorders the record into the controller's byte order with LensToControllerOrder. The Z-tweak
 * calls read a lens and change one word in it, so every other field is written back as read.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "fifo_load.h"
#include "record_bytes.h"

namespace fifo {
namespace {

constexpr int16_t kMaxZTweak = 30000;
constexpr size_t kZTweakOffset = 100;

// The 32-bit fields of a lens record, as (offset, count).  On the way to
// the controller each goes most significant byte first.
constexpr std::array<std::pair<size_t, size_t>, 4> kLongFields{{{4, 3}, {72, 5}, {124, 2}, {132, 4}}};

}  // namespace

std::array<uint8_t, kLensRecordSize> LensToControllerOrder(const uint8_t* record) {
  std::array<uint8_t, kLensRecordSize> wire{};
  std::copy(record, record + kLensRecordSize, wire.begin());
  // Swaps the bytes of every 16-bit word, which needs an even record size; the 32-bit fields then
  // also have their halves exchanged.
  for (size_t i = 0; i < wire.size(); i += 2) std::swap(wire[i], wire[i + 1]);
  for (const auto& [offset, count] : kLongFields) {
    for (size_t k = 0; k < count; ++k) SwapHalves(wire.data(), offset + 4 * k);
  }
  return wire;
}

bool TFifoLoad::GetLens(uint32_t index, uint8_t* record) {
  if (index > kMaxLensIndex) {
    ErrorCode = kErrorParameters;
    return false;
  }
  char argument[16];
  const int n = std::snprintf(argument, sizeof argument, "%u", index);
  const ReplyKind kind = Transact("LR", reinterpret_cast<const uint8_t*>(argument),
                                  static_cast<size_t>(n), nullptr, record, kLensRecordSize, nullptr);
  return CheckReply(kind);
}

bool TFifoLoad::SetLens(uint32_t index, const uint8_t* record) {
  if (index > kMaxLensIndex) {
    ErrorCode = kErrorParameters;
    return false;
  }
  std::array<uint8_t, 16 + 1 + kLensRecordSize> argument{};
  // Example: index 7 gives the prefix "7 " of length 2, the check byte at 2 and the record from 3
  // on.
  const int prefix = std::snprintf(reinterpret_cast<char*>(argument.data()), 16, "%u ", index);
  const auto prefixLength = static_cast<size_t>(prefix);
  uint8_t check = 0;
  // The check byte is the XOR of the record as the caller holds it, taken before the reordering.
  for (size_t i = 0; i < kLensRecordSize; ++i) check ^= record[i];
  argument[prefixLength] = check;
  const auto wire = LensToControllerOrder(record);
  std::copy(wire.begin(), wire.end(), argument.begin() + static_cast<long>(prefixLength) + 1);
  const ReplyKind kind = Transact("LW", argument.data(), prefixLength + 1 + kLensRecordSize,
                                  nullptr, nullptr, 0, nullptr);
  // Only an acknowledgement counts as success here; a data reply gives bad status.
  return CheckReplyKind(kind, kReplyAcknowledge);
}

int16_t TFifoLoad::GetLensZTweakUser(uint32_t index) {
  std::array<uint8_t, kLensRecordSize> lens{};
  if (!GetLens(index, lens.data())) return -1;
  return static_cast<int16_t>(WordAt(lens.data(), kZTweakOffset));
}

bool TFifoLoad::SetLensZTweakUser(uint32_t index, int16_t tweak) {
  // std::abs works on int, so -32768 is compared without overflow and refused.
  if (std::abs(tweak) > kMaxZTweak) {
    ErrorCode = kErrorParameters;
    return false;
  }
  // The record is first read into LensWorkRecord so that only the tweak word changes when it is
  // written back.
  if (!GetLens(index, LensWorkRecord.data())) return false;
  PutWord(LensWorkRecord.data(), kZTweakOffset, static_cast<uint16_t>(tweak));
  return SetLens(index, LensWorkRecord.data());
}

}  // namespace fifo
