#pragma once

// The header and the extension block exactly as stored, field by field,
// before any version rule is applied.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "jobfile/job_io.h"

namespace jobfile::detail {

struct StoredHeader {
  std::array<std::byte, 3> identification{};  // "Job"
  std::int32_t versionIndex = 0;
  std::uint8_t scanTableKind = 0;
  std::string name;
  double time = 0;
  double date = 0;
  std::string createdBy;
  std::string lastModifiedBy;
  std::string application;
  std::string description;
  float startX = 0;
  float lengthX = 0;
  float startY = 0;
  float widthY = 0;
  std::int32_t pointsX = 0;
  std::int32_t pointsY = 0;
  std::int32_t power = 0;
  std::int32_t finePower = 0;
  std::int32_t frequency = 0;
  std::int32_t nScans = 0;
  std::uint8_t changePower = 0;
  std::uint8_t bestMeasurement = 0;
  float distanceMax = 0;
  float distanceMin = 0;
  std::uint8_t dataFlags = 0;
  std::uint8_t powerGradient = 0;
  std::uint8_t velocityRate = 0;
  std::uint8_t scanMode = 0;
  std::string lens;
  std::uint8_t units = 0;
  std::uint8_t protection = 0;
  std::int32_t password = 0;
  std::uint8_t rawFlags = 0;
  std::uint8_t saveSignal = 0;
  std::uint8_t calibration = 0;
  std::uint8_t probeType = 0;
  std::int32_t probeSN = 0;

  bool HasJobIdentification() const;
};

struct StoredExtension {
  float radiusFactor = 0;
  float zFactor = 0;
  std::uint8_t macroEnabled = 0;
  std::string macroFileName;  // as stored: relative to the job's folder
  std::uint8_t scanPath = 0;
  std::uint8_t deliveryMode = 0;
  std::int32_t skipCount = 0;
  std::uint8_t autoPower = 0;
  float powerDivisor = 0;
  std::int16_t totalDown = 0;
  std::int16_t totalUp = 0;
};

// Offsets a reader reports in its errors.
inline constexpr std::size_t kVersionOffset = 4;
inline constexpr std::size_t kPointsXOffset = 300;
inline constexpr std::size_t kPointsYOffset = 304;
inline constexpr std::size_t kSkipCountOffset = kHeaderBytes + 139;
inline constexpr std::size_t kMacroFileNameBytes = 128;

StoredHeader DecodeHeader(std::span<const std::byte, kHeaderBytes> bytes);
StoredExtension DecodeExtension(std::span<const std::byte, kExtensionBytes> bytes);

// Zero-fills `bytes` and stores every field. Texts are cut to their fields;
// the macro file name to `macroFieldBytes` (at most kMacroFileNameBytes).
void EncodeHeader(const StoredHeader& header, std::span<std::byte, kHeaderBytes> bytes);
void EncodeExtension(const StoredExtension& extension, std::size_t macroFieldBytes,
                     std::span<std::byte, kExtensionBytes> bytes);

}  // namespace jobfile::detail
