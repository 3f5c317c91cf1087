// The records the probe controller keeps and hands out: lens table entries,
// the head and instrument EEPROMs and the layout of a measurement record
// (raw signals are the probe model's, probe_model.h).
// All multi-byte fields are little-endian, as the controller delivers them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace station {

inline constexpr std::size_t kLensRecordBytes = 256;
inline constexpr std::size_t kHeadEepromBytes = 12;
inline constexpr std::size_t kInstrumentEepromBytes = 256;
inline constexpr std::size_t kMeasurementRecordBytes = 16;
inline constexpr std::size_t kRawSamples = 2112;
inline constexpr std::size_t kRawTruncatedSamples = 1024;

using LensRecord = std::array<uint8_t, kLensRecordBytes>;
using HeadEeprom = std::array<uint8_t, kHeadEepromBytes>;
// Kept in the EEPROM's own order: the 32-bit values at offsets 0, 4, 10 and
// 14 have their 16-bit halves exchanged (high half first).
using InstrumentEeprom = std::array<uint8_t, kInstrumentEepromBytes>;
using MeasurementRecord = std::array<uint8_t, kMeasurementRecordBytes>;

// Lens record offsets the station itself looks at.
inline constexpr std::size_t kLensNominalSize = 0;      // int16
inline constexpr std::size_t kLensLetter = 2;           // character, 0 for none
inline constexpr std::size_t kLensRangeLowMm = 8;       // float32
inline constexpr std::size_t kLensRangeHighMm = 12;     // float32
inline constexpr std::size_t kLensDefaultPower = 16;    // uint16
inline constexpr std::size_t kLensDefaultFinePower = 18;
inline constexpr std::size_t kLensReferenceLevels = 36; // four int16
inline constexpr std::size_t kLensPixelAxisFirst = 46;  // int16
// int16: the samples of a truncated raw read.  The probe graphs put sample
// i at pixel first + 4 i and end the axis at first + 4 x this count, so the
// count of the full line (or its last index) would leave half the axis empty.
inline constexpr std::size_t kLensPixelAxisSamples = 48;
inline constexpr std::size_t kLensRdeCalibration = 54;  // uint16, non-zero: calibrated
inline constexpr std::size_t kLensZTweakUser = 100;     // int16
inline constexpr std::size_t kLensNotchFirst = 116;     // uint16
inline constexpr std::size_t kLensNotchSecond = 118;    // uint16

// Measurement record fields.
inline constexpr std::size_t kRecordPulseX = 0;     // uint16, or with the rough distance estimate:
inline constexpr std::size_t kRecordRoughDistanceMm = 0;  // float32 over both pulse fields
inline constexpr std::size_t kRecordPulseY = 2;     // uint16
inline constexpr std::size_t kRecordDistanceMm = 4; // float32
inline constexpr std::size_t kRecordSnr = 8;        // uint16, 0..1023
inline constexpr std::size_t kRecordSat = 10;       // uint16, saturated pixels
inline constexpr std::size_t kRecordTotal = 12;     // uint16, 0..32767
inline constexpr std::size_t kRecordBitSet = 14;    // uint8, 0 valid
inline constexpr std::size_t kRecordTag = 15;       // uint8, running counter of streamed records

inline constexpr int32_t kDemoHeadSerial = 41234;
inline constexpr int32_t kDemoInstrumentSerial = 10234;

// Little-endian field access; offset + size must lie inside bytes
// (std::out_of_range otherwise).
void PutU16(std::span<uint8_t> bytes, std::size_t offset, uint16_t value);
uint16_t GetU16(std::span<const uint8_t> bytes, std::size_t offset);
void PutU32(std::span<uint8_t> bytes, std::size_t offset, uint32_t value);
uint32_t GetU32(std::span<const uint8_t> bytes, std::size_t offset);
void PutF32(std::span<uint8_t> bytes, std::size_t offset, float value);
float GetF32(std::span<const uint8_t> bytes, std::size_t offset);

// Four lenses with plausible working ranges, all calibrated for the rough
// distance estimate; lenses 1 and 3 also for the notch filter.
std::vector<LensRecord> MakeDemoLensTable();

// Converts a lens record between the delivered order and the order in which
// a record is written to the controller (every 16-bit word byte-swapped and
// the 32-bit values at 4..15, 72..91, 124..147 with their halves exchanged,
// i.e. every field most significant byte first). Its own inverse.
void SwapLensByteOrder(LensRecord& record);

HeadEeprom MakeDemoHeadEeprom();
// Serial number, clock frequency, signature word, MCU version and a date,
// in the EEPROM's order.
InstrumentEeprom MakeDemoInstrumentEeprom(uint16_t mcuVersion);
// Exchanges the 16-bit halves of the values at 0, 4, 10 and 14: turns the
// EEPROM order into the plain little-endian one and back.
void SwapInstrumentHalves(InstrumentEeprom& eeprom);

}  // namespace station
