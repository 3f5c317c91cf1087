// The scanner's message boxes and file dialogs on screen. Core code asks
// through OperatorMessages; windows ask for files through FileBrowser, so
// tests answer both from a script.
#pragma once

#include <QString>
#include <optional>

#include "scanner/operator_messages.h"

class QWidget;

namespace scanner_ui {

class FileBrowser {
 public:
  virtual ~FileBrowser() = default;
  // An existing file, or nothing when the operator cancelled. filter uses
  // Qt's "Name (*.ext);;All files (*)" form.
  virtual std::optional<QString> OpenFileName(const QString& caption, const QString& folder,
                                              const QString& filter) = 0;
};

class QtOperatorBoxes final : public scanner::OperatorMessages, public FileBrowser {
 public:
  explicit QtOperatorBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void ShowError(std::string_view text) override;
  void ShowWarning(std::string_view text) override;
  scanner::Answer AskYesNo(std::string_view text, scanner::Answer defaultButton) override;
  std::optional<std::string> AskText(std::string_view caption, std::string_view prompt) override;
  std::optional<QString> OpenFileName(const QString& caption, const QString& folder,
                                      const QString& filter) override;

 private:
  QWidget* parent_;
};

}  // namespace scanner_ui
