// The station's two files are edited by hand (its config) or left behind by
// an earlier run that may have been killed mid-write (the probe's memory), so
// both readers get arbitrary bytes. Neither may read past its input; a config
// they accept stays inside the ranges the station relies on, and a probe
// memory they accept is written back out in a form they read again to the
// same bytes.

#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "station/probe_state_file.h"
#include "station/station_config.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckConfig(std::string_view text) {
  const station::ConfigResult result = station::ParseStationConfig(text, "fuzz.ini");
  if (!result) {
    Require(!result.error.empty());
    return;
  }
  const station::StationConfig& config = result.config;
  Require(std::isfinite(config.clockSpeed) && config.clockSpeed > 0.0);
  Require(std::isfinite(config.pulsesPerMm) && config.pulsesPerMm > 0.0);
  if (config.partXMm) Require(std::isfinite(*config.partXMm));
  if (config.partYMm) Require(std::isfinite(*config.partYMm));
  for (const int32_t base : config.boardBases) Require(base >= 0 && base <= 0xFFFD);
}

// The first byte chooses whether the checksum is made right, so that most
// inputs get past it to the fields behind it.
void CheckProbeState(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() > 4 && (bytes[0] & 1U) != 0) {
    bytes.erase(bytes.begin());
    const std::size_t covered = bytes.size() - 4;
    const uLong sum = adler32(adler32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(covered));
    for (int i = 0; i < 4; ++i) bytes[covered + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sum >> (8 * i));
  }
  const station::ProbeStateDecode decoded = station::DecodeProbeState(bytes);
  if (decoded.error != station::ProbeStateError::None) {
    Require(!decoded.message.empty());
    return;
  }
  const std::vector<std::uint8_t> written = station::EncodeProbeState(decoded.head);
  const station::ProbeStateDecode again = station::DecodeProbeState(written);
  Require(again.error == station::ProbeStateError::None);
  Require(station::EncodeProbeState(again.head) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Exact-size copies, so a read past the end is caught by the sanitizer.
  std::vector<char> text(data + 1, data + size);
  if ((data[0] & 2U) != 0) {
    CheckConfig(std::string_view(text.data(), text.size()));
  } else {
    CheckProbeState(data + 1, size - 1);
  }
  return 0;
}
