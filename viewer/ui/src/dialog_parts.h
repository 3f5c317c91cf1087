#pragma once

// Widgets the profile dialogs share: lists of marks, form pages, the note
// that explains a page and the button row.

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace viewer_ui {

class THelpBrowser;

// A list of object or point names with room for a six-character name.
QComboBox* NameList(QWidget* parent);
// A list of fixed entries ("Begin", "Middle", "End").
QComboBox* FixedList(QWidget* parent, const std::vector<const char*>& entries);
// Replaces the entries and chooses `chosen` (-1 for none) without
// announcing it.
void FillNames(QComboBox* combo, const std::vector<std::string>& names, int chosen);

QWidget* FormPage(QWidget* parent, QFormLayout*& form);

// A framed, read-only, wrapped text that explains its page.
QLabel* PageNote(const QString& text, QWidget* parent);

// OK (default), optionally "&Apply", Cancel and "&Help" under the dialog's
// pages: Cancel rejects and Help shows the page `topic` names.
struct DialogButtons {
  QDialogButtonBox* Box = nullptr;
  QPushButton* Ok = nullptr;
  QPushButton* Apply = nullptr;
};
DialogButtons MakeButtons(QDialog* dialog, THelpBrowser* help, bool withApply, std::function<QString()> topic);

}  // namespace viewer_ui
