/*
 * Plays a parsed TestActions script on a ProbeDialog. One single-shot timer fires after Ticks
 * polling periods. It then sets the up-downs, types and commits the frequency, optionally prints a
 * report line, and finally clicks OK or Cancel. The report holds the dialog's caption, the first
 * cell of statistics row 1, both button texts and the frequency edit's text. It goes to standard
 * output so a caller with no widgets of its own can read it back.
 */
#include "test_hook.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>

#include "probe_dialog.h"
#include "probeview_ui/probe_measurement_view.h"

namespace fifo::dialog {
namespace {

// Gives an empty text when there is no grid or no item in that row's first column, so the report
// never dereferences null.
QString CellText(const QTableWidget* grid, int row) {
  const QTableWidgetItem* item = grid != nullptr ? grid->item(row, 0) : nullptr;
  return item != nullptr ? item->text() : QString();
}

void Report(const ProbeDialog& dialog) {
  const probeview_ui::ProbeMeasurementView& view = dialog.View();
  // Each field is "name=value" followed by "; ", and the last ends the line. A reader can
  // therefore match "caption=Probe;" without a longer text also passing.
  const QString line = QStringLiteral("probe dialog: caption=%1; statistics row 1=%2; ok=%3; cancel=%4; frequency=%5\n")
                           .arg(dialog.windowTitle(), CellText(view.StatisticsGrid(), 1),
                                dialog.OkButton()->text(), dialog.CancelButton()->text(),
                                view.FrequencyEdit() != nullptr ? view.FrequencyEdit()->text() : QString());
  std::fputs(line.toUtf8().constData(), stdout);
  // Flushed at once so the line is in the output stream before the button click closes the dialog.
  std::fflush(stdout);
}

}  // namespace

void PlayTestActions(ProbeDialog& dialog, const TestActions& actions) {
  // The delay is Ticks times the view's own polling period, so "ticks=3" waits three periods
  // whatever that period is.
  constexpr int kPeriodMs = probeview_ui::ProbeMeasurementView::kPollPeriodMs;
  // The dialog is the timer's context object, so the lambda is dropped if the dialog is destroyed
  // first. The actions are captured by value, so the caller's record need not outlive this call.
  QTimer::singleShot(actions.Ticks * kPeriodMs, &dialog, [&dialog, actions] {
    probeview_ui::ProbeMeasurementView& view = dialog.View();
    // Each widget is checked for null, so a view without that up-down simply skips the action.
    if (actions.Power && view.PowerBox() != nullptr) view.PowerBox()->setValue(*actions.Power);
    if (actions.FinePower && view.FinePowerBox() != nullptr) {
      view.FinePowerBox()->setValue(*actions.FinePower);
    }
    // setText alone does not raise editingFinished, so the signal is emitted by hand. The dialog
    // then checks the text as if the operator had left the field.
    if (QLineEdit* edit = view.FrequencyEdit(); actions.Frequency && edit != nullptr) {
      edit->setText(QString::fromStdString(*actions.Frequency));
      emit edit->editingFinished();
    }
    // The report comes before the click, so it shows the values just applied while the dialog is
    // still open.
    if (actions.Report) Report(dialog);
    (actions.PressOk ? dialog.OkButton() : dialog.CancelButton())->click();
  });
}

}  // namespace fifo::dialog
