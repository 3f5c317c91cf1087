#include "scanner/settings_location.h"

#include <string>
#include <system_error>

#include "scanner/common_constants.h"
#include "scanner/settings_ini.h"
#include "userdirs/user_folders.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

fs::path NamedFileOr(const TZarventIniFile& scannerIni, std::string_view key,
                     const fs::path& fallback) {
  const std::string name = scannerIni.ReadString("General", key, "");
  std::error_code error;
  if (name.empty() || !fs::is_regular_file(name, error)) return fallback;
  return name;
}

}  // namespace

SettingsFiles FindSettingsFiles(const fs::path& settingsFolder) {
  const fs::path folder = userdirs::WithSeparator(settingsFolder);
  SettingsFiles files;
  files.scannerPath = folder.string() + std::string(kScannerIni);
  const TZarventIniFile scannerIni(files.scannerPath);
  files.operatorPath = NamedFileOr(scannerIni, "OperatorSettings", files.scannerPath);
  files.managerPath = NamedFileOr(scannerIni, "ManagerSettings", files.scannerPath);

  const TZarventIniFile operatorIni(files.operatorPath);
  const std::string working = operatorIni.ReadString("OperatorSettings", "WorkingDir", "");
  std::error_code error;
  if (!working.empty()) fs::create_directory(working, error);
  if (!working.empty() && fs::is_directory(working, error)) {
    // Appended without a separator: a configured folder is expected to end with one.
    fs::create_directory(working + std::string(kJobsDir), error);
    fs::create_directory(working + std::string(kMacrosDir), error);
    files.workingDir = working;
  } else {
    files.workingDir = folder;
  }
  return files;
}

}  // namespace scanner
