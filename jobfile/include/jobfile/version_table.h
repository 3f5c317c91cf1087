#pragma once

#include <cstdint>
#include <string>

namespace jobfile {

// Version indices at which the file gained a field or changed a rule. Files
// with an index above kCurrentVersion are read with the newest layout.
inline constexpr std::int32_t kOldestVersion = 90;            // "0.9"
inline constexpr std::int32_t kVersionPowerSteps = 93;        // "0.9c": power 0..63, gradient, velocity, mode
inline constexpr std::int32_t kVersionLensUnits = 94;         // "0.9d"
inline constexpr std::int32_t kVersionProtection = 95;        // "0.9e"
inline constexpr std::int32_t kVersionExtension = 98;         // "0.9h": raw flags, extension block
inline constexpr std::int32_t kVersionProbeSerial = 102;      // "0.9l": probe SN, scan path, delivery
inline constexpr std::int32_t kVersionLastNegativeBad = 109;  // "1.0b": Z below -0.9999 meant bad
inline constexpr std::int32_t kVersionProbeType = 115;        // "1.0h"
inline constexpr std::int32_t kVersionCalibration = 116;      // "1.0i"
inline constexpr std::int32_t kVersionAutoPower = 117;        // "1.0j"
inline constexpr std::int32_t kVersionSaveSignal = 132;       // "2.1.4"
inline constexpr std::int32_t kCurrentVersion = 132;          // what both programs write

// The version text of a version index: "0.9", "0.9a" … "0.9p", "1.0",
// "1.0a" … "1.0j", "2.0", "2.0a" … "2.0i", "2.1.0" … "2.1.4" for 90..132,
// "Unknown" for any other index.
std::string VersionText(std::int32_t index);

}  // namespace jobfile
