/*
 * Resolves the station's per-user settings and program-files folders from a switch, environment
 * variables and HOME, and reads settings files to find a role's file and the operator's working
 * folder. Every folder result goes through WithSeparator, so callers can append names directly.
 * Environment treats an empty variable as unset, which lets an empty SCANNER_CONFIG_DIR fall
 * through to the next choice.
 */
#include "userdirs/user_folders.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "ini/ini_file.h"

namespace userdirs {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStationFolderName = "kestra-station";

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace

fs::path WithSeparator(const fs::path& folder) {
  // Returning early keeps text.back() below from reading an empty string, and makes an empty
  // folder mean the current one.
  if (folder.empty()) return "./";
  std::string text = folder.string();
  // A path already ending in '/' is returned unchanged, so "/tmp/sw/" stays "/tmp/sw/".
  if (text.back() != '/') text.push_back('/');
  return text;
}

fs::path SettingsFolder(const std::optional<fs::path>& commandLineDir) {
  if (commandLineDir && !commandLineDir->empty()) return WithSeparator(*commandLineDir);
  if (auto dir = Environment("SCANNER_CONFIG_DIR")) return WithSeparator(*dir);
  // Environment never returns an empty string, so front() always has a character; a relative
  // XDG_CONFIG_HOME is skipped, not resolved against the current folder.
  if (auto xdg = Environment("XDG_CONFIG_HOME"); xdg && xdg->front() == '/') {
    return WithSeparator(fs::path(*xdg) / kStationFolderName);
  }
  if (auto home = Environment("HOME")) {
    return WithSeparator(fs::path(*home) / ".config" / kStationFolderName);
  }
  return WithSeparator(".");
}

fs::path ProgramFilesFolder() {
  if (auto dir = Environment("SCANNER_DATA_DIR")) return WithSeparator(*dir);
  if (auto xdg = Environment("XDG_DATA_HOME"); xdg && xdg->front() == '/') {
    return WithSeparator(fs::path(*xdg) / kStationFolderName);
  }
  if (auto home = Environment("HOME")) {
    return WithSeparator(fs::path(*home) / ".local" / "share" / kStationFolderName);
  }
  return WithSeparator(".");
}

fs::path NamedSettingsFile(const fs::path& scannerIni, std::string_view role) {
  ini::IniFile scanner;
  scanner.Load(scannerIni);
  const std::string name = scanner.ReadString("General", role, "");
  std::error_code error;
  // An empty value, or a name that is not an existing regular file, falls back to scannerIni; the
  // error_code keeps is_regular_file from throwing.
  if (name.empty() || !fs::is_regular_file(name, error)) return scannerIni;
  return name;
}

std::optional<fs::path> NamedWorkingFolder(const fs::path& operatorFile) {
  ini::IniFile operatorIni;
  operatorIni.Load(operatorFile);
  const std::string working = operatorIni.ReadString("OperatorSettings", "WorkingDir", "");
  if (working.empty()) return std::nullopt;
  std::error_code error;
  // The result of create_directory is not used: an existing folder and a failure both end in the
  // is_directory check, which alone decides the result.
  fs::create_directory(working, error);
  if (!fs::is_directory(working, error)) return std::nullopt;
  return working;
}

}  // namespace userdirs
