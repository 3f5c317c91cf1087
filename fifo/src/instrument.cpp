/*
 * Checks and sets instrument options through controller commands. GetInBitSetAvailability decides
 * whether a set of in-bit flags can be used: from the capability word from "QF", or from the
 * firmware number from "VE" when that word is absent, and then from the active lens's calibration
 * words. SetInBitSet sends "IB" only after that check passes. Power and analogue-output settings
 * are range-checked and converted to the controller's units before sending.
 */
#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "fifo_load.h"
#include "record_bytes.h"

namespace fifo {
namespace {

constexpr size_t kCapabilityBytes = 2;
constexpr size_t kLensRdeWord = 54;
constexpr size_t kLensNotchWords = 116;
constexpr uint16_t kMaxPower = 63;
constexpr int32_t kDoublePeakMcuVersion = 270;

}  // namespace

bool TFifoLoad::GetInBitSetAvailability(int32_t flags) {
  const auto has = [flags](int32_t bit) { return (flags & bit) != 0; };
  // Double-peak analysis came with a later firmware that announces it in
  // the capability word; a controller without the word has it from that
  // version on.
  bool doublePeakConfirmed = false;
  // With the second-board or reserved bit set the firmware is not asked, so double-peak cannot be
  // confirmed and the request fails below.
  if (!has(kInBitSecondBoard) && !has(kInBitReserved)) {
    std::array<uint8_t, kCapabilityBytes> reply{};
    uint16_t length = 0;
    const ReplyKind kind = Transact("QF", nullptr, 0, nullptr, reply.data(), reply.size(), &length);
    CheckReplyKind(kind, kReplyData);
    const unsigned capability =
        kind == kReplyData && length == kCapabilityBytes ? reply[0] * 256U + reply[1] : 0U;
    const auto lacks = [capability](int32_t bit) {
      return (capability & static_cast<unsigned>(bit)) == 0;
    };
    bool missing = false;
    // A capability of zero, from a missing or malformed reply, falls back to the firmware number.
    if (capability != 0) {
      missing = (has(kInBitPulsesInRecord) && lacks(kInBitPulsesInRecord)) ||
                (has(kInBitRoughDistance) && lacks(kInBitRoughDistance)) ||
                (has(kInBitNotchFilter) && lacks(kInBitNotchFilter)) ||
                (has(kInBitDoublePeak) && lacks(kInBitDoublePeak));
    } else {
      const int32_t version = QueryNumber("VE");
      // Example: version 263 allows pulses-in-record and rough distance, but not double-peak (270
      // and up) or the notch filter (999 and up).
      missing = (has(kInBitPulsesInRecord) && version < 262) ||
                (has(kInBitRoughDistance) && version != 251 && version != 263 && version != 264) ||
                (has(kInBitNotchFilter) && version < 999) ||
                (has(kInBitDoublePeak) && version < kDoublePeakMcuVersion);
    }
    if (missing) {
      ErrorCode = kErrorOldMcuVersion;
      return false;
    }
    doublePeakConfirmed = has(kInBitDoublePeak);
  }
  if (has(kInBitRoughDistance) || has(kInBitNotchFilter)) {
    std::array<uint8_t, kLensRecordSize> lens{};
    // The active lens is read fresh; a failed lens read returns with its own error code.
    const auto active = static_cast<uint8_t>(QueryNumber("LA"));
    if (!GetLens(active, lens.data())) return false;
    // A lens counts as uncalibrated for rough distance when its word at 54 is zero, and for the
    // notch filter when the words at 116 and 118 are both zero.
    const bool uncalibrated =
        (has(kInBitRoughDistance) && WordAt(lens.data(), kLensRdeWord) == 0) ||
        (has(kInBitNotchFilter) && WordAt(lens.data(), kLensNotchWords) == 0 &&
         WordAt(lens.data(), kLensNotchWords + 2) == 0);
    if (uncalibrated) {
      ErrorCode = kErrorUncalibratedLens;
      return false;
    }
  }
  // The second board generation is never available through this library,
  // and double-peak analysis asked for beside it was never confirmed.
  if ((has(kInBitDoublePeak) && !doublePeakConfirmed) || has(kInBitSecondBoard)) {
    ErrorCode = kErrorOldMcuVersion;
    return false;
  }
  return true;
}

bool TFifoLoad::SetInBitSet(int32_t flags) {
  if (!GetInBitSetAvailability(flags)) return false;
  return CheckReply(TransactText("IB", "%i", flags));
}

bool TFifoLoad::SetPower(uint8_t channel, uint16_t power) {
  if (power > kMaxPower) {
    ErrorCode = kErrorParameters;
    return false;
  }
  // The controller counts power downwards.
  return CheckReply(TransactText("PW", "%i %x", channel, static_cast<unsigned>(kMaxPower - power)));
}

int32_t TFifoLoad::GetPower(int8_t channel) {
  char argument[8];
  const int n = std::snprintf(argument, sizeof argument, "%i", channel);
  uint16_t length = 0;
  Transact("PR", reinterpret_cast<const uint8_t*>(argument), static_cast<size_t>(n), nullptr,
           reinterpret_cast<uint8_t*>(TextBuffer.data()), TextBuffer.size() - 1, &length);
  TextBuffer[ErrorCode == kErrorNone ? length : 0] = '\0';
  const auto code = std::strtoul(TextBuffer.data(), nullptr, 16);
  // The reply is read as hex and inverted: "3F" gives 0, and an empty reply gives 63.
  return kMaxPower - static_cast<int32_t>(std::min<unsigned long>(code, 0xFFFF));
}

bool TFifoLoad::SetAOVoltage(float volts) {
  // Units of 10 microvolts, rounded to nearest.
  const double units = std::ceil(static_cast<double>(volts) * 100000.0 - 0.5);
  if (!std::isfinite(units) || units < std::numeric_limits<int32_t>::min() ||
      units > std::numeric_limits<int32_t>::max()) {
    ErrorCode = kErrorParameters;
    return false;
  }
  return CheckReply(TransactText("AN", "%i", static_cast<int32_t>(units)));
}

}  // namespace fifo
