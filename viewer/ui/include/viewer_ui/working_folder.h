#pragma once

#include <filesystem>
#include <string_view>

namespace viewer_ui {

// The folders the viewer's file dialogs start in. The viewer shares the
// station's settings with the scanner: the working folder is the one the
// operator settings name, read from the per-user settings folder.
class WorkingFolders {
 public:
  // workingDir ends with a separator; settingsDir is where "scanner.ini" lives.
  WorkingFolders(std::filesystem::path workingDir, std::filesystem::path settingsDir);

  // Reads OperatorSettings/WorkingDir from the operator settings file named
  // in "scanner.ini" (or "scanner.ini" itself); creates that folder when it is
  // missing and can be made, and falls back to the settings folder when it
  // is not there afterwards.
  static WorkingFolders FromSettings();

  const std::filesystem::path& WorkingDir() const { return working_; }
  // Where "scanner.ini" and the viewer's own "viewer.ini" live.
  const std::filesystem::path& SettingsDir() const { return settings_; }

  // "Jobs", "Import", "Export", "Macros" or "Profiles" under the working
  // folder, made when missing; the working folder itself when the sub-folder
  // cannot be made or the working folder is the settings folder.
  std::filesystem::path SubFolder(std::string_view name) const;

 private:
  std::filesystem::path working_;
  std::filesystem::path settings_;
};

}  // namespace viewer_ui
