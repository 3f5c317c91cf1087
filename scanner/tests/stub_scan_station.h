// A station for the job's run steps that need no devices: fixed answers
// and public fields a test sets.
#pragma once

#include <string>
#include <vector>

#include "scanner/scan_station.h"
#include "scanner/scanner_job.h"

namespace scanner {

// Every query gets a fixed answer: no table (Table returns nullptr), table type 3 and kind 0, no
// capabilities, no axis swap, and a working folder that does not exist. The state a run reads or
// changes lives in the public fields below, which a test fills before the run and inspects after
// it.
class StubScanStation final : public ScanStation {
 public:
  TStatusList list;
  TProbe probe;
  TPreferences preferences;
  TPreprocessing preprocessing;
  TTimeLag timeLag;
  // StartViewer appends each argument list here and always reports success, so a test can count
  // the viewer starts a run asked for and check their arguments.
  std::vector<std::vector<std::string>> viewerStarts;

  TScanTable* Table() override { return nullptr; }
  TStatusList& StatusList() override { return list; }
  TProbe& ProbeOptions() override { return probe; }
  std::uint8_t Capabilities() const override { return 0; }
  const TPreferences& Preferences() const override { return preferences; }
  const TPreprocessing& Preprocessing() const override { return preprocessing; }
  std::int16_t SwapAxis() const override { return 0; }
  std::filesystem::path WorkingDir() const override { return "/nonexistent/"; }
  TTimeLag& TimeLag() override { return timeLag; }
  std::uint8_t TableType() const override { return 3; }
  std::int16_t TableKind() const override { return 0; }
  void Beep() override {}
  void Pause(std::int32_t) override {}
  bool StartViewer(const std::vector<std::string>& arguments) override {
    viewerStarts.push_back(arguments);
    return true;
  }
};

// Fixed job facts whose table type 3 agrees with the scan station's TableType; Scanning hands out
// the member scan station, so both stubs live and die together.
class StubJobStation final : public JobStation {
 public:
  StubScanStation scan;
  std::uint8_t ScanTableType() const override { return 3; }
  std::int32_t HeadSN() const override { return 41027; }
  ActiveLensFacts ActiveLens() const override { return {"L1", 40, 0, 2.0F, 3.0F}; }
  std::int32_t ProbeFrequency() const override { return 1000; }
  float RadiusFactor() const override { return 1.0F; }
  float ZFactor() const override { return 1.0F; }
  std::int32_t Units() const override { return 0; }
  void SetJobAvailable(bool) override {}
  ScanStation* Scanning() override { return &scan; }
};

}  // namespace scanner
