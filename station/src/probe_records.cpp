/*
 * Packs and unpacks little-endian fields with bounds checks, and builds the demo lens table and
 * EEPROM images from those helpers. Every Put and Get goes through CheckField, so a field that
 * runs past its buffer throws std::out_of_range instead of touching memory. Lens records and the
 * instrument EEPROM are written little-endian first. SwapLensByteOrder and SwapInstrumentHalves
 * then rearrange the bytes for the order they travel in.
 */
#include "station/probe_records.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

namespace station {
namespace {

// Tests offset against size before subtracting, so size - offset cannot wrap. For example, size
// 10, offset 9 and width 2 leave 1 byte, which is less than 2, so it throws.
void CheckField(std::size_t size, std::size_t offset, std::size_t width) {
  if (offset > size || size - offset < width) throw std::out_of_range("record field outside the record");
}

// One row of the demo table; MakeDemoLensTable writes each member into the LensRecord field of the
// same name.
struct DemoLens {
  int16_t nominalSize;
  char letter;
  float rangeLowMm;
  float rangeHighMm;
  uint16_t defaultPower;
  uint16_t defaultFinePower;
  uint16_t notchFirst;
  uint16_t notchSecond;
};

// Working range widths 1, 0.3, 3 and 10 mm at growing stand-off. The first
// lens, active when the station starts, takes every height of the demo part.
constexpr std::array<DemoLens, 4> kDemoLenses{{
    {3, 0, 2.0F, 3.0F, 40, 20, 120, 240},
    {10, 0, 4.0F, 4.3F, 42, 22, 0, 0},
    {25, 'L', 10.0F, 13.0F, 45, 25, 150, 0},
    {50, 0, 24.0F, 34.0F, 50, 30, 0, 0},
}};

// The ranges of 32-bit values that travel with their halves exchanged.
constexpr std::array<std::pair<std::size_t, std::size_t>, 3> kLensWideRanges{{
    {4, 16}, {72, 92}, {124, 148}}};

// Start offsets of the 32-bit instrument fields whose 16-bit halves SwapInstrumentHalves
// exchanges; 0 and 4 hold the serial and the 16000000 written by MakeDemoInstrumentEeprom.
constexpr std::array<std::size_t, 4> kInstrumentWideOffsets{0, 4, 10, 14};

void PutI16(std::span<uint8_t> bytes, std::size_t offset, int16_t value) {
  PutU16(bytes, offset, static_cast<uint16_t>(value));
}

}  // namespace

// Low byte first: 0x0102 is stored as 02 at offset and 01 at offset + 1.
void PutU16(std::span<uint8_t> bytes, std::size_t offset, uint16_t value) {
  CheckField(bytes.size(), offset, 2);
  bytes[offset] = static_cast<uint8_t>(value & 0xFFU);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8U);
}

uint16_t GetU16(std::span<const uint8_t> bytes, std::size_t offset) {
  CheckField(bytes.size(), offset, 2);
  // Both bytes promote to int before the shift, so the high byte is not lost.
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8U));
}

void PutU32(std::span<uint8_t> bytes, std::size_t offset, uint32_t value) {
  CheckField(bytes.size(), offset, 4);
  // Byte i takes bits 8i to 8i+7, so the value is stored lowest byte first.
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(std::span<const uint8_t> bytes, std::size_t offset) {
  CheckField(bytes.size(), offset, 4);
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

void PutF32(std::span<uint8_t> bytes, std::size_t offset, float value) {
  PutU32(bytes, offset, std::bit_cast<uint32_t>(value));
}

float GetF32(std::span<const uint8_t> bytes, std::size_t offset) {
  return std::bit_cast<float>(GetU32(bytes, offset));
}

// Builds one record per demo lens, in table order; all fields not written stay zero because the
// record is value-initialised.
std::vector<LensRecord> MakeDemoLensTable() {
  std::vector<LensRecord> table;
  for (std::size_t i = 0; i < kDemoLenses.size(); ++i) {
    const DemoLens& demo = kDemoLenses[i];
    LensRecord record{};
    PutI16(record, kLensNominalSize, demo.nominalSize);
    record[kLensLetter] = static_cast<uint8_t>(demo.letter);
    // Serial numbers run 5001 to 5004, one per table row.
    PutU32(record, 4, static_cast<uint32_t>(5001 + i));  // lens serial number
    PutF32(record, kLensRangeLowMm, demo.rangeLowMm);
    PutF32(record, kLensRangeHighMm, demo.rangeHighMm);
    PutU16(record, kLensDefaultPower, demo.defaultPower);
    PutU16(record, kLensDefaultFinePower, demo.defaultFinePower);
    const std::array<int16_t, 4> referenceLevels{120, 600, 2400, 3800};
    for (std::size_t k = 0; k < referenceLevels.size(); ++k) {
      PutI16(record, kLensReferenceLevels + 2 * k, referenceLevels[k]);
    }
    PutI16(record, kLensPixelAxisFirst, 0);
    PutI16(record, kLensPixelAxisSamples, static_cast<int16_t>(kRawTruncatedSamples));
    PutU16(record, kLensRdeCalibration, 1);
    // Calibration polynomial of the distance over the pixel position.
    const std::array<float, 5> polynomial{demo.rangeLowMm, (demo.rangeHighMm - demo.rangeLowMm) / 2112.0F,
                                          1e-9F, -2e-13F, 0.0F};
    // The five coefficients fill offsets 72 to 91, which is exactly the wide range {72, 92}. The
    // linear term spreads the span over 2112 pixels, so the first lens gives (3 - 2) / 2112 mm per
    // pixel.
    for (std::size_t k = 0; k < polynomial.size(); ++k) PutF32(record, 72 + 4 * k, polynomial[k]);
    PutI16(record, kLensZTweakUser, 0);
    PutU16(record, kLensNotchFirst, demo.notchFirst);
    PutU16(record, kLensNotchSecond, demo.notchSecond);
    // This value and the ones at 128 and 132..147 lie in the wide range {124, 148}, so they get
    // their halves exchanged too.
    PutU32(record, 124, 20190312);  // calibration date
    PutU32(record, 128, static_cast<uint32_t>(i + 1));
    for (std::size_t k = 0; k < 4; ++k) PutF32(record, 132 + 4 * k, 1.0F + 0.25F * static_cast<float>(k));
    table.push_back(record);
  }
  return table;
}

// First reverses every byte pair, then exchanges the 16-bit halves inside the wide ranges, so a
// 32-bit field there ends fully reversed. The two steps commute and each undoes itself, so a
// second call restores the record.
void SwapLensByteOrder(LensRecord& record) {
  for (std::size_t offset = 0; offset < record.size(); offset += 2) std::swap(record[offset], record[offset + 1]);
  for (const auto& [begin, end] : kLensWideRanges) {
    for (std::size_t offset = begin; offset < end; offset += 4) {
      std::swap(record[offset], record[offset + 2]);
      std::swap(record[offset + 1], record[offset + 3]);
    }
  }
}

// Serial at 0 and revision at 4; the rest of the image stays zero.
HeadEeprom MakeDemoHeadEeprom() {
  HeadEeprom eeprom{};
  PutU32(eeprom, 0, static_cast<uint32_t>(kDemoHeadSerial));
  PutU16(eeprom, 4, 0x0102);  // head revision
  return eeprom;
}

// Writes the fields little-endian, then exchanges the halves of the wide fields. For example,
// 16000000 (0x00F42400) is written as 00 24 F4 00 and leaves as F4 00 00 24.
InstrumentEeprom MakeDemoInstrumentEeprom(uint16_t mcuVersion) {
  InstrumentEeprom eeprom{};
  PutU32(eeprom, 0, static_cast<uint32_t>(kDemoInstrumentSerial));
  PutU32(eeprom, 4, 16000000);
  PutU16(eeprom, 156, 0xF05A);
  PutU16(eeprom, 158, mcuVersion);
  eeprom[170] = 12;  // day
  eeprom[171] = 3;   // month
  PutU16(eeprom, 172, 2019);
  SwapInstrumentHalves(eeprom);
  return eeprom;
}

// Swaps bytes 0<->2 and 1<->3 at each offset; calling it twice gives back the original image.
void SwapInstrumentHalves(InstrumentEeprom& eeprom) {
  for (const std::size_t offset : kInstrumentWideOffsets) {
    std::swap(eeprom[offset], eeprom[offset + 2]);
    std::swap(eeprom[offset + 1], eeprom[offset + 3]);
  }
}

}  // namespace station
