#pragma once

#include <filesystem>

#include "ini/ini_file.h"
#include "viewer/color_map.h"

namespace viewer_ui {

// What the viewer keeps for its user between runs, in "viewer.ini" in the
// per-user settings folder.
struct ViewerSettings {
  viewer::ColorMap ColorMap = viewer::ColorMap::Shading;
};

// settingsDir + "viewer.ini".
std::filesystem::path ViewerSettingsFile(const std::filesystem::path& settingsDir);

// A missing file, a missing key or a name the viewer does not know gives
// the default for that setting: a damaged file never stops the viewer.
ViewerSettings ReadViewerSettings(const std::filesystem::path& file);

// Changes only the viewer's own keys, so that comments and keys someone
// added by hand survive; makes the folder when it is missing. The file is
// replaced whole or not at all.
ini::IoResult WriteViewerSettings(const std::filesystem::path& file, const ViewerSettings& settings);

}  // namespace viewer_ui
