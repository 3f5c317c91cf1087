// What the scan benchmarks share: their command lines' numbers and the
// accelerated virtual station they scan on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cli/arguments.h"

// A whole number from low to high into out; false, and out as it was, for
// any other text.
inline bool ReadInt(const char* text, int low, int high, int& out) {
  const std::optional<std::int64_t> value = cli::WholeNumber(text, low, high);
  if (value) out = static_cast<int>(*value);
  return value.has_value();
}

// Writes into `folder` the station (a 3000 THK table on an ACS SB
// controller, its clock `clockSpeed` times real time, plus `probeSection`
// when not empty) and the scanner's settings for it, with the working
// folder `folder`/work.
inline void WriteScanBenchSettings(const std::filesystem::path& folder, int clockSpeed,
                                   const std::string& probeSection = {}) {
  std::filesystem::create_directories(folder / "work");
  std::ofstream(folder / "station.ini") << "[Station]\nClock=Real\nClockSpeed=" << clockSpeed
                                        << "\nStateFile=none\n[Stage]\nPulsesPerMm=2000\n"
                                           "[Motion]\nController=AcsSb\nUnitsPerMm=-2000\nComPort=1\n"
                                        << probeSection;
  std::ofstream(folder / "scanner.ini", std::ios::binary)
      << "[OperatorSettings]\r\nProbePort=1\r\nType=3\r\nKind=0\r\nPort=1\r\nSwapAxis=0\r\nWorkingDir="
      << (folder / "work").string() << "/\r\n";
}
