// A probe that falls silent while the dialog runs: the dialog asks nothing
// and stays open, and the last reading it keeps showing is marked as not
// live rather than passed off as a fresh one.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QTableWidget>
#include <QtTest>

#include <fifo/fifo.h>

#include "probe_dialog.h"
#include "probeview_ui/probe_measurement_view.h"

using fifo::dialog::ProbeDialog;

class ProbeDialogMuteTest : public QObject {
  Q_OBJECT

 private slots:
  void aFailedReadingIsShownAsNotLive() {
    QVERIFY2(FifoDetect() != 0, FifoGetErrorString());
    FifoProbeDialogSettings settings{};
    settings.GraphType = 3;
    settings.ExtendedStatistics = 1;
    settings.Power = 40;
    settings.FinePower = 20;
    settings.Frequency = 1000;
    ProbeDialog dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const probeview_ui::ProbeMeasurementView& view = dialog.View();
    auto* zEdit = view.findChild<QLineEdit*>("ZEdit");
    QVERIFY(zEdit != nullptr);

    QTRY_VERIFY_WITH_TIMEOUT(view.LastFrame().Outcome == probeview::TickOutcome::Shown &&
                                 !zEdit->text().isEmpty(),
                             5000);
    QVERIFY(zEdit->toolTip().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(view.LastFrame().Stale, 10000);
    const QString kept = zEdit->text();

    QVERIFY(dialog.isVisible());
    QVERIFY(view.Polling());
    for (QWidget* window : QApplication::topLevelWidgets()) {
      QVERIFY2(qobject_cast<QMessageBox*>(window) == nullptr || !window->isVisible(),
               "the dialog asked about a failed reading");
    }
    QCOMPARE(zEdit->text(), kept);
    QVERIFY(!zEdit->toolTip().isEmpty());
    QCOMPARE(view.StatisticsGrid()->item(2, 1)->foreground().color(), QColor(Qt::gray));

    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(dialog.grab().save(QDir(folder).filePath("probe_dialog_not_live.png")));

    // Cancel still closes it with the probe gone.
    dialog.CancelButton()->click();
    QVERIFY(!dialog.isVisible());
    QVERIFY(!view.Polling());
  }
};

QTEST_MAIN(ProbeDialogMuteTest)
#include "probe_dialog_mute_test.moc"
