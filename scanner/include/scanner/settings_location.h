// Which of the settings files plays which role, and the scanner's working
// folder. The settings folder itself is userdirs::SettingsFolder.
#pragma once

#include <filesystem>

namespace scanner {

struct SettingsFiles {
  std::filesystem::path scannerPath;   // settings folder + "scanner.ini"
  std::filesystem::path operatorPath;  // named in General/OperatorSettings, else scannerPath
  std::filesystem::path managerPath;   // named in General/ManagerSettings, else scannerPath
  std::filesystem::path workingDir;    // ends with a separator
};

// Reads "scanner.ini" in settingsFolder: a named file that does not exist
// (or no name) falls back to "scanner.ini" itself. Then tries to create the
// working folder of OperatorSettings/WorkingDir and, when it exists, its
// "Jobs" and "Macros" sub-folders; a working folder that is missing and
// cannot be made becomes settingsFolder, and nothing is created there.
SettingsFiles FindSettingsFiles(const std::filesystem::path& settingsFolder);

}  // namespace scanner
