// The scanner's help window: its pages in share/kestra-station/scanner/help/.
#pragma once

#include "helpview/help_window.h"

namespace scanner_ui {

class THelpWindow : public helpview::THelpWindow {
 public:
  explicit THelpWindow(QWidget* parent = nullptr)
      : helpview::THelpWindow(QStringLiteral("Scanner Help"), QStringLiteral("scanner"), parent) {}
};

}  // namespace scanner_ui
