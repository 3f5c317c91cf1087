// The scanner's About box: its name and version.
#pragma once

#include <QDialog>

namespace scanner_ui {

inline constexpr const char* kScannerVersion = "2.1.5.2";

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* parent = nullptr);
};

}  // namespace scanner_ui
