/*
 * A dialog that collects three points' X and Y as text, in a grid of six line edits under unit
 * headings. Level does not check the texts itself: it emits LevelRequested with them. The caller
 * answers with ShowRefusal when they fail. SetTexts fills the fields and hides any earlier
 * refusal. Field indices follow ThreePointTexts: 2 * point + axis.
 */
#include "viewer_ui/three_points_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace viewer_ui {

TThreePointsDialog::TThreePointsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ThreePoints"));
  setWindowTitle(QStringLiteral("Level Through Three Points"));
  auto* grid = new QGridLayout;
  for (int axis = 0; axis < 2; ++axis) {
    unitLabels_[static_cast<std::size_t>(axis)] = new QLabel(this);
    // Row 0 holds the X and Y unit headings over columns 1 and 2.
    grid->addWidget(unitLabels_[static_cast<std::size_t>(axis)], 0, 1 + axis, Qt::AlignHCenter);
  }
  for (int point = 0; point < 3; ++point) {
    // The point number is the label's mnemonic.
    grid->addWidget(new QLabel(QStringLiteral("Point &%1:").arg(point + 1), this), 1 + point, 0);
    for (int axis = 0; axis < 2; ++axis) {
      auto* field = new QLineEdit(this);
      field->setMinimumWidth(110);
      fields_[static_cast<std::size_t>(2 * point + axis)] = field;
      grid->addWidget(field, 1 + point, 1 + axis);
    }
    // The row label is not stored, so it is fetched back from the grid. Its buddy is the point's X
    // field, so the mnemonic key focuses X.
    static_cast<QLabel*>(grid->itemAtPosition(1 + point, 0)->widget())->setBuddy(fields_[static_cast<std::size_t>(2 * point)]);
  }
  refusal_ = new QLabel(this);
  refusal_->setWordWrap(true);
  refusal_->setStyleSheet(QStringLiteral("color: #b00000"));
  // The refusal stays hidden until ShowRefusal.
  refusal_->hide();
  auto* note = new QLabel(QStringLiteral("Each point is taken to the nearest grid point; the plane through "
                                         "the three is subtracted from the map."),
                          this);
  note->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* level = buttons->addButton(QStringLiteral("&Level"), QDialogButtonBox::AcceptRole);
  level->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  // accepted goes to Apply rather than accept(), so pressing Level leaves the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &TThreePointsDialog::Apply);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(grid);
  layout->addWidget(refusal_);
  layout->addWidget(buttons);
}

void TThreePointsDialog::SetTexts(const ThreePointTexts& texts, const QString& unit) {
  for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(QString::fromStdString(texts[i]));
  unitLabels_[0]->setText(QStringLiteral("X (%1)").arg(unit));
  unitLabels_[1]->setText(QStringLiteral("Y (%1)").arg(unit));
  refusal_->clear();
  refusal_->hide();
}

ThreePointTexts TThreePointsDialog::Texts() const {
  ThreePointTexts texts;
  for (std::size_t i = 0; i < fields_.size(); ++i) texts[i] = fields_[i]->text().toStdString();
  return texts;
}

void TThreePointsDialog::SetText(int field, const QString& text) {
  // at() throws std::out_of_range for an index outside the six fields.
  fields_.at(static_cast<std::size_t>(field))->setText(text);
}

void TThreePointsDialog::ShowRefusal(const QString& text, int field) {
  refusal_->setText(text);
  refusal_->show();
  // A field out of range, such as -1, shows the text without moving the focus.
  if (field >= 0 && field < static_cast<int>(fields_.size())) {
    QLineEdit* edit = fields_[static_cast<std::size_t>(field)];
    edit->setFocus();
    edit->selectAll();
  }
}

// A hidden refusal reads as empty, even if its text was never cleared.
QString TThreePointsDialog::RefusalText() const { return refusal_->isHidden() ? QString() : refusal_->text(); }

void TThreePointsDialog::Apply() { emit LevelRequested(Texts()); }

}  // namespace viewer_ui
