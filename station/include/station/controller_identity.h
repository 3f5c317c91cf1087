// What the emulated probe controller says about itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace station {

inline constexpr int32_t kMcuVersion = 264;
// The firmware that brings double-peak analysis, reported by a controller
// that offers it (a station setting).
inline constexpr int32_t kDoublePeakMcuVersion = 270;
inline constexpr int32_t kDspVersion = 305;
// The fastest measurement rate: a line camera read out in 125 µs.
inline constexpr int32_t kMaxFrequencyHz = 8000;
inline constexpr int32_t kMinPeriodUs = 1000000 / kMaxFrequencyHz;
// Records the controller's store holds for one buffered run.
inline constexpr int32_t kMaxRunRecords = 7000;
inline constexpr uint16_t kCapabilityWord = 0x0007;  // in-bits 0, 1 and 2 available
inline constexpr uint16_t kCapabilityDoublePeak = 0x2000;  // in-bit 13, with that firmware
inline constexpr std::size_t kPowerChannels = 4;
inline constexpr std::size_t kMaxLenses = 32;

// In-bits the measurements look at.
inline constexpr int32_t kInBitRoughDistance = 0x0001;

}  // namespace station
