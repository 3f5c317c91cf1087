// The dialog on virtual stations set up for one case each (the test to run
// is named on the command line): a probe that falls silent, and a probe
// that sees no surface.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QTableWidget>
#include <QtTest>

#include <fifo/fifo.h>

#include "dialog_checks.h"
#include "dialog_strings.h"
#include "probe_dialog.h"
#include "probeview_ui/probe_measurement_view.h"

using fifo::dialog::ProbeDialog;

class ProbeDialogStationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(FifoDetect() != 0, FifoGetErrorString()); }

  // A silent probe: the dialog asks nothing and stays open, and the last
  // reading it keeps showing is marked as not live, not passed off as fresh.
  void aFailedReadingIsShownAsNotLive() {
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

  void outOfRangeInEachLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("picture");
    QTest::addRow("English") << 0 << "probe_dialog_out_of_range_english.png";
    QTest::addRow("French") << 1 << "probe_dialog_out_of_range_french.png";
    QTest::addRow("German") << 2 << "probe_dialog_out_of_range_german.png";
  }

  // With no surface under the probe the state panel shows the language's
  // words, whole, in the panel and in the first statistics row.
  void outOfRangeInEachLanguage() {
    QFETCH(int, language);
    QFETCH(QString, picture);
    FifoProbeDialogSettings settings{};
    settings.Language = static_cast<int8_t>(language);
    settings.GraphType = 1;
    settings.ExtendedGraph = 1;
    settings.Power = 40;
    settings.Frequency = 1000;
    ProbeDialog dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const probeview_ui::ProbeMeasurementView& view = dialog.View();
    QTRY_VERIFY_WITH_TIMEOUT(view.StatePanelWidget() != nullptr && view.StatePanelWidget()->isVisible(),
                             5000);
    const QString words = QString::fromUtf8(
        fifo::dialog::Text(language, fifo::dialog::TextNumber::kOutOfRange).data());
    auto* panel = qobject_cast<QLabel*>(view.StatePanelWidget());
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->text(), words);
    QCOMPARE(view.StatisticsGrid()->item(0, 1)->text(), words);
    QVERIFY(view.BlinkTimerActive());
    CheckTextsShowWhole(dialog);

    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(dialog.grab().save(QDir(folder).filePath(picture)));
    dialog.reject();
  }
};

QTEST_MAIN(ProbeDialogStationTest)
#include "probe_dialog_station_test.moc"
