#include "userdirs/user_folders.h"

#include <cstdlib>
#include <string>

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
  if (folder.empty()) return "./";
  std::string text = folder.string();
  if (text.back() != '/') text.push_back('/');
  return text;
}

fs::path SettingsFolder(const std::optional<fs::path>& commandLineDir) {
  if (commandLineDir && !commandLineDir->empty()) return WithSeparator(*commandLineDir);
  if (auto dir = Environment("SCANNER_CONFIG_DIR")) return WithSeparator(*dir);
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

}  // namespace userdirs
