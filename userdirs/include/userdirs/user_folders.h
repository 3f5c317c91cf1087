// The per-user folders the station's programs share: where the settings
// files live and where a program keeps the files others look for beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace userdirs {

// The folder that holds "scanner.ini" and the programs' other settings
// files, in this order of precedence:
//   1. commandLineDir (a program's --config-dir switch) when given,
//   2. the environment variable SCANNER_CONFIG_DIR when set and not empty,
//   3. $XDG_CONFIG_HOME/kestra-station/ when XDG_CONFIG_HOME is an absolute path,
//   4. $HOME/.config/kestra-station/, and the current folder without HOME.
// The result always ends with a path separator, because sub-folder names
// are appended to it without one. The folder is not created here.
std::filesystem::path SettingsFolder(const std::optional<std::filesystem::path>& commandLineDir);

// Where a program keeps the files that other programs look for beside the
// executable ("temp.sct" for the point-cloud program, the run script): the
// program's own folder is not writable on Linux. In this order:
//   1. the environment variable SCANNER_DATA_DIR when set and not empty,
//   2. $XDG_DATA_HOME/kestra-station/ when XDG_DATA_HOME is an absolute path,
//   3. $HOME/.local/share/kestra-station/, and the current folder without HOME.
// Ends with a path separator; the folder is not created here.
std::filesystem::path ProgramFilesFolder();

// folder with exactly one trailing '/'; "./" for an empty path.
std::filesystem::path WithSeparator(const std::filesystem::path& folder);

// The file that holds one role's settings ("OperatorSettings",
// "ManagerSettings"): the file that key of section "General" in scannerIni
// names, when it names an existing file; otherwise scannerIni itself.
std::filesystem::path NamedSettingsFile(const std::filesystem::path& scannerIni, std::string_view role);

// The working folder that key "WorkingDir" of section "OperatorSettings" in
// operatorFile names, as written there, created when it is missing; nothing
// when none is named or it cannot be made.
std::optional<std::filesystem::path> NamedWorkingFolder(const std::filesystem::path& operatorFile);

}  // namespace userdirs
