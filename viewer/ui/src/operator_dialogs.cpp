/*
 * Puts Qt's standard message boxes and file dialogs behind the OperatorDialogs calls, each
 * parented to parent_, with the message boxes all titled Viewer.
 */
#include "viewer_ui/operator_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace viewer_ui {

void QtOperatorDialogs::Information(const QString& text) {
  QMessageBox::information(parent_, QStringLiteral("Viewer"), text);
}

void QtOperatorDialogs::Error(const QString& text) {
  QMessageBox::critical(parent_, QStringLiteral("Viewer"), text);
}

// Yes is the default button; closing the box any other way returns a value other than Yes, which
// counts as no.
bool QtOperatorDialogs::WarningYesNo(const QString& text) {
  return QMessageBox::warning(parent_, QStringLiteral("Viewer"), text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes) == QMessageBox::Yes;
}

std::optional<QString> QtOperatorDialogs::OpenFileName(const QString& caption, const QString& folder,
                                                       const QString& filter) {
  const QString name = QFileDialog::getOpenFileName(parent_, caption, folder, filter);
  // Qt returns an empty string when the dialog is cancelled, so an empty name is reported as no
  // choice.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtOperatorDialogs::SaveFileName(const QString& caption, const QString& folder,
                                                       const QString& filter) {
  const QString name = QFileDialog::getSaveFileName(parent_, caption, folder, filter);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace viewer_ui
