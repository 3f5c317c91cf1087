#include "viewer_ui/readout_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace viewer_ui {

TReadoutBar::TReadoutBar(QWidget* parent) : QWidget(parent) {
  static const char* const kLabels[kFieldCount] = {"X", "Y", "Z", "Snr", "Total"};
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 0, 6, 0);
  layout->setSpacing(4);
  const QFontMetrics metrics(font());
  // Room for "-1.2345" (width 6, negative) and "(Bad)" without clipping.
  const int valueWidth = metrics.horizontalAdvance(QStringLiteral("-88.8888")) + 10;
  for (int i = 0; i < kFieldCount; ++i) {
    labels_[i] = new QLabel(QString::fromLatin1(kLabels[i]), this);
    values_[i] = new QLabel(this);
    units_[i] = new QLabel(this);
    values_[i]->setFrameShape(QFrame::StyledPanel);
    values_[i]->setFrameShadow(QFrame::Sunken);
    values_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    values_[i]->setMinimumWidth(valueWidth);
    values_[i]->setAutoFillBackground(true);
    values_[i]->setBackgroundRole(QPalette::Base);
    values_[i]->setTextInteractionFlags(Qt::NoTextInteraction);
    units_[i]->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("mils")) + 4);
    layout->addWidget(labels_[i]);
    layout->addWidget(values_[i]);
    layout->addWidget(units_[i]);
    if (i + 1 < kFieldCount) layout->addSpacing(8);
  }
  values_[Z]->setStyleSheet(QStringLiteral("color: #c00000;"));
  values_[Snr]->setStyleSheet(QStringLiteral("color: #0000c0;"));
}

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
