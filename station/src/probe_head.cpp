/*
 * Derives probe-head values from lens records and power codes: power is the maximum minus a code,
 * and the active lens is chosen by its one-based number.
 */
#include "station/probe_head.h"

#include <algorithm>

namespace station {
namespace {

// A code above kMaxPower is clamped, so it gives power 0; DefaultPowerCodes applies the same
// mapping in reverse.
int32_t PowerFromCode(uint8_t code) { return kMaxPower - std::min<int32_t>(code, kMaxPower); }

}  // namespace

LensRange RangeOf(const LensRecord& lens) {
  return LensRange{static_cast<double>(GetF32(lens, kLensRangeLowMm)), static_cast<double>(GetF32(lens, kLensRangeHighMm))};
}

const LensRecord& ProbeHead::ActiveLensRecord() const {
  static const LensRecord kNoLens{};
  // With no lenses, a default-constructed record is returned.
  if (lenses.empty()) return kNoLens;
  // An out-of-range lens number clamps to the first or last lens.
  const auto number = std::clamp<int32_t>(activeLens, 1, static_cast<int32_t>(lenses.size()));
  return lenses[static_cast<std::size_t>(number - 1)];
}

int32_t ProbeHead::Power() const { return PowerFromCode(powerCodes[kPowerChannel]); }
int32_t ProbeHead::FinePower() const { return PowerFromCode(powerCodes[kFinePowerChannel]); }

std::array<uint8_t, kPowerChannels> ProbeHead::DefaultPowerCodes() {
  const LensRecord first = MakeDemoLensTable().front();
  std::array<uint8_t, kPowerChannels> codes{0x3F, 0x3F, 0x3F, 0x3F};
  // The power channels start from the first demo lens's default powers.
  codes[kPowerChannel] = static_cast<uint8_t>(kMaxPower - std::min<int32_t>(GetU16(first, kLensDefaultPower), kMaxPower));
  codes[kFinePowerChannel] =
      static_cast<uint8_t>(kMaxPower - std::min<int32_t>(GetU16(first, kLensDefaultFinePower), kMaxPower));
  return codes;
}

}  // namespace station
