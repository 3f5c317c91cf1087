#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace viewer_ui {

// Everything the viewer asks of or tells the operator goes through here, so
// that tests and the batch mode answer from a script instead of a modal box.
class OperatorDialogs {
 public:
  virtual ~OperatorDialogs() = default;

  virtual void Information(const QString& text) = 0;
  virtual void Error(const QString& text) = 0;
  // A warning the operator answers with Yes (true) or No.
  virtual bool WarningYesNo(const QString& text) = 0;
  // A file to open or to save, or nothing when the operator cancelled.
  // `filter` uses Qt's "Name (*.ext);;All files (*)" form.
  virtual std::optional<QString> OpenFileName(const QString& caption, const QString& folder,
                                              const QString& filter) = 0;
  virtual std::optional<QString> SaveFileName(const QString& caption, const QString& folder,
                                              const QString& filter) = 0;
};

// Message boxes and file dialogs on screen, parented to `parent`.
class QtOperatorDialogs final : public OperatorDialogs {
 public:
  explicit QtOperatorDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Information(const QString& text) override;
  void Error(const QString& text) override;
  bool WarningYesNo(const QString& text) override;
  std::optional<QString> OpenFileName(const QString& caption, const QString& folder,
                                      const QString& filter) override;
  std::optional<QString> SaveFileName(const QString& caption, const QString& folder,
                                      const QString& filter) override;

 private:
  QWidget* parent_;
};

}  // namespace viewer_ui
