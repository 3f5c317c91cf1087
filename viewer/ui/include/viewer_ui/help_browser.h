// The viewer's help window: its pages in share/kestra-station/viewer/help/.
#pragma once

#include "helpview/help_window.h"

namespace viewer_ui {

class THelpBrowser : public helpview::THelpWindow {
 public:
  explicit THelpBrowser(QWidget* parent = nullptr)
      : helpview::THelpWindow(QStringLiteral("Viewer Help"), QStringLiteral("viewer"), parent) {}
};

}  // namespace viewer_ui
