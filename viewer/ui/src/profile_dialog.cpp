/*
 * Runs a four-tab Qt dialog for choosing a profile: along a line, along a column, through a named
 * point, or diagonally between two points. The widgets only mirror a model held in model_, which
 * Prepare builds. Widget signals write into the model, and ShowModel copies model values back into
 * the widgets. The showing_ flag is raised while the dialog itself sets widgets, so the handlers
 * ignore the signals this causes. Ok passes the current tab to the model's Accept and either
 * closes, stays open, or hands the resulting cut to OnCut.
 */
#include "viewer_ui/profile_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "viewer_ui/help_browser.h"

namespace viewer_ui {

namespace {

QLineEdit* ReadOnlyValue(QWidget* parent) {
  auto* value = new QLineEdit(parent);
  value->setReadOnly(true);
  // The read-out cannot take keyboard focus, so tabbing through the form skips it.
  value->setFocusPolicy(Qt::NoFocus);
  // Room for the widest read-out, "-0.0001234 mils".
  value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-0.0001234 mils")) + 16);
  return value;
}

// clear() and setCurrentIndex() emit currentIndexChanged; callers raise showing_ first so the
// handlers do not write these changes back into the model.
void FillNames(QComboBox* combo, const std::vector<std::string>& names, int chosen) {
  combo->clear();
  for (const std::string& name : names) combo->addItem(QString::fromStdString(name));
  combo->setCurrentIndex(chosen);
}

QComboBox* PointList(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  // Room for a name the operator gave, not only for the letters.
  combo->setMinimumContentsLength(8);
  return combo;
}

QWidget* FormPage(QWidget* parent, QFormLayout*& form) {
  auto* page = new QWidget(parent);
  form = new QFormLayout;
  // FieldsStayAtSizeHint keeps each field at its natural width, and the stretch below keeps the
  // rows at the top of the page.
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addStretch(1);
  return page;
}

}  // namespace

TProfileDialog::TProfileDialog(THelpBrowser* help, QWidget* parent) : QDialog(parent), help_(help) {
  setObjectName(QStringLiteral("ProfileDialog"));
  setWindowTitle(QStringLiteral("Profile"));
  // Tab order matters: HelpTopic and Ok cast the current tab index straight to ProfilePage, so
  // these tabs must stay in that enum's order.
  pages_ = new QTabWidget(this);
  // Each call creates the spin box and read-out through reference parameters, so line_/lineY_ and
  // then column_/columnX_ are set here.
  pages_->addTab(MakeAlongPage(line_, lineY_, QStringLiteral("&Line:"), QStringLiteral("Y:")), QStringLiteral("X"));
  pages_->addTab(MakeAlongPage(column_, columnX_, QStringLiteral("&Column:"), QStringLiteral("X:")),
                 QStringLiteral("Y"));
  pages_->addTab(MakeThroughPointPage(), QStringLiteral("Through Point"));
  pages_->addTab(MakeDiagonalPage(), QStringLiteral("Diagonal"));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  QPushButton* helpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  // OK goes to Ok rather than through the box's accepted signal, so the dialog closes only when Ok
  // calls accept(); Cancel still rejects directly.
  connect(ok, &QPushButton::clicked, this, &TProfileDialog::Ok);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] {
    if (help_ != nullptr) help_->ShowTopic(HelpTopic());
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
}

QWidget* TProfileDialog::MakeAlongPage(QSpinBox*& spin, QLineEdit*& value, const QString& spinLabel,
                                       const QString& valueLabel) {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  spin = new QSpinBox(page);
  value = ReadOnlyValue(page);
  form->addRow(spinLabel, spin);
  form->addRow(valueLabel, value);
  // Both spin boxes share this handler, which pushes both values to the model and then refreshes
  // the read-outs. The model_ check also covers construction, because column_ does not exist until
  // the second MakeAlongPage call.
  connect(spin, &QSpinBox::valueChanged, this, [this] {
    if (showing_ || !model_) return;
    model_->SetLine(line_->value());
    model_->SetColumn(column_->value());
    ShowModel();
  });
  return page;
}

QWidget* TProfileDialog::MakeAngleField() {
  // A text field with its own up-down, so that a typed angle can be checked
  // on OK against the value the arrows hold.
  auto* field = new QWidget(this);
  angle_ = new QLineEdit(field);
  angle_->setMaximumWidth(angle_->fontMetrics().horizontalAdvance(QStringLiteral("3600")) + 16);
  angleUp_ = new QToolButton(field);
  angleUp_->setArrowType(Qt::UpArrow);
  angleDown_ = new QToolButton(field);
  angleDown_->setArrowType(Qt::DownArrow);
  auto* arrows = new QVBoxLayout;
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  for (QToolButton* arrow : {angleUp_, angleDown_}) {
    arrow->setAutoRepeat(true);
    // Each arrow is half the edit's height so the stacked pair matches the field. For example, a
    // 22-pixel hint gives two 11-pixel arrows.
    arrow->setFixedHeight(angle_->sizeHint().height() / 2);
    arrows->addWidget(arrow);
  }
  auto* row = new QHBoxLayout(field);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  row->addWidget(angle_);
  row->addLayout(arrows);
  row->addStretch(1);
  // textEdited fires only for user typing, not for setText in ShowModel, so this handler needs no
  // showing_ check.
  connect(angle_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (model_) model_->TypeAngle(text.toStdString());
  });
  connect(angleUp_, &QToolButton::clicked, this, [this] { StepAngle(1); });
  connect(angleDown_, &QToolButton::clicked, this, [this] { StepAngle(-1); });
  return field;
}

QWidget* TProfileDialog::MakeThroughPointPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  throughPoint_ = PointList(page);
  orientation_ = new QComboBox(page);
  // The item order must match ProfileOrientation, because the handler casts the index directly.
  orientation_->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("Diagonal")});
  form->addRow(QStringLiteral("&Point:"), throughPoint_);
  form->addRow(QStringLiteral("&Orientation:"), orientation_);
  form->addRow(QStringLiteral("&Angle:"), MakeAngleField());
  connect(throughPoint_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetThroughPoint(index);
  });
  connect(orientation_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (showing_ || !model_) return;
    // The widgets are refreshed afterward, so the angle field's enabled state follows the new
    // orientation.
    model_->SetOrientation(static_cast<ProfileOrientation>(index));
    ShowModel();
  });
  return page;
}

QWidget* TProfileDialog::MakeDiagonalPage() {
  QFormLayout* form = nullptr;
  QWidget* page = FormPage(this, form);
  pointA_ = PointList(page);
  pointB_ = PointList(page);
  interpolation_ = new QComboBox(page);
  // The item order must match viewer::ProfileInterpolation for the cast in the handler.
  interpolation_->addItems({QStringLiteral("Auto"), QStringLiteral("X"), QStringLiteral("Y")});
  badPoint_ = new QCheckBox(QStringLiteral("&Bad point if any neighborhood point is bad"), page);
  form->addRow(QStringLiteral("Point &A:"), pointA_);
  form->addRow(QStringLiteral("Point &B:"), pointB_);
  form->addRow(QStringLiteral("&Interpolation:"), interpolation_);
  form->addRow(badPoint_);
  connect(pointA_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetPointA(index);
  });
  connect(pointB_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetPointB(index);
  });
  connect(interpolation_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && model_) model_->SetInterpolation(static_cast<viewer::ProfileInterpolation>(index));
  });
  connect(badPoint_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_ && model_) model_->SetBadIfAnyNeighbourBad(on);
  });
  return page;
}

void TProfileDialog::Prepare(const viewer::TZHolder& map, const DisplayUnits& units, GridCell cursor,
                             std::vector<viewer::TPointEx> points) {
  // emplace replaces any model from an earlier Prepare, so the dialog can be reused.
  model_.emplace(map, units, cursor, std::move(points));
  showing_ = true;
  // setRange can clamp the spin value and emit valueChanged; showing_ is already raised, so that
  // signal is ignored.
  line_->setRange(1, model_->LineMax());
  column_->setRange(1, model_->ColumnMax());
  const std::vector<std::string> names = model_->PointNames();
  FillNames(throughPoint_, names, model_->ThroughPoint());
  FillNames(pointA_, names, model_->PointA());
  FillNames(pointB_, names, model_->PointB());
  orientation_->setCurrentIndex(static_cast<int>(model_->Orientation()));
  interpolation_->setCurrentIndex(static_cast<int>(model_->Interpolation()));
  badPoint_->setChecked(model_->BadIfAnyNeighbourBad());
  showing_ = false;
  // The combo boxes are filled only above; ShowModel refreshes just the spins, read-outs and angle
  // field.
  ShowModel();
}

void TProfileDialog::ShowModel() {
  if (!model_) return;
  // setValue on a spin box emits valueChanged; without the flag, its handler would call back into
  // the model and into ShowModel again.
  showing_ = true;
  line_->setValue(model_->Line());
  lineY_->setText(QString::fromStdString(model_->LineYText()));
  column_->setValue(model_->Column());
  columnX_->setText(QString::fromStdString(model_->ColumnXText()));
  angle_->setText(QString::fromStdString(model_->AngleText()));
  for (QWidget* part : {static_cast<QWidget*>(angle_), static_cast<QWidget*>(angleUp_),
                        static_cast<QWidget*>(angleDown_)}) {
    part->setEnabled(model_->AngleEnabled());
  }
  showing_ = false;
}

void TProfileDialog::StepAngle(int step) {
  if (!model_) return;
  // The dialog does no range check of its own; the new angle is simply the model's angle plus or
  // minus one.
  model_->SetAngle(model_->Angle() + step);
  ShowModel();
}

QString TProfileDialog::HelpTopic() const {
  // The current tab index is cast to ProfilePage, so the help topic follows whichever tab is
  // showing.
  return QString::fromLatin1(ProfilePageTopic(static_cast<ProfilePage>(pages_->currentIndex())));
}

void TProfileDialog::Ok() {
  if (!model_) return;
  ProfileOkOutcome outcome = model_->Accept(static_cast<ProfilePage>(pages_->currentIndex()));
  switch (outcome.What) {
    // The dialog stays open with the model's angle shown and selected, so the operator can retype
    // it.
    case ProfileOkOutcome::Kind::AngleReset:
      ShowModel();
      angle_->setFocus();
      angle_->selectAll();
      return;
    case ProfileOkOutcome::Kind::CloseWithoutProfile:
      accept();
      return;
    case ProfileOkOutcome::Kind::Cut:
      break;
  }
  // A Cut outcome without a cut is a refusal: the dialog stays open, and the message goes to
  // OnRefusal only if both the callback and the refusal are present.
  if (!outcome.Result.Cut) {
    // The operator may choose again; the dialog keeps what was chosen.
    if (OnRefusal && outcome.Result.Refusal) OnRefusal(QString::fromStdString(outcome.Result.Refusal->Message));
    return;
  }
  // The dialog is accepted before the cut is moved out to OnCut.
  accept();
  if (OnCut) OnCut(std::move(*outcome.Result.Cut));
}

}  // namespace viewer_ui
