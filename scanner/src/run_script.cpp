/*
 * Reads the optional run script, an INI file whose [Script] section gives a repetition count, a
 * macro file name and per-repetition steps. It also advances a value by a step without leaving the
 * 32-bit range.
 */
#include "scanner/run_script.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "scanner/settings_ini.h"

namespace scanner {

std::int32_t NextScriptValue(std::int32_t value, std::int32_t step) {
  // Adding in 64 bits cannot overflow; for example, INT32_MAX plus 5 clamps back to INT32_MAX.
  const std::int64_t next = std::int64_t{value} + step;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      next, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::optional<RunScript> ReadRunScript(const std::filesystem::path& file) {
  std::error_code error;
  // A missing file, a directory or a status error gives no script; keys absent from the file read
  // as zero or empty.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const TZarventIniFile ini(file);
  constexpr const char* kSection = "Script";
  RunScript script;
  script.Times = ini.ReadInteger(kSection, "Times", 0);
  script.MacroFileName = ini.ReadString(kSection, "MacroFileName", "");
  script.CPowerStep = ini.ReadInteger(kSection, "CPowerStep", 0);
  script.FPowerStep = ini.ReadInteger(kSection, "FPowerStep", 0);
  script.FrequencyStep = ini.ReadInteger(kSection, "FrequencyStep", 0);
  script.SleepStep = ini.ReadInteger(kSection, "SleepStep", 0);
  return script;
}

}  // namespace scanner
