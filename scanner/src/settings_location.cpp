/*
 * Builds the paths of the scanner, operator and manager settings files from one settings folder
 * and chooses the working folder. The operator and manager files are named through the scanner
 * file's path. A working folder named in the operator file gets its jobs and macros subfolders
 * before it is used; otherwise the settings folder is the working folder.
 */
#include "scanner/settings_location.h"

#include <string>
#include <system_error>

#include "scanner/common_constants.h"
#include "userdirs/user_folders.h"

namespace scanner {
namespace fs = std::filesystem;

SettingsFiles FindSettingsFiles(const fs::path& settingsFolder) {
  const fs::path folder = userdirs::WithSeparator(settingsFolder);
  SettingsFiles files;
  files.scannerPath = folder.string() + std::string(kScannerIni);
  files.operatorPath = userdirs::NamedSettingsFile(files.scannerPath, "OperatorSettings");
  files.managerPath = userdirs::NamedSettingsFile(files.scannerPath, "ManagerSettings");
  if (const std::optional<fs::path> working = userdirs::NamedWorkingFolder(files.operatorPath)) {
    // Appended without a separator: a configured folder is expected to end with one.
    std::error_code error;
    // The error code is never read, so a subfolder that already exists or cannot be made still
    // leaves the named working folder chosen.
    fs::create_directory(working->string() + std::string(kJobsDir), error);
    fs::create_directory(working->string() + std::string(kMacrosDir), error);
    files.workingDir = *working;
  } else {
    files.workingDir = folder;
  }
  return files;
}

}  // namespace scanner
