#include "viewer_ui/working_folder.h"

#include <optional>
#include <system_error>
#include <utility>

#include "scanner/settings_location.h"

namespace viewer_ui {

WorkingFolders::WorkingFolders(std::filesystem::path workingDir, std::filesystem::path settingsDir)
    : working_(std::move(workingDir)), settings_(std::move(settingsDir)) {}

WorkingFolders WorkingFolders::FromSettings() {
  const std::filesystem::path settingsDir = scanner::SettingsFolder(std::nullopt);
  const scanner::SettingsFiles files = scanner::FindSettingsFiles(settingsDir);
  return WorkingFolders(files.workingDir, settingsDir);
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
