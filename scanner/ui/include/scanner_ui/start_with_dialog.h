// The "Start with" dialog the scanner shows when its command line names no
// job: a new job or an existing one.
#pragma once

#include <QDialog>

#include "scanner_ui/window_dialogs.h"

class QListWidget;

namespace scanner_ui {

class TStartWithForm : public QDialog {
  Q_OBJECT

 public:
  explicit TStartWithForm(QWidget* parent = nullptr);
  // The entry selected when OK was pressed or an entry double-clicked.
  StartChoice Choice() const { return choice_; }

 signals:
  void HelpRequested(const QString& topic);

 private:
  void Confirm();

  QListWidget* list_;
  StartChoice choice_ = StartChoice::NewJob;
};

}  // namespace scanner_ui
