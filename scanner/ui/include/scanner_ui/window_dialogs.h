// The main window's own questions and choices beside the core's message
// boxes: the save question with Cancel, the file to save to, and the
// "Start with" choice. Tests answer them from a script.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "scanner/main_window_rules.h"

class QWidget;

namespace scanner_ui {

// The entries of the "Start with" dialog, in order.
enum class StartChoice { NewJob = 0, OpenJob = 1 };

class WindowDialogs {
 public:
  virtual ~WindowDialogs() = default;
  // A box with Yes, No and Cancel.
  virtual scanner::SaveChangesAnswer AskSaveChanges(const QString& text) = 0;
  // The file to save to, starting at suggested; nothing when cancelled. An
  // existing file is only chosen once the operator agreed to replace it.
  virtual std::optional<QString> SaveFileName(const QString& caption, const QString& suggested,
                                              const QString& filter) = 0;
  // The "Start with" dialog; nothing when cancelled.
  virtual std::optional<StartChoice> ChooseStart() = 0;
};

class QtWindowDialogs final : public WindowDialogs {
 public:
  explicit QtWindowDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  scanner::SaveChangesAnswer AskSaveChanges(const QString& text) override;
  std::optional<QString> SaveFileName(const QString& caption, const QString& suggested,
                                      const QString& filter) override;
  std::optional<StartChoice> ChooseStart() override;
  // Where the "Start with" dialog's Help button goes.
  std::function<void(const QString& topic)> ShowHelp;

 private:
  QWidget* parent_;
};

}  // namespace scanner_ui
