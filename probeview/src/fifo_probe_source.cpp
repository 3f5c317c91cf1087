/*
 * Passes each ProbeSource call to the matching libfifo export, treating a nonzero return as
 * success, and turns the library's raw-read word count and error string into the interface's
 * types.
 */
#include <algorithm>
#include <limits>

#include "probeview/probe_source.h"

namespace probeview {

bool FifoProbeSource::ReadMeasurement(FifoMeasurement& record) { return FifoReadMeasurement(&record) != 0; }

bool FifoProbeSource::ReadRaw(RawSignal signal, std::span<std::int16_t> samples, std::size_t& count) {
  // Zeroed first so that a failed read reports no samples.
  count = 0;
  const std::size_t bytes = std::min(samples.size_bytes(), std::size_t{std::numeric_limits<std::int32_t>::max()});
  std::uint16_t words = 0;
  if (FifoReadRawData(static_cast<std::uint8_t>(signal), samples.data(), static_cast<std::int32_t>(bytes), &words) == 0)
    return false;
  // The reported count is clamped to the buffer, so callers never index past the span they passed
  // in.
  count = std::min<std::size_t>(words, samples.size());
  return true;
}

bool FifoProbeSource::SetPower(PowerChannel channel, std::uint16_t power) {
  return FifoSetPower(static_cast<std::uint8_t>(channel), power) != 0;
}

bool FifoProbeSource::SetFrequency(std::int32_t hertz) { return FifoSetFrequency(hertz) != 0; }

int FifoProbeSource::ErrorCode() { return FifoGetError(); }

std::string FifoProbeSource::ErrorText() {
  const char* text = FifoGetErrorString();
  return text != nullptr ? text : "";
}

}  // namespace probeview
