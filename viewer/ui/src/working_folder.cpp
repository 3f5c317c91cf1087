#include "viewer_ui/working_folder.h"

#include <string>
#include <system_error>
#include <utility>

#include "ini/ini_file.h"
#include "userdirs/user_folders.h"

namespace viewer_ui {
namespace {

namespace fs = std::filesystem;

// The operator settings may live in a file of their own, named in
// "scanner.ini"; a name that does not lead to a file means "scanner.ini".
fs::path OperatorSettingsFile(const fs::path& settingsDir) {
  const fs::path scannerIni = settingsDir.string() + "scanner.ini";
  ini::IniFile scanner;
  scanner.Load(scannerIni);
  const std::string named = scanner.ReadString("General", "OperatorSettings", "");
  std::error_code error;
  if (named.empty() || !fs::is_regular_file(named, error)) return scannerIni;
  return named;
}

}  // namespace

WorkingFolders::WorkingFolders(std::filesystem::path workingDir, std::filesystem::path settingsDir)
    : working_(std::move(workingDir)), settings_(std::move(settingsDir)) {}

WorkingFolders WorkingFolders::FromSettings() {
  const fs::path settingsDir = userdirs::SettingsFolder(std::nullopt);
  ini::IniFile operatorIni;
  operatorIni.Load(OperatorSettingsFile(settingsDir));
  const std::string working = operatorIni.ReadString("OperatorSettings", "WorkingDir", "");
  std::error_code error;
  if (!working.empty()) fs::create_directory(working, error);
  if (working.empty() || !fs::is_directory(working, error)) {
    return WorkingFolders(settingsDir, settingsDir);
  }
  return WorkingFolders(userdirs::WithSeparator(working), settingsDir);
}

std::filesystem::path WorkingFolders::SubFolder(std::string_view name) const {
  std::filesystem::path withoutSeparator = working_.parent_path();
  if (working_.has_filename()) withoutSeparator = working_;
  std::error_code error;
  if (std::filesystem::equivalent(working_, settings_, error)) return withoutSeparator;
  const std::filesystem::path sub = withoutSeparator / std::string(name);
  std::filesystem::create_directories(sub, error);
  if (std::filesystem::is_directory(sub, error)) return sub;
  return withoutSeparator;
}

}  // namespace viewer_ui
