/*
 * A two-page dialog, Move and Rotate, whose combo boxes edit the choices held in a
 * TTransformationModel. Prepare must run before the controls do anything: it builds the model from
 * a profile and the choices, then fills each combo and sets its selection from the model. After
 * that, each selection change goes straight to the model's setter. OK asks the model to apply the
 * current page's transformation and calls OnChanged only when the model reports a change. The
 * showing_ flag stops Prepare's own refills from being sent back into the model.
 */
#include "viewer_ui/transformation_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "viewer_ui/help_browser.h"

namespace viewer_ui {

namespace {

// Replaces the entries. A chosen index of -1, which the model uses for an empty list, leaves no
// current item.
void FillNames(QComboBox* combo, const std::vector<std::string>& names, int chosen) {
  combo->clear();
  for (const std::string& name : names) combo->addItem(QString::fromStdString(name));
  combo->setCurrentIndex(chosen);
}

QComboBox* NameList(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  // Room for a point or object name as the tool pages show it.
  combo->setMinimumContentsLength(10);
  return combo;
}

// Returns the page and passes its form layout back through `form`; the trailing stretch keeps the
// rows at the top of the page.
QWidget* FormPage(QWidget* parent, QFormLayout*& form) {
  auto* page = new QWidget(parent);
  form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addStretch(1);
  return page;
}

}  // namespace

TTransformationDialog::TTransformationDialog(THelpBrowser* help, QWidget* parent) : QDialog(parent), help_(help) {
  setObjectName(QStringLiteral("TransformationDialog"));
  setWindowTitle(QStringLiteral("Transformation"));
  pages_ = new QTabWidget(this);
  pages_->addTab(MakeMovePage(), QStringLiteral("Move"));
  pages_->addTab(MakeRotatePage(), QStringLiteral("Rotate"));

  auto* buttons = new QDialogButtonBox(this);
  // OK runs Ok() through clicked, and the button box's accepted signal is left unconnected. Close
  // emits rejected, which rejects the dialog.
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setDefault(true);
  buttons->addButton(QDialogButtonBox::Close);
  QPushButton* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  connect(ok, &QPushButton::clicked, this, &TTransformationDialog::Ok);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] {
    // Shows the help topic of whichever page is current; without a help browser the button does
    // nothing.
    if (help_ != nullptr) help_->ShowTopic(HelpTopic());
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
}

QWidget* TTransformationDialog::MakeMovePage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  moveA_ = NameList(page);
  moveB_ = NameList(page);
  method_ = new QComboBox(page);
  // The item order is the index passed to SetMethod, which the model later uses in kMoveMethods.
  method_->addItems({QStringLiteral("X and Z"), QStringLiteral("X only"), QStringLiteral("Z only")});
  form->addRow(QStringLiteral("Point &A:"), moveA_);
  form->addRow(QStringLiteral("Point &B:"), moveB_);
  form->addRow(QStringLiteral("&Method:"), method_);
  connect(moveA_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // model_ is empty until Prepare and showing_ is set while Prepare refills, so neither early
    // changes nor refill changes reach the model. The same guard is on every combo.
    if (!showing_ && model_) model_->SetMovePointA(index);
  });
  connect(moveB_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetMovePointB(index);
  });
  connect(method_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetMethod(index);
  });
  return page;
}

QWidget* TTransformationDialog::MakeRotatePage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  rotatePoint_ = NameList(page);
  lineA_ = NameList(page);
  lineB_ = NameList(page);
  // kRotateNote is read as Latin-1; the label text can be selected but not edited.
  note_ = new QLabel(QString::fromLatin1(kRotateNote), page);
  note_->setFrameShape(QFrame::StyledPanel);
  note_->setMargin(6);
  note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  form->addRow(QStringLiteral("&Point:"), rotatePoint_);
  form->addRow(QStringLiteral("Line &A:"), lineA_);
  form->addRow(QStringLiteral("Line &B:"), lineB_);
  form->addRow(note_);
  connect(rotatePoint_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetRotatePoint(index);
  });
  connect(lineA_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetLineA(index);
  });
  connect(lineB_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetLineB(index);
  });
  return page;
}

void TTransformationDialog::Prepare(viewer::TProfile& profile, TransformChoices choices) {
  // emplace replaces any model from an earlier Prepare, so indices from a previous profile do not
  // carry over.
  model_.emplace(profile, std::move(choices));
  showing_ = true;
  FillNames(moveA_, model_->MovePointNames(), model_->MovePointA());
  FillNames(moveB_, model_->MovePointNames(), model_->MovePointB());
  // The method list is fixed, so only its selection is restored.
  method_->setCurrentIndex(model_->Method());
  FillNames(rotatePoint_, model_->RotatePointNames(), model_->RotatePoint());
  FillNames(lineA_, model_->LineNames(), model_->LineA());
  FillNames(lineB_, model_->LineNames(), model_->LineB());
  showing_ = false;
}

QString TTransformationDialog::HelpTopic() const {
  // The tab index is read as a TransformPage because the pages were added Move first and Rotate
  // second.
  return QString::fromLatin1(TransformPageTopic(static_cast<TransformPage>(pages_->currentIndex())));
}

void TTransformationDialog::Ok() {
  if (!model_) return;
  // Refused and Unchanged results end here with no call; only Changed reaches OnChanged, and only
  // if it is set.
  if (model_->Accept(static_cast<TransformPage>(pages_->currentIndex())) != TTransformationModel::OkResult::Changed) {
    return;
  }
  if (OnChanged) OnChanged();
}

}  // namespace viewer_ui
