/*
 * Puts the core's operator messages on screen through Qt's standard message, input and file
 * dialogs, each owned by parent_ and titled "Scanner". Every text from the core goes through
 * BoxText first, which reads it as UTF-8 and strips carriage returns. The calls that can be
 * cancelled return an empty optional when the operator cancels.
 */
#include "scanner_ui/operator_boxes.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace scanner_ui {
namespace {

// The core's texts end lines with "\r\n", as the job files do; a box shows
// only "\n".
QString BoxText(std::string_view text) {
  // The explicit length means the view needs no terminating null, and a "\r\n" ending becomes a
  // plain "\n".
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).remove(QLatin1Char('\r'));
}

const QString kCaption = QStringLiteral("Scanner");

}  // namespace

void QtOperatorBoxes::ShowError(std::string_view text) { QMessageBox::critical(parent_, kCaption, BoxText(text)); }

void QtOperatorBoxes::ShowWarning(std::string_view text) { QMessageBox::warning(parent_, kCaption, BoxText(text)); }

scanner::Answer QtOperatorBoxes::AskYesNo(std::string_view text, scanner::Answer defaultButton) {
  // Uses the warning icon. Any default other than Yes makes No the default button.
  const auto pressed = QMessageBox::warning(
      parent_, kCaption, BoxText(text), QMessageBox::Yes | QMessageBox::No,
      defaultButton == scanner::Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
  // Anything but a Yes press, such as closing the box, gives No.
  return pressed == QMessageBox::Yes ? scanner::Answer::Yes : scanner::Answer::No;
}

std::optional<std::string> QtOperatorBoxes::AskText(std::string_view caption, std::string_view prompt) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, BoxText(caption), BoxText(prompt), QLineEdit::Normal, {}, &ok);
  // Cancel clears ok. An accepted empty entry still returns an empty string, not nullopt.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

std::optional<QString> QtOperatorBoxes::OpenFileName(const QString& caption, const QString& folder,
                                                     const QString& filter) {
  const QString name = QFileDialog::getOpenFileName(parent_, caption, folder, filter);
  // The file dialog returns an empty name when cancelled, so an empty name is reported as no
  // choice.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace scanner_ui
