/*
 * Builds the widgets the profile dialogs share: name and fixed combo boxes, form pages, framed
 * notes and the dialog button row. Each factory creates widgets under the given parent and returns
 * them, so Qt parenting owns them. FillNames is the one helper that changes an existing widget,
 * and it keeps its signals quiet while doing so.
 */
#include "dialog_parts.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "viewer_ui/help_browser.h"

namespace viewer_ui {

QComboBox* NameList(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  // A name the operator gave ("Cap R2") is wider than the letters.
  combo->setMinimumContentsLength(10);
  return combo;
}

QComboBox* FixedList(QWidget* parent, const std::vector<const char*>& entries) {
  auto* combo = new QComboBox(parent);
  for (const char* entry : entries) combo->addItem(QString::fromUtf8(entry));
  return combo;
}

void FillNames(QComboBox* combo, const std::vector<std::string>& names, int chosen) {
  // Clearing and refilling would otherwise emit index changes, including a pass through -1; the
  // blocker lifts when the function returns.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& name : names) combo->addItem(QString::fromStdString(name));
  combo->setCurrentIndex(chosen);
}

// The form is handed back through the reference so the caller can add rows. The stretch under it
// keeps the rows at the top of a taller page.
QWidget* FormPage(QWidget* parent, QFormLayout*& form) {
  auto* page = new QWidget(parent);
  form = new QFormLayout;
  // Fields keep their natural width instead of widening with the page.
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addStretch(1);
  return page;
}

QLabel* PageNote(const QString& text, QWidget* parent) {
  auto* note = new QLabel(text, parent);
  note->setFrameShape(QFrame::StyledPanel);
  note->setMargin(6);
  note->setWordWrap(true);
  note->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // About 46 average characters a line, so that a note keeps the dialog
  // narrow and takes three or four lines.
  note->setMinimumWidth(note->fontMetrics().averageCharWidth() * 46);
  return note;
}

DialogButtons MakeButtons(QDialog* dialog, THelpBrowser* help, bool withApply, std::function<QString()> topic) {
  DialogButtons buttons;
  buttons.Box = new QDialogButtonBox(dialog);
  buttons.Ok = buttons.Box->addButton(QDialogButtonBox::Ok);
  buttons.Ok->setDefault(true);
  buttons.Box->addButton(QDialogButtonBox::Cancel);
  if (withApply) buttons.Apply = buttons.Box->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
  QPushButton* helpButton = buttons.Box->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  // Only rejection is wired here, so the caller must connect the OK button or the box's accepted
  // signal itself; Apply stays null when withApply is false.
  QObject::connect(buttons.Box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // The topic callback is moved into the lambda and called at click time, so it can name whichever
  // page is current then; with a null help browser the click does nothing.
  QObject::connect(helpButton, &QPushButton::clicked, dialog, [help, topic = std::move(topic)] {
    if (help != nullptr) help->ShowTopic(topic());
  });
  return buttons;
}

}  // namespace viewer_ui
