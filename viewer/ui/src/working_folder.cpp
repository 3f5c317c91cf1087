/*
 * Finds where the viewer works. FromSettings takes the operator's working folder named in the
 * scanner settings file, or the settings folder when none is named. SubFolder gives a named folder
 * inside the working folder, creating it when needed.
 */
#include "viewer_ui/working_folder.h"

#include <string>
#include <system_error>
#include <utility>

#include "userdirs/user_folders.h"

namespace viewer_ui {
namespace fs = std::filesystem;

WorkingFolders::WorkingFolders(std::filesystem::path workingDir, std::filesystem::path settingsDir)
    : working_(std::move(workingDir)), settings_(std::move(settingsDir)) {}

WorkingFolders WorkingFolders::FromSettings() {
  const fs::path settingsDir = userdirs::SettingsFolder(std::nullopt);
  // The file name is joined to the folder as text, not with the / operator.
  const fs::path operatorFile = userdirs::NamedSettingsFile(settingsDir.string() + "scanner.ini", "OperatorSettings");
  const std::optional<fs::path> working = userdirs::NamedWorkingFolder(operatorFile);
  if (!working) return WorkingFolders(settingsDir, settingsDir);
  return WorkingFolders(userdirs::WithSeparator(*working), settingsDir);
}

std::filesystem::path WorkingFolders::SubFolder(std::string_view name) const {
  // A path ending in a separator has an empty file name, so parent_path only drops that separator:
  // "C:/work/" gives "C:/work".
  std::filesystem::path withoutSeparator = working_.parent_path();
  if (working_.has_filename()) withoutSeparator = working_;
  std::error_code error;
  // When the working folder is the settings folder, no subfolder is made; if the comparison fails,
  // error is set and the result is false.
  if (std::filesystem::equivalent(working_, settings_, error)) return withoutSeparator;
  const std::filesystem::path sub = withoutSeparator / std::string(name);
  std::filesystem::create_directories(sub, error);
  // If the folder could not be made, the working folder itself is used.
  if (std::filesystem::is_directory(sub, error)) return sub;
  return withoutSeparator;
}

}  // namespace viewer_ui
