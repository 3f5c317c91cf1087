/*
 * Builds the five-tab Add Point dialog and binds its widgets to a TAddPointModel that is rebuilt
 * on every ShowFor. The tabs are added in the order of AddPointPage, because HelpTopic and Ok cast
 * the current tab index straight to that enum and notes_ is indexed by it. Widget changes flow one
 * way into the model through Follow and the check-box lambdas; ShowModel flows the other way and
 * raises showing_ so the lists it fills do not echo their indexes back. Ok hands the current page
 * to the model and either reports a refusal and stays open, or closes.
 */
#include "viewer_ui/add_point_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialog_parts.h"
#include "viewer_ui/operator_dialogs.h"

namespace viewer_ui {

namespace {

// Connects a list to the model's setter, quiet while the dialog fills it.
template <typename Setter>
void Follow(QComboBox* combo, QObject* owner, const bool& showing, std::optional<TAddPointModel>& model,
            Setter set) {
  // The lambda holds showing and model by reference, so both must live as long as owner; here they
  // are members of the dialog that is passed as owner. The member-function pointer is applied to
  // the model inside the optional, and changes are dropped while no model exists yet.
  QObject::connect(combo, &QComboBox::currentIndexChanged, owner, [&showing, &model, set](int index) {
    if (!showing && model) ((*model).*set)(index);
  });
}

}  // namespace

TAddPointDialog::TAddPointDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), help_(help), dialogs_(dialogs) {
  setObjectName(QStringLiteral("AddPointDialog"));
  setWindowTitle(QStringLiteral("Add Point"));
  pages_ = new QTabWidget(this);
  pages_->addTab(MakeLinearPage(), QStringLiteral("Linear"));
  pages_->addTab(MakeRelativePage(), QStringLiteral("Linear (relative)"));
  pages_->addTab(MakeIntersectionPage(), QStringLiteral("Lines (intersection)"));
  pages_->addTab(MakeRadialPage(), QStringLiteral("Radial"));
  pages_->addTab(MakeCustomPage(), QStringLiteral("Custom"));

  // The help callback reads the current tab at click time, so help follows the page the operator
  // is on.
  const DialogButtons buttons = MakeButtons(this, help_, false, [this] { return HelpTopic(); });
  connect(buttons.Ok, &QPushButton::clicked, this, &TAddPointDialog::Ok);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons.Box);
}

QWidget* TAddPointDialog::MakeLinearPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  footPoint_ = NameList(page);
  footLine_ = NameList(page);
  form->addRow(QStringLiteral("&Point:"), footPoint_);
  form->addRow(QStringLiteral("&Line:"), footLine_);
  // The note label is stored under its page's enum value so NoteField can hand it out later by
  // page.
  notes_[static_cast<int>(AddPointPage::Linear)] = PageNote(QString::fromUtf8(AddPointNote(AddPointPage::Linear)), page);
  form->addRow(notes_[static_cast<int>(AddPointPage::Linear)]);
  Follow(footPoint_, this, showing_, model_, &TAddPointModel::SetFootPoint);
  Follow(footLine_, this, showing_, model_, &TAddPointModel::SetFootLine);
  return page;
}

QWidget* TAddPointDialog::MakeRelativePage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  relativeLine_ = NameList(page);
  relativeMethod_ = FixedList(page, {std::begin(kLinePlaceNames), std::end(kLinePlaceNames)});
  form->addRow(QStringLiteral("&Line:"), relativeLine_);
  form->addRow(QStringLiteral("&Method:"), relativeMethod_);
  const int note = static_cast<int>(AddPointPage::LinearRelative);
  notes_[note] = PageNote(QString::fromUtf8(AddPointNote(AddPointPage::LinearRelative)), page);
  form->addRow(notes_[note]);
  Follow(relativeLine_, this, showing_, model_, &TAddPointModel::SetRelativeLine);
  Follow(relativeMethod_, this, showing_, model_, &TAddPointModel::SetLinePlace);
  return page;
}

QWidget* TAddPointDialog::MakeIntersectionPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  crossLineA_ = NameList(page);
  crossLineB_ = NameList(page);
  // The two extension check boxes share one form row through a margin-free inner widget, so they
  // line up with the lists above.
  auto* extension = new QWidget(page);
  auto* extensionLayout = new QHBoxLayout(extension);
  extensionLayout->setContentsMargins(0, 0, 0, 0);
  extendA_ = new QCheckBox(QStringLiteral("Line &A"), extension);
  extendB_ = new QCheckBox(QStringLiteral("Line &B"), extension);
  extensionLayout->addWidget(extendA_);
  extensionLayout->addWidget(extendB_);
  extensionLayout->addStretch(1);
  form->addRow(QStringLiteral("Line A:"), crossLineA_);
  form->addRow(QStringLiteral("Line B:"), crossLineB_);
  form->addRow(QStringLiteral("Extension:"), extension);
  const int note = static_cast<int>(AddPointPage::LinesIntersection);
  notes_[note] = PageNote(QString::fromUtf8(AddPointNote(AddPointPage::LinesIntersection)), page);
  form->addRow(notes_[note]);
  Follow(crossLineA_, this, showing_, model_, &TAddPointModel::SetCrossLineA);
  Follow(crossLineB_, this, showing_, model_, &TAddPointModel::SetCrossLineB);
  // Check boxes send a bool rather than an index, so they bypass Follow but keep its
  // quiet-while-showing rule.
  connect(extendA_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_ && model_) model_->SetExtendA(on);
  });
  connect(extendB_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_ && model_) model_->SetExtendB(on);
  });
  return page;
}

QWidget* TAddPointDialog::MakeRadialPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  radialPoint_ = NameList(page);
  radialCircle_ = NameList(page);
  form->addRow(QStringLiteral("&Point:"), radialPoint_);
  form->addRow(QStringLiteral("&Circle:"), radialCircle_);
  const int note = static_cast<int>(AddPointPage::Radial);
  notes_[note] = PageNote(QString::fromUtf8(AddPointNote(AddPointPage::Radial)), page);
  form->addRow(notes_[note]);
  Follow(radialPoint_, this, showing_, model_, &TAddPointModel::SetRadialPoint);
  Follow(radialCircle_, this, showing_, model_, &TAddPointModel::SetRadialCircle);
  return page;
}

QWidget* TAddPointDialog::MakeCustomPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  curve_ = NameList(page);
  extremeMethod_ = FixedList(page, {std::begin(kExtremeNames), std::end(kExtremeNames)});
  form->addRow(QStringLiteral("&Curve:"), curve_);
  form->addRow(QStringLiteral("&Method:"), extremeMethod_);
  const int note = static_cast<int>(AddPointPage::Custom);
  notes_[note] = PageNote(QString::fromUtf8(AddPointNote(AddPointPage::Custom)), page);
  form->addRow(notes_[note]);
  Follow(curve_, this, showing_, model_, &TAddPointModel::SetCurve);
  Follow(extremeMethod_, this, showing_, model_, &TAddPointModel::SetExtreme);
  return page;
}

QLabel* TAddPointDialog::NoteField(AddPointPage page) const { return notes_[static_cast<int>(page)]; }

void TAddPointDialog::ShowFor(const TProfileWork& work) {
  // A fresh model per showing rebuilds every choice list from the current marks, so selections
  // from an earlier showing are discarded.
  model_.emplace(work);
  ShowModel();
  // open() shows the dialog window-modally and returns at once; the result arrives later through
  // Ok.
  open();
}

void TAddPointDialog::ShowModel() {
  // Filling a list changes its current index and fires currentIndexChanged; showing_ makes Follow
  // ignore those so the model keeps the values it was read from.
  showing_ = true;
  FillNames(footPoint_, model_->PointNames(), model_->FootPoint());
  FillNames(footLine_, model_->LineNames(), model_->FootLine());
  FillNames(relativeLine_, model_->LineNames(), model_->RelativeLine());
  relativeMethod_->setCurrentIndex(model_->LinePlace());
  FillNames(crossLineA_, model_->LineNames(), model_->CrossLineA());
  FillNames(crossLineB_, model_->LineNames(), model_->CrossLineB());
  extendA_->setChecked(model_->ExtendA());
  extendB_->setChecked(model_->ExtendB());
  FillNames(radialPoint_, model_->PointNames(), model_->RadialPoint());
  FillNames(radialCircle_, model_->CircleNames(), model_->RadialCircle());
  FillNames(curve_, model_->CurveNames(), model_->Curve());
  extremeMethod_->setCurrentIndex(model_->Extreme());
  // Lowered only after every widget is set, so later operator edits reach the model again.
  showing_ = false;
}

QString TAddPointDialog::HelpTopic() const {
  // Holds only while the tab order matches AddPointPage, as set up in the constructor.
  return QString::fromLatin1(AddPointPageTopic(static_cast<AddPointPage>(pages_->currentIndex())));
}

void TAddPointDialog::Ok() {
  // Ok before any ShowFor has no model to ask, so nothing happens.
  if (!model_) return;
  const DialogOutcome outcome = model_->Accept(static_cast<AddPointPage>(pages_->currentIndex()));
  // A refusal shows the model's message and leaves the dialog open so the operator can change the
  // choice.
  if (outcome.What == DialogOutcome::Kind::Refused) {
    dialogs_.Error(QString::fromStdString(outcome.Message));
    return;
  }
  accept();
  // OnChanged runs after the dialog closes and only for Done; any other outcome that is not a
  // refusal closes the dialog without it.
  if (outcome.What == DialogOutcome::Kind::Done && OnChanged) OnChanged();
}

}  // namespace viewer_ui
