// A probe source whose answers a test sets in public fields, and which keeps
// what the model sent.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "probeview/probe_source.h"

namespace probeview::testing {

struct ScriptedProbe final : ProbeSource {
  FifoMeasurement Record{};
  bool MeasurementFails = false;
  bool RawFails = false;
  bool SettingFails = false;
  std::vector<std::int16_t> RawA;
  std::vector<std::int16_t> RawB;
  int Code = 7;
  std::string Text = "No answer from the probe";
  std::vector<std::pair<PowerChannel, std::uint16_t>> PowersSent;
  std::vector<std::int32_t> FrequenciesSent;
  int RawReads = 0;

  bool ReadMeasurement(FifoMeasurement& record) override {
    if (MeasurementFails) return false;
    record = Record;
    return true;
  }
  bool ReadRaw(RawSignal signal, std::span<std::int16_t> samples, std::size_t& count) override {
    ++RawReads;
    if (RawFails) return false;
    const auto& source = signal == RawSignal::A ? RawA : RawB;
    count = std::min(source.size(), samples.size());
    std::copy_n(source.begin(), count, samples.begin());
    return true;
  }
  bool SetPower(PowerChannel channel, std::uint16_t power) override {
    if (SettingFails) return false;
    PowersSent.emplace_back(channel, power);
    return true;
  }
  bool SetFrequency(std::int32_t hertz) override {
    if (SettingFails) return false;
    FrequenciesSent.push_back(hertz);
    return true;
  }
  int ErrorCode() override { return Code; }
  std::string ErrorText() override { return Text; }
};

// A lens of 10 mm working range from 5 mm, references 3000 (A) and 3100 (B),
// the darkest level 1000, and 512 pixels from pixel 20.
inline LensWords TestLens() {
  LensWords lens;
  lens.RangeMinMm = 5.0F;
  lens.RangeMaxMm = 15.0F;
  lens.ReferenceA = 3000;
  lens.ReferenceB = 3100;
  lens.RawHigh = 3100;
  lens.RawLow = 1000;
  lens.FirstPixel = 20;
  lens.PixelCount = 512;
  return lens;
}

}  // namespace probeview::testing
