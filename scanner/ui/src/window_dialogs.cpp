/*
 * Puts Qt's stock dialogs and the start dialog behind the window's dialog calls. Each method runs
 * one modal dialog on parent_ and turns its outcome into a plain value. Anything but an explicit
 * acceptance gives std::nullopt or Cancel.
 */
#include "scanner_ui/window_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "scanner_ui/start_with_dialog.h"

namespace scanner_ui {

scanner::SaveChangesAnswer QtWindowDialogs::AskSaveChanges(const QString& text) {
  const auto pressed = QMessageBox::question(parent_, QStringLiteral("Confirm"), text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                             QMessageBox::Yes);
  if (pressed == QMessageBox::Yes) return scanner::SaveChangesAnswer::Yes;
  if (pressed == QMessageBox::No) return scanner::SaveChangesAnswer::No;
  // Cancel also covers Escape and closing the box, since both return neither Yes nor No.
  return scanner::SaveChangesAnswer::Cancel;
}

std::optional<QString> QtWindowDialogs::SaveFileName(const QString& caption, const QString& suggested,
                                                     const QString& filter) {
  QFileDialog dialog(parent_, caption, suggested, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // When the typed name has no extension, the dialog appends ".job".
  dialog.setDefaultSuffix(QStringLiteral("job"));
  // An accepted dialog with no selected file is treated as a cancel, so front() is never called on
  // an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<StartChoice> QtWindowDialogs::ChooseStart() {
  TStartWithForm form(parent_);
  // ShowHelp is optional, so it is connected only when set. The form is the context object, so the
  // connection ends with the form.
  if (ShowHelp) QObject::connect(&form, &TStartWithForm::HelpRequested, &form, ShowHelp);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.Choice();
}

}  // namespace scanner_ui
