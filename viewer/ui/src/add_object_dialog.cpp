/*
 * Builds the "Add Object" dialog as three tabs over a model that holds every choice and decides
 * the outcome. ShowFor makes a new model from the profile work and fills each widget from it. Each
 * widget's change handler passes the new value to one of the model's setters, except while ShowFor
 * is filling the widgets. The "..." button asks the model to work out the area. OK asks the model
 * to accept the current tab; a refusal keeps the dialog open and shows the model's message.
 */
#include "viewer_ui/add_object_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialog_parts.h"
#include "viewer_ui/operator_dialogs.h"

namespace viewer_ui {

// The tabs are added in the order that HelpTopic and Ok rely on when they cast currentIndex() to
// AddObjectPage: adding or moving a tab here changes which page the model help and accept.
TAddObjectDialog::TAddObjectDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent)
    : QDialog(parent), help_(help), dialogs_(dialogs) {
  setObjectName(QStringLiteral("AddObjectDialog"));
  setWindowTitle(QStringLiteral("Add Object"));
  pages_ = new QTabWidget(this);
  pages_->addTab(MakeJoinPage(), QStringLiteral("Join"));
  pages_->addTab(MakeEffectiveRadiusPage(), QStringLiteral("Effective Radius"));
  pages_->addTab(MakeLinePage(), QStringLiteral("Line (through points)"));

  // The lambda calls HelpTopic only when the topic is asked for, so help follows whichever tab is
  // current at that moment, not the first tab.
  const DialogButtons buttons = MakeButtons(this, help_, false, [this] { return HelpTopic(); });
  connect(buttons.Ok, &QPushButton::clicked, this, &TAddObjectDialog::Ok);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons.Box);
}

QWidget* TAddObjectDialog::MakeJoinPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  curves_ = new QListWidget(page);
  // Room for every curve a profile can hold without the list growing the
  // dialog: a few rows show, the rest scroll.
  curves_->setMinimumWidth(curves_->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 12);
  curves_->setMaximumHeight(curves_->fontMetrics().height() * 6);
  finalObject_ = FixedList(page, {std::begin(kFinalObjectNames), std::end(kFinalObjectNames)});
  deleteCurves_ = new QCheckBox(QStringLiteral("&Delete Curve Object(s)"), page);
  form->addRow(QStringLiteral("&Curves:"), curves_);
  form->addRow(QStringLiteral("&Final Object:"), finalObject_);
  form->addRow(deleteCurves_);
  // An item's row is the curve's index in the model, because ShowFor adds the items in
  // CurveNames() order. The guards ignore changes made while ShowFor fills the widgets, and any
  // change before the first ShowFor.
  connect(curves_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!showing_ && model_) model_->SetCurveChecked(curves_->row(item), item->checkState() == Qt::Checked);
  });
  connect(finalObject_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetFinalObject(index);
  });
  connect(deleteCurves_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_ && model_) model_->SetDeleteCurves(on);
  });
  return page;
}

QWidget* TAddObjectDialog::MakeEffectiveRadiusPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  lineA_ = NameList(page);
  lineB_ = NameList(page);
  auto* areaRow = new QWidget(page);
  auto* areaLayout = new QHBoxLayout(areaRow);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  area_ = new QLineEdit(areaRow);
  // A 6-character value with a sign and an exponent.
  area_->setMinimumWidth(area_->fontMetrics().horizontalAdvance(QStringLiteral("-0.00012e-05")) + 12);
  calculateArea_ = new QToolButton(areaRow);
  calculateArea_->setText(QStringLiteral("..."));
  calculateArea_->setToolTip(QStringLiteral("Calculate area"));
  areaUnit_ = new QLabel(areaRow);
  areaLayout->addWidget(area_);
  areaLayout->addWidget(calculateArea_);
  areaLayout->addWidget(areaUnit_);
  type_ = FixedList(page, {std::begin(kRadiusTypeNames), std::end(kRadiusTypeNames)});
  form->addRow(QStringLiteral("Line &A:"), lineA_);
  form->addRow(QStringLiteral("Line &B:"), lineB_);
  form->addRow(QStringLiteral("A&rea:"), areaRow);
  form->addRow(QStringLiteral("&Type:"), type_);
  connect(lineA_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetLineA(index);
  });
  connect(lineB_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetLineB(index);
  });
  // Every edit of the field is passed to the model as area text; CalculateArea blocks this signal
  // when it writes a calculated value.
  connect(area_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!showing_ && model_) model_->SetAreaText(text.toStdString());
  });
  connect(calculateArea_, &QToolButton::clicked, this, &TAddObjectDialog::CalculateArea);
  connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetRadiusType(index);
  });
  return page;
}

QWidget* TAddObjectDialog::MakeLinePage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  pointA_ = NameList(page);
  pointB_ = NameList(page);
  form->addRow(QStringLiteral("Point &A:"), pointA_);
  form->addRow(QStringLiteral("Point &B:"), pointB_);
  connect(pointA_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetPointA(index);
  });
  connect(pointB_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetPointB(index);
  });
  return page;
}

void TAddObjectDialog::ShowFor(const TProfileWork& work) {
  // Replaces the previous showing's model, so no choice from an earlier showing carries over.
  model_.emplace(work);
  // While set, the setCurrentIndex, setChecked and setText calls below do not write back into the
  // model through the change handlers.
  showing_ = true;
  curves_->clear();
  for (const std::string& name : model_->CurveNames()) {
    auto* item = new QListWidgetItem(QString::fromStdString(name), curves_);
    // Without ItemIsSelectable the curves are only ticked, never selected, so itemChanged reports
    // the check state alone.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  finalObject_->setCurrentIndex(model_->FinalObject());
  deleteCurves_->setChecked(model_->DeleteCurves());
  FillNames(lineA_, model_->LineNames(), model_->LineA());
  FillNames(lineB_, model_->LineNames(), model_->LineB());
  area_->setText(QString::fromStdString(model_->AreaText()));
  areaUnit_->setText(QString::fromStdString(model_->AreaUnit()));
  type_->setCurrentIndex(model_->RadiusType());
  FillNames(pointA_, model_->PointNames(), model_->PointA());
  FillNames(pointB_, model_->PointNames(), model_->PointB());
  // Cleared before open(), which shows the dialog window-modal and returns at once; from then on
  // every change made in the widgets reaches the model.
  showing_ = false;
  open();
}

QString TAddObjectDialog::HelpTopic() const {
  return QString::fromLatin1(AddObjectPageTopic(static_cast<AddObjectPage>(pages_->currentIndex())));
}

void TAddObjectDialog::CalculateArea() {
  if (!model_) return;
  // Only Done rewrites the field and only Refused tells the operator why; any other outcome leaves
  // the field as it is.
  const DialogOutcome outcome = model_->CalculateArea();
  if (outcome.What == DialogOutcome::Kind::Done) {
    // Stops the calculated text from reaching SetAreaText as if the operator had typed it.
    const QSignalBlocker quiet(area_);
    area_->setText(QString::fromStdString(model_->AreaText()));
  } else if (outcome.What == DialogOutcome::Kind::Refused) {
    dialogs_.Information(QString::fromStdString(outcome.Message));
  }
}

void TAddObjectDialog::Ok() {
  if (!model_) return;
  const DialogOutcome outcome = model_->Accept(static_cast<AddObjectPage>(pages_->currentIndex()));
  // A refused OK leaves the dialog open with its choices, so the operator can correct them and
  // press OK again.
  if (outcome.What == DialogOutcome::Kind::Refused) {
    dialogs_.Error(QString::fromStdString(outcome.Message));
    return;
  }
  // The dialog closes for every outcome that is not Refused, but OnChanged runs only for Done,
  // after the dialog has closed.
  accept();
  if (outcome.What == DialogOutcome::Kind::Done && OnChanged) OnChanged();
}

}  // namespace viewer_ui
