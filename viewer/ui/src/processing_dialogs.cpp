/*
 * Builds the three Processing dialogs: Add, Calculate and Get. Each ShowFor call gives a dialog
 * fresh state from the work or processing passed in and opens it with open(). The Ok and Apply
 * buttons then hand the operator's choices to a model, or to GetSphereCentre, and report changes
 * through OnChanged. Add and Calculate keep their models in optionals that every slot checks
 * first, so their buttons do nothing before ShowFor.
 */
#include "viewer_ui/processing_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialog_parts.h"
#include "viewer_ui/area_marks.h"
#include "viewer_ui/operator_dialogs.h"

namespace viewer_ui {

namespace {

// Wraps one form page in a tab widget so the single-page dialogs match the tabbed Calculate
// dialog; the page's form layout comes back through the reference for the caller's rows.
QTabWidget* OnePage(QWidget* parent, QFormLayout*& form, const QString& title) {
  auto* pages = new QTabWidget(parent);
  pages->addTab(FormPage(pages, form), title);
  return pages;
}

}  // namespace

TProcessingAddDialog::TProcessingAddDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), help_(help), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ProcessingAddDialog"));
  setWindowTitle(QStringLiteral("Processing Add"));
  QFormLayout* form = nullptr;
  QTabWidget* pages = OnePage(this, form, QStringLiteral("Add Object"));
  object_ = NameList(this);
  form->addRow(QStringLiteral("&Object:"), object_);
  // Every index change goes to the model once one exists, including the changes FillNames makes
  // while filling.
  connect(object_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (model_) model_->SetChosen(index);
  });

  // Only the Calculate dialog asks for an Apply button and connects it; this dialog uses Ok alone.
  const DialogButtons buttons = MakeButtons(this, help_, false, [this] { return HelpTopic(); });
  connect(buttons.Ok, &QPushButton::clicked, this, &TProcessingAddDialog::Ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons.Box);
}

void TProcessingAddDialog::ShowFor(const TProfileWork& work) {
  // The old model is dropped before filling, so the index signals raised by FillNames find no
  // model and cannot write into one built for earlier work; the new model is moved in afterwards.
  model_.reset();
  TProcessingAddModel model(work);
  // The combo starts at the model's own chosen index.
  FillNames(object_, model.ObjectNames(), model.Chosen());
  model_.emplace(std::move(model));
  open();
}

QString TProcessingAddDialog::HelpTopic() const { return QString::fromLatin1(kProcessingAddTopic); }

void TProcessingAddDialog::Ok() {
  if (!model_) return;
  const DialogOutcome outcome = model_->Accept();
  // A refusal shows its message and keeps the dialog open so the operator can pick another object.
  if (outcome.What == DialogOutcome::Kind::Refused) {
    dialogs_.Error(QString::fromStdString(outcome.Message));
    return;
  }
  // Any outcome other than Refused closes the dialog; only Done also calls OnChanged.
  accept();
  if (outcome.What == DialogOutcome::Kind::Done && OnChanged) OnChanged();
}

TProcessingCalculateDialog::TProcessingCalculateDialog(THelpBrowser* help, QWidget* parent)
    : QDialog(parent), help_(help) {
  setObjectName(QStringLiteral("ProcessingCalculateDialog"));
  setWindowTitle(QStringLiteral("Processing Calculate"));
  // Tab order must match CalculatePage, since HelpTopic and Apply cast the current tab index to
  // it.
  pages_ = new QTabWidget(this);
  // "&&" shows one ampersand on a tab.
  pages_->addTab(MakeAreaPage(), QStringLiteral("Area (lines && profile)"));
  pages_->addTab(MakeLinearityPage(), QStringLiteral("Linearity"));
  pages_->addTab(MakeCircularityPage(), QStringLiteral("Circularity"));

  output_ = new QPlainTextEdit(this);
  output_->setReadOnly(true);
  output_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Two lines of the longest result.
  output_->setFixedHeight(output_->fontMetrics().lineSpacing() * 3 + 12);
  auto* outputLabel = new QLabel(QStringLiteral("&Output:"), this);
  // The buddy lets the label's shortcut move focus to the read-only output.
  outputLabel->setBuddy(output_);

  // Apply runs the calculation for the shown page without closing the dialog.
  const DialogButtons buttons = MakeButtons(this, help_, true, [this] { return HelpTopic(); });
  connect(buttons.Ok, &QPushButton::clicked, this, &TProcessingCalculateDialog::Ok);
  connect(buttons.Apply, &QPushButton::clicked, this, &TProcessingCalculateDialog::Apply);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(outputLabel);
  layout->addWidget(output_);
  layout->addWidget(buttons.Box);
}

QWidget* TProcessingCalculateDialog::MakeAreaPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  areaLineA_ = NameList(page);
  areaLineB_ = NameList(page);
  trianglePoints_ = new QCheckBox(QStringLiteral("&Triangle Points"), page);
  form->addRow(QStringLiteral("Line &A:"), areaLineA_);
  form->addRow(QStringLiteral("Line &B:"), areaLineB_);
  form->addRow(trianglePoints_);
  // showing_ is true while ShowFor fills the lists, so the values the model itself supplied are
  // not written back to it.
  connect(areaLineA_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetAreaLineA(index);
  });
  connect(areaLineB_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetAreaLineB(index);
  });
  connect(trianglePoints_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_ && model_) model_->SetTrianglePoints(on);
  });
  return page;
}

QWidget* TProcessingCalculateDialog::MakeLinearityPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  linearityCurve_ = NameList(page);
  linearityLine_ = NameList(page);
  form->addRow(QStringLiteral("&Curve:"), linearityCurve_);
  form->addRow(QStringLiteral("&Line:"), linearityLine_);
  connect(linearityCurve_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetLinearityCurve(index);
  });
  connect(linearityLine_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetLinearityLine(index);
  });
  return page;
}

QWidget* TProcessingCalculateDialog::MakeCircularityPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  circularityCurve_ = NameList(page);
  circularityCircle_ = NameList(page);
  form->addRow(QStringLiteral("&Curve:"), circularityCurve_);
  form->addRow(QStringLiteral("C&ircle:"), circularityCircle_);
  connect(circularityCurve_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetCircularityCurve(index);
  });
  connect(circularityCircle_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetCircularityCircle(index);
  });
  return page;
}

// A new model is built from the work; showing_ then mutes the combo and checkbox signals while
// they are filled, and output from an earlier run is cleared.
void TProcessingCalculateDialog::ShowFor(const TProfileWork& work) {
  model_.emplace(work);
  showing_ = true;
  // Line A, Line B and the linearity line all offer the same line names but keep separate choices.
  FillNames(areaLineA_, model_->LineNames(), model_->AreaLineA());
  FillNames(areaLineB_, model_->LineNames(), model_->AreaLineB());
  trianglePoints_->setChecked(model_->TrianglePoints());
  FillNames(linearityCurve_, model_->CurveNames(), model_->LinearityCurve());
  FillNames(linearityLine_, model_->LineNames(), model_->LinearityLine());
  FillNames(circularityCurve_, model_->CurveNames(), model_->CircularityCurve());
  FillNames(circularityCircle_, model_->CircleNames(), model_->CircularityCircle());
  output_->clear();
  showing_ = false;
  open();
}

QString TProcessingCalculateDialog::HelpTopic() const {
  // The help topic follows the tab currently shown.
  return QString::fromLatin1(CalculatePageTopic(static_cast<CalculatePage>(pages_->currentIndex())));
}

void TProcessingCalculateDialog::Apply() {
  if (!model_) return;
  // No result, as when both area lines are the same or a choice is missing, leaves the previous
  // output as it was.
  const std::optional<std::string> result = model_->Calculate(static_cast<CalculatePage>(pages_->currentIndex()));
  if (!result) return;
  output_->setPlainText(QString::fromStdString(*result));
  // Only an Area run that added triangle points reports a change; other calculations never call
  // OnChanged.
  if (model_->PointsAdded() && OnChanged) OnChanged();
}

void TProcessingCalculateDialog::Ok() {
  // Ok calculates the current page first and closes the dialog even when the calculation gave no
  // result.
  Apply();
  accept();
}

TProcessingGetDialog::TProcessingGetDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), help_(help), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ProcessingGetDialog"));
  setWindowTitle(QStringLiteral("Processing Get"));
  QFormLayout* form = nullptr;
  QTabWidget* pages = OnePage(this, form, QStringLiteral("Get"));
  // The list holds a single entry, so index 0 is the sphere centre.
  result_ = FixedList(this, {kSphereCentreResult});
  form->addRow(QStringLiteral("&Result:"), result_);

  const DialogButtons buttons = MakeButtons(this, help_, false, [this] { return HelpTopic(); });
  connect(buttons.Ok, &QPushButton::clicked, this, &TProcessingGetDialog::Ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons.Box);
}

void TProcessingGetDialog::ShowFor(const viewer::TProcessing& processing, TAreaMarks& areaMarks) {
  // Pointers are kept, so both objects have to outlive the dialog's next Ok.
  processing_ = &processing;
  areaMarks_ = &areaMarks;
  result_->setCurrentIndex(0);
  open();
}

QString TProcessingGetDialog::HelpTopic() const { return QString::fromLatin1(kProcessingGetTopic); }

void TProcessingGetDialog::Ok() {
  // The dialog closes before the sphere centre is placed, so any warning or information box from
  // GetSphereCentre shows on its own.
  accept();
  if (processing_ == nullptr || result_->currentIndex() != 0) return;
  // The circle centres are read once and reused by both placement attempts: the unconfirmed one
  // and, after a yes, the confirmed one.
  const viewer::TCircleCentres centres = processing_->CircleCentres();
  GetSphereCentre([&](bool confirmed) { return areaMarks_->AddSphereCentre(centres, confirmed); }, dialogs_);
}

}  // namespace viewer_ui
