#include "scanner/settings_location.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "scanner/common_constants.h"
#include "scanner/settings_ini.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

fs::path WithSeparator(fs::path folder) {
  std::string text = folder.string();
  if (text.empty()) text = ".";
  if (text.back() != '/') text += '/';
  return text;
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

fs::path NamedFileOr(const TZarventIniFile& scannerIni, std::string_view key,
                     const fs::path& fallback) {
  const std::string name = scannerIni.ReadString("General", key, "");
  std::error_code error;
  if (name.empty() || !fs::is_regular_file(name, error)) return fallback;
  return name;
}

}  // namespace

fs::path SettingsFolder(const std::optional<fs::path>& commandLineDir) {
  if (commandLineDir && !commandLineDir->empty()) return WithSeparator(*commandLineDir);
  if (auto dir = Environment("SCANNER_CONFIG_DIR")) return WithSeparator(*dir);
  if (auto xdg = Environment("XDG_CONFIG_HOME"); xdg && xdg->front() == '/') {
    return WithSeparator(fs::path(*xdg) / "kestra-station");
  }
  if (auto home = Environment("HOME")) return WithSeparator(fs::path(*home) / ".config" / "kestra-station");
  return WithSeparator(".");
}

fs::path ProgramFilesFolder() {
  if (auto dir = Environment("SCANNER_DATA_DIR")) return WithSeparator(*dir);
  if (auto xdg = Environment("XDG_DATA_HOME"); xdg && xdg->front() == '/') {
    return WithSeparator(fs::path(*xdg) / "kestra-station");
  }
  if (auto home = Environment("HOME")) {
    return WithSeparator(fs::path(*home) / ".local" / "share" / "kestra-station");
  }
  return WithSeparator(".");
}

SettingsFiles FindSettingsFiles(const fs::path& settingsFolder) {
  const fs::path folder = WithSeparator(settingsFolder);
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
