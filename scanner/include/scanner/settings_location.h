// Where the scanner's settings files are and which file plays which role.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace scanner {

// The folder that holds "scanner.ini", in this order of precedence:
//   1. commandLineDir (the --config-dir switch) when given,
//   2. the environment variable SCANNER_CONFIG_DIR when set and not empty,
//   3. $XDG_CONFIG_HOME/kestra-station/ when XDG_CONFIG_HOME is an absolute path,
//   4. $HOME/.config/kestra-station/, and the current folder without HOME.
// The result always ends with a path separator, because sub-folder names
// are appended to it without one.
std::filesystem::path SettingsFolder(const std::optional<std::filesystem::path>& commandLineDir);

// Where the scanner keeps the files that other programs look for beside the
// executable ("temp.sct" for the point-cloud program, the run script): the
// program's own folder is not writable on Linux. In this order:
//   1. the environment variable SCANNER_DATA_DIR when set and not empty,
//   2. $XDG_DATA_HOME/kestra-station/ when XDG_DATA_HOME is an absolute path,
//   3. $HOME/.local/share/kestra-station/, and the current folder without HOME.
// Ends with a path separator; the folder is not created here.
std::filesystem::path ProgramFilesFolder();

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
