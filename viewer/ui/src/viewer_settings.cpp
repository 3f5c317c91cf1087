/*
 * Keeps the viewer's colour map under View/ColorMap in viewer.ini. Reading keeps ViewerSettings'
 * default when the file, the key or a known name is missing; writing loads the existing file first
 * so its other entries survive.
 */
#include "viewer_ui/viewer_settings.h"

#include <string>
#include <system_error>

namespace viewer_ui {

namespace {
constexpr const char* kViewSection = "View";
constexpr const char* kColorMapKey = "ColorMap";
}  // namespace

std::filesystem::path ViewerSettingsFile(const std::filesystem::path& settingsDir) {
  return settingsDir / "viewer.ini";
}

ViewerSettings ReadViewerSettings(const std::filesystem::path& file) {
  ini::IniFile ini;
  ini.Load(file);
  ViewerSettings settings;
  const std::string name = ini.ReadString(kViewSection, kColorMapKey, "");
  if (const auto map = viewer::ColorMapFromName(name)) settings.ColorMap = *map;
  return settings;
}

ini::IoResult WriteViewerSettings(const std::filesystem::path& file, const ViewerSettings& settings) {
  std::error_code ignored;
  // Errors creating the folder are ignored; only the results of Load and Save are returned.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  ini::IniFile ini;
  const ini::IoResult loaded = ini.Load(file);
  // A missing file is not an error: the entry is written into an empty ini. Any other load error
  // returns without writing.
  if (!loaded && loaded.error != std::errc::no_such_file_or_directory) return loaded;
  ini.WriteString(kViewSection, kColorMapKey, viewer::ColorMapName(settings.ColorMap));
  return ini.Save(file);
}

}  // namespace viewer_ui
