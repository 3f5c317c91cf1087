// The probe head and its controller's memory: the lens table, the active
// lens, the two EEPROMs, and the light source's power. The commands change
// it; the measurement physics reads it; the state file keeps all of it but
// the power across runs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "station/controller_identity.h"
#include "station/probe_records.h"

namespace station {

// Power channels as the host numbers them.
inline constexpr std::size_t kFinePowerChannel = 1;
inline constexpr std::size_t kPowerChannel = 2;
inline constexpr int32_t kMaxPower = 63;

// Working range of a lens, in millimetres of distance from the probe.
struct LensRange {
  double lowMm = 0.0;
  double highMm = 0.0;
  double SpanMm() const { return highMm - lowMm; }
  bool Contains(double distanceMm) const { return distanceMm >= lowMm && distanceMm <= highMm; }
};

LensRange RangeOf(const LensRecord& lens);

struct ProbeHead {
  std::vector<LensRecord> lenses = MakeDemoLensTable();  // lens number k is lenses[k - 1]; at most kMaxLenses
  int32_t activeLens = 1;                                 // 1-based
  HeadEeprom headEeprom = MakeDemoHeadEeprom();
  InstrumentEeprom instrumentEeprom = MakeDemoInstrumentEeprom(static_cast<uint16_t>(kMcuVersion));
  // Power codes as the host sends them (63 - power), per channel. The
  // station starts at the first demo lens's default power.
  std::array<uint8_t, kPowerChannels> powerCodes = DefaultPowerCodes();

  // The active lens's record; an all-zero record when the table is empty.
  const LensRecord& ActiveLensRecord() const;
  LensRange ActiveRange() const { return RangeOf(ActiveLensRecord()); }
  // 0..63 each, decoded from the codes.
  int32_t Power() const;
  int32_t FinePower() const;

  static std::array<uint8_t, kPowerChannels> DefaultPowerCodes();
};

}  // namespace station
