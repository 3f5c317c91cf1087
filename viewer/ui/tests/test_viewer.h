#pragma once

#include <QString>

#include "scripted_dialogs.h"
#include "viewer_ui/main_window.h"
#include "viewer_ui/viewer_factory.h"
#include "viewer_ui/working_folder.h"

namespace viewer_ui::testing {

// A viewer as the program builds it, with scripted dialogs; its working
// folder is workDir and its settings folder workDir/settings.
struct Viewer {
  explicit Viewer(const QString& workDir)
      : window(factory, dialogs, WorkingFolders((workDir + "/").toStdString(), (workDir + "/settings/").toStdString())) {}
  TViewerFactory factory;
  ScriptedDialogs dialogs;
  TMainWindow window;
};

}  // namespace viewer_ui::testing
