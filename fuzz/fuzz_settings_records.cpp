// The scanner's settings file is edited by hand, so the settings records
// read arbitrary bytes. Whatever they take lies in the ranges the scanner
// relies on (a refused value leaves its field as it was, which is in range
// too), every refusal names the file, and what the records hold writes back
// to a file that reads the same values, without a refusal, and writes again
// to the same bytes.

#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>

#include "jobfile/safe_write.h"
#include "scanner/scripted_operator.h"
#include "scanner/settings_records.h"

namespace {

namespace fs = std::filesystem;
using scanner::SettingRefusals;

void Require(bool condition) {
  if (!condition) std::abort();
}

// Every input is written, read and written back through files, each save
// flushed to its device: a folder in memory keeps that to microseconds
// where there is one. Removed when the fuzzer exits.
class ScratchFolder {
 public:
  ScratchFolder() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "fuzz-settings-XXXXXX").string();
    Require(::mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Folder() {
  static const ScratchFolder folder;
  return folder.Path();
}

void WriteBytes(const fs::path& path, std::span<const std::byte> bytes) {
  Require(jobfile::WriteFileSafely(path, bytes).ok());
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Records {
  scanner::TCalibration calibration;
  scanner::TPreferences preferences;
  scanner::TPreprocessing preprocessing;
  scanner::TProbe probe;
  scanner::TScanTable_ table;

  explicit Records(scanner::TZarventIniFile& ini) { Bind(ini); }
  void Bind(scanner::TZarventIniFile& ini) {
    calibration.Ini = preferences.Ini = probe.Ini = table.Ini = preprocessing.Ini = &ini;
  }
  SettingRefusals Read() {
    SettingRefusals all;
    for (const SettingRefusals& refused :
         {calibration.Read(), preferences.Read(), preprocessing.Read(), probe.Read(), table.Read()}) {
      all.insert(all.end(), refused.begin(), refused.end());
    }
    return all;
  }
  void Write() {
    scanner::ScriptedOperator messages;
    calibration.Write(messages);
    preferences.Write(messages);
    preprocessing.Write(messages);
    probe.Write(messages);
    table.Write(messages);
    Require(messages.Shown().empty());
  }
};

std::int32_t LastKindOf(std::uint8_t type) {
  switch (type) {
    case 2: return 4;
    case 3: return 6;
    case 4: return 3;
    default: return 0;
  }
}

void RequireInRange(const Records& r) {
  for (const float factor : {r.calibration.RadiusFactor, r.calibration.ZFactor}) {
    Require(std::isfinite(factor) && factor >= scanner::TCalibration::kMinFactor &&
            factor <= scanner::TCalibration::kMaxFactor);
  }
  Require(r.preferences.Units >= 0 && r.preferences.Units <= 2);
  Require(r.preprocessing.SnrThreshold <= 99 && r.preprocessing.Filter <= 1);
  Require(r.probe.Frequency >= 0);
  Require(r.table.Type <= 4);
  Require(r.table.Kind >= 0 && r.table.Kind <= LastKindOf(r.table.Type));
  Require(r.table.PortIsAddress() || r.table.Port >= 0);
  Require(r.table.SwapAxis == 0 || r.table.SwapAxis == 1);
}

// A factor goes through the file's six decimals.
bool SameFactor(float read, float reread) { return std::abs(read - reread) <= 1e-6F; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path input = Folder() / "scanner.ini";
  const fs::path output = Folder() / "written.ini";
  WriteBytes(input, std::as_bytes(std::span(data, size)));
  scanner::TZarventIniFile inputIni(input);
  Records first(inputIni);
  for (const std::string& refusal : first.Read()) Require(refusal.starts_with(input.string() + " ["));
  RequireInRange(first);

  fs::remove(output);
  scanner::TZarventIniFile outputIni(output);
  Records written = first;
  written.Bind(outputIni);
  written.Write();
  const std::string text = Slurp(output);

  Records second(outputIni);
  Require(second.Read().empty());
  RequireInRange(second);
  Require(SameFactor(first.calibration.RadiusFactor, second.calibration.RadiusFactor));
  Require(SameFactor(first.calibration.ZFactor, second.calibration.ZFactor));
  const scanner::TPreferences& p1 = first.preferences;
  const scanner::TPreferences& p2 = second.preferences;
  Require(p1.AutoSaveJob == p2.AutoSaveJob && p1.AutoSaveTMeasurements == p2.AutoSaveTMeasurements &&
          p1.AutoRunViewer == p2.AutoRunViewer && p1.AutoRunProbe == p2.AutoRunProbe &&
          p1.UseExStatisticsView == p2.UseExStatisticsView && p1.UseExGraphView == p2.UseExGraphView &&
          p1.UseVideo == p2.UseVideo && p1.UseAO == p2.UseAO && p1.Units == p2.Units);
  Require(first.preprocessing.Enabled == second.preprocessing.Enabled &&
          first.preprocessing.SnrThreshold == second.preprocessing.SnrThreshold &&
          first.preprocessing.Filter == second.preprocessing.Filter);
  Require(first.probe.ProbePort == second.probe.ProbePort && first.probe.Frequency == second.probe.Frequency);
  Require(first.table.Type == second.table.Type && first.table.Kind == second.table.Kind &&
          first.table.Port == second.table.Port && first.table.SwapAxis == second.table.SwapAxis);

  second.Write();
  Require(Slurp(output) == text);
  return 0;
}
