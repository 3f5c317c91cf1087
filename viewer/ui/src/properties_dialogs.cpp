/*
 * Builds the object-properties and point-properties dialogs, each a single tab with a list of
 * marks and fields for the chosen one, over a model that keeps the edits. ShowFor makes a fresh
 * model for a piece of work and a starting index, fills the widgets from it and opens the dialog.
 * Widget signals write into the model unless showing_ is set. ShowModel raises that flag while it
 * fills the widgets itself, so refilling never loops back into the model. Apply hands the edits to
 * the model, reports a refusal through the operator dialogs and otherwise redisplays the model; Ok
 * closes only after Apply succeeds.
 */
#include "viewer_ui/properties_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialog_parts.h"
#include "viewer_ui/operator_dialogs.h"

namespace viewer_ui {

namespace {

// A name field capped at the marks' name length, wide enough for about six wide letters plus a
// margin.
QLineEdit* NameEdit(QWidget* parent) {
  auto* name = new QLineEdit(parent);
  name->setMaxLength(kMaxMarkNameLength);
  name->setMinimumWidth(name->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWW")) + 12);
  return name;
}

// The dialogs have one page, "Properties", as a tab like the others.
QTabWidget* OnePage(QWidget* parent, QFormLayout*& form) {
  auto* pages = PageTabs(parent);
  pages->addTab(FormPage(pages, form), QStringLiteral("Properties"));
  return pages;
}

}  // namespace

TObjectPropertiesDialog::TObjectPropertiesDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), help_(help), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ObjectPropertiesDialog"));
  setWindowTitle(QStringLiteral("Object Properties"));
  QFormLayout* form = nullptr;
  QTabWidget* pages = OnePage(this, form);
  // The extension and cut-off rows keep their labels as members, so ShowModel can hide each row as
  // a whole.
  object_ = NameList(this);
  name_ = NameEdit(this);
  extension_ = new QSpinBox(this);
  extension_->setRange(viewer::kMinExtension, viewer::kMaxExtension);
  extension_->setSingleStep(kExtensionStep);
  extension_->setSuffix(QStringLiteral(" %"));
  extensionLabel_ = new QLabel(QStringLiteral("&Extension:"), this);
  extensionLabel_->setBuddy(extension_);
  form->addRow(QStringLiteral("&Object:"), object_);
  form->addRow(QStringLiteral("&Name:"), name_);
  form->addRow(extensionLabel_, extension_);
  cutoff_ = new QComboBox(this);
  for (const std::string& choice : CutoffChoices()) cutoff_->addItem(QString::fromStdString(choice));
  cutoffLabel_ = new QLabel(QStringLiteral("&Cut-off:"), this);
  cutoffLabel_->setBuddy(cutoff_);
  form->addRow(cutoffLabel_, cutoff_);

  const DialogButtons buttons = MakeButtons(this, help_, true, [this] { return HelpTopic(); });
  connect(buttons.Ok, &QPushButton::clicked, this, &TObjectPropertiesDialog::Ok);
  connect(buttons.Apply, &QPushButton::clicked, this, &TObjectPropertiesDialog::Apply);
  // Choosing another object loads its fields into the model and redisplays, which drops any
  // unapplied edits of the previous one.
  connect(object_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showing_ || !model_) return;
    model_->SetChosen(index);
    ShowModel();
  });
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!showing_ && model_) model_->SetName(text.toStdString());
  });
  // Guarded by showing_ because setValue in ShowModel also emits this signal.
  connect(extension_, &QSpinBox::valueChanged, this, [this](int value) {
    if (!showing_ && model_) model_->SetExtension(value);
  });
  connect(cutoff_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetCutoff(index);
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons.Box);
}

void TObjectPropertiesDialog::ShowFor(const TProfileWork& work, int objectIndex) {
  // A new model each time, so edits from the last opening are not kept.
  model_.emplace(work, objectIndex);
  ShowModel();
  // open() shows the dialog window-modal and returns at once; the buttons drive the rest.
  open();
}

void TObjectPropertiesDialog::ShowModel() {
  showing_ = true;
  FillNames(object_, model_->ObjectNames(), model_->Chosen());
  name_->setText(QString::fromStdString(model_->Name()));
  extension_->setValue(model_->Extension());
  extensionLabel_->setVisible(model_->ExtensionShown());
  extension_->setVisible(model_->ExtensionShown());
  cutoff_->setCurrentIndex(model_->Cutoff());
  cutoffLabel_->setVisible(model_->CutoffShown());
  cutoff_->setVisible(model_->CutoffShown());
  showing_ = false;
}

QString TObjectPropertiesDialog::HelpTopic() const { return QString::fromLatin1(kObjectPropertiesTopic); }

// Returns false only on a refusal, so Ok keeps the dialog open; with no model there is nothing to
// apply, and that counts as success.
bool TObjectPropertiesDialog::Apply() {
  if (!model_) return true;
  const DialogOutcome outcome = model_->Apply();
  if (outcome.What == DialogOutcome::Kind::Refused) {
    dialogs_.Error(QString::fromStdString(outcome.Message));
    return false;
  }
  // Redisplays after applying, since the model rebuilt its list and the chosen entry may sit at
  // another index.
  ShowModel();
  // OnChanged runs only for a Done outcome and only when a handler is set.
  if (outcome.What == DialogOutcome::Kind::Done && OnChanged) OnChanged();
  return true;
}

void TObjectPropertiesDialog::Ok() {
  if (Apply()) accept();
}

TPointPropertiesDialog::TPointPropertiesDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), help_(help), dialogs_(dialogs) {
  setObjectName(QStringLiteral("PointPropertiesDialog"));
  setWindowTitle(QStringLiteral("Point Properties"));
  QFormLayout* form = nullptr;
  QTabWidget* pages = OnePage(this, form);
  point_ = NameList(this);
  name_ = NameEdit(this);
  form->addRow(QStringLiteral("&Point:"), point_);
  form->addRow(QStringLiteral("&Name:"), name_);

  const DialogButtons buttons = MakeButtons(this, help_, true, [this] { return HelpTopic(); });
  connect(buttons.Ok, &QPushButton::clicked, this, &TPointPropertiesDialog::Ok);
  connect(buttons.Apply, &QPushButton::clicked, this, &TPointPropertiesDialog::Apply);
  // As in the object dialog, switching points reloads the name and drops an unapplied edit.
  connect(point_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showing_ || !model_) return;
    model_->SetChosen(index);
    ShowModel();
  });
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!showing_ && model_) model_->SetName(text.toStdString());
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons.Box);
}

void TPointPropertiesDialog::ShowFor(const TProfileWork& work, int pointIndex) {
  model_.emplace(work, pointIndex);
  ShowModel();
  open();
}

void TPointPropertiesDialog::ShowModel() {
  showing_ = true;
  FillNames(point_, model_->PointNames(), model_->Chosen());
  name_->setText(QString::fromStdString(model_->Name()));
  showing_ = false;
}

QString TPointPropertiesDialog::HelpTopic() const { return QString::fromLatin1(kPointPropertiesTopic); }

// Same contract as the object dialog's Apply: false only when the model refuses the name.
bool TPointPropertiesDialog::Apply() {
  if (!model_) return true;
  const DialogOutcome outcome = model_->Apply();
  if (outcome.What == DialogOutcome::Kind::Refused) {
    dialogs_.Error(QString::fromStdString(outcome.Message));
    return false;
  }
  ShowModel();
  if (outcome.What == DialogOutcome::Kind::Done && OnChanged) OnChanged();
  return true;
}

void TPointPropertiesDialog::Ok() {
  if (Apply()) accept();
}

}  // namespace viewer_ui
