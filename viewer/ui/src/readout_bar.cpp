/*
 * Shows five read-outs, X, Y, Z, Snr and Total, each as a label, a sunken value box and a unit.
 * They sit in a grid that reflows into as many rows as the bar's width needs. The constructor
 * sizes every value and unit box to fixed minimums, so each field has one width that FieldWidth
 * can compute. Arrange runs from the constructor and on every resize: it picks fields per row,
 * fixes the bar's height to the row count, and re-places the widgets only when that count changes.
 */
#include "viewer_ui/readout_bar.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "viewer_ui/view_geometry.h"

namespace viewer_ui {

namespace {
constexpr int kMarginPx = 6;
constexpr int kSpacingPx = 4;
constexpr int kFieldGapPx = 14;
}  // namespace

TReadoutBar::TReadoutBar(QWidget* parent) : QWidget(parent) {
  static const char* const kLabels[kFieldCount] = {"X", "Y", "Z", "Snr", "Total"};
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(kMarginPx, 2, kMarginPx, 2);
  grid_->setHorizontalSpacing(kSpacingPx);
  grid_->setVerticalSpacing(2);
  const QFontMetrics metrics(font());
  // Room for "-88.8888" (width 6, negative) and "(Bad)" without clipping.
  const int valueWidth = metrics.horizontalAdvance(QStringLiteral("-88.8888")) + 10;
  // The unit box fits the widest unit text plus the gap between fields.
  const int unitWidth = metrics.horizontalAdvance(QStringLiteral("mils")) + kFieldGapPx;
  for (int i = 0; i < kFieldCount; ++i) {
    labels_[i] = new QLabel(QString::fromLatin1(kLabels[i]), this);
    values_[i] = new QLabel(this);
    units_[i] = new QLabel(this);
    labels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    values_[i]->setFrameShape(QFrame::StyledPanel);
    values_[i]->setFrameShadow(QFrame::Sunken);
    values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    values_[i]->setMinimumWidth(valueWidth);
    values_[i]->setAutoFillBackground(true);
    values_[i]->setBackgroundRole(QPalette::Base);
    values_[i]->setTextInteractionFlags(Qt::NoTextInteraction);
    units_[i]->setMinimumWidth(unitWidth);
  }
  values_[Z]->setStyleSheet(QStringLiteral("color: #c00000;"));
  values_[Snr]->setStyleSheet(QStringLiteral("color: #0000c0;"));
  Arrange(sizeHint().width());
}

int TReadoutBar::FieldWidth() const {
  int labelWidth = 0;
  for (const QLabel* label : labels_) labelWidth = std::max(labelWidth, label->sizeHint().width());
  // One field's width is the widest label, so all fields line up, plus the value and unit boxes
  // and the two spacings between them.
  return labelWidth + values_[0]->minimumWidth() + units_[0]->minimumWidth() + 2 * kSpacingPx;
}

int TReadoutBar::RowHeight() const { return std::max(values_[0]->sizeHint().height(), labels_[0]->sizeHint().height()); }

void TReadoutBar::Arrange(int width) {
  const int perRow = ReadoutsPerRow(FieldWidth(), kSpacingPx, width - 2 * kMarginPx, kFieldCount);
  // Rows are rounded up: 5 fields at 2 per row give (5 + 1) / 2 = 3 rows.
  const int rows = (kFieldCount + perRow - 1) / perRow;
  // The 4 pixels match the top and bottom margins of 2 set in the constructor.
  setFixedHeight(rows * RowHeight() + (rows - 1) * grid_->verticalSpacing() + 4);
  // Height is set on every call, but the widgets move only when the number of fields per row
  // changes.
  if (perRow == perRow_) return;
  perRow_ = perRow;
  for (int i = 0; i < kFieldCount; ++i) {
    grid_->removeWidget(labels_[i]);
    grid_->removeWidget(values_[i]);
    grid_->removeWidget(units_[i]);
  }
  // Clears every stretch a former arrangement may have set, over all 3 * 5 + 1 = 16 possible
  // columns.
  for (int column = 0; column < 3 * kFieldCount + 1; ++column) grid_->setColumnStretch(column, 0);
  for (int i = 0; i < kFieldCount; ++i) {
    const int row = i / perRow;
    const int column = 3 * (i % perRow);
    grid_->addWidget(labels_[i], row, column);
    grid_->addWidget(values_[i], row, column + 1);
    grid_->addWidget(units_[i], row, column + 2);
  }
  // The fields keep their width; what is left stays empty at the right.
  grid_->setColumnStretch(3 * perRow, 1);
}

QSize TReadoutBar::sizeHint() const {
  // Prefers all fields on one row.
  return {kFieldCount * (FieldWidth() + kSpacingPx) + 2 * kMarginPx, RowHeight() + 4};
}

// At its narrowest the bar holds one field per row.
QSize TReadoutBar::minimumSizeHint() const { return {FieldWidth() + 2 * kMarginPx, RowHeight() + 4}; }

void TReadoutBar::resizeEvent(QResizeEvent*) { Arrange(width()); }

void TReadoutBar::SetValue(Field field, const QString& text) { values_[field]->setText(text); }
void TReadoutBar::SetUnit(Field field, const QString& text) { units_[field]->setText(text); }
void TReadoutBar::SetFirstLabel(const QString& text) { labels_[X]->setText(text); }

void TReadoutBar::ClearValues() {
  for (QLabel* value : values_) value->clear();
}

QString TReadoutBar::Value(Field field) const { return values_[field]->text(); }
QString TReadoutBar::Unit(Field field) const { return units_[field]->text(); }
QString TReadoutBar::Label(Field field) const { return labels_[field]->text(); }

}  // namespace viewer_ui
