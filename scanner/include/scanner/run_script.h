// The run script: an optional ini file that has a run repeat the whole job
// several times, changing power and frequency between repetitions and
// handing each result to the viewer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace scanner {

inline constexpr const char* kRunScriptName = "JobRunScript.ini";

struct RunScript {
  std::int32_t Times = 0;          // repetitions; the script is active above 0
  std::string MacroFileName;       // handed to the viewer after each repetition
  std::int32_t CPowerStep = 0;     // added to Power after each repetition
  std::int32_t FPowerStep = 0;     // added to FinePower
  std::int32_t FrequencyStep = 0;  // added to Frequency, Hz
  std::int32_t SleepStep = 0;      // pause after each repetition, seconds
  bool Active() const { return Times > 0; }
};

// value + step for the next repetition. A step that would carry the value
// past the integer range stops at its end, where the library's own range
// check refuses it like any other value it cannot take.
std::int32_t NextScriptValue(std::int32_t value, std::int32_t step);

// Section "Script" of file; nothing when the file does not exist. Keys that
// are missing or not numbers read as their defaults.
std::optional<RunScript> ReadRunScript(const std::filesystem::path& file);

}  // namespace scanner
