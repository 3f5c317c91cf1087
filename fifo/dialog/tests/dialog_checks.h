// What a picture of the dialog cannot show by itself, checked for tests.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>

// Every visible text of the dialog lies inside it and is not cut.
inline void CheckTextsShowWhole(const QDialog& dialog) {
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    const QRect inDialog(label->mapTo(&dialog, QPoint(0, 0)), label->size());
    QVERIFY2(dialog.rect().contains(inDialog), qPrintable(label->text()));
    // A label that may wrap needs room for its longest word and every line.
    const QStringList pieces = label->wordWrap() ? label->text().split(QLatin1Char(' '))
                                                 : QStringList{label->text()};
    for (const QString& piece : pieces) {
      QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(piece),
               qPrintable(label->text()));
    }
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(label->text()));
  }
  const QTableWidget* grid = dialog.findChild<QTableWidget*>();
  for (int row = 0; grid != nullptr && row < grid->rowCount(); ++row) {
    if (grid->isRowHidden(row)) continue;
    const QString title = grid->item(row, 0)->text();
    QVERIFY2(grid->columnWidth(0) >= grid->fontMetrics().horizontalAdvance(title), qPrintable(title));
    QVERIFY2(grid->visualItemRect(grid->item(row, 0)).bottom() < grid->viewport()->height(),
             qPrintable(title));
  }
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
  }
  for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
    if (!group->isVisible()) continue;
    QVERIFY2(group->width() >= group->fontMetrics().horizontalAdvance(group->title()) + 16,
             qPrintable(group->title()));
  }
}
