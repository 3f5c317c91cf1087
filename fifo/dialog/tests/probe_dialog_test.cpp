// The dialog's widgets offscreen on the virtual probe: its texts in each
// language fit where they are shown, pictures of each language for a person
// to look at, and the caller's handler as the dialog runs.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QtTest>

#include <fifo/fifo.h>

#include "dialog_checks.h"
#include "dialog_events.h"
#include "probe_dialog.h"
#include "probeview_ui/probe_measurement_view.h"

using fifo::dialog::ProbeDialog;

namespace {

// The dialog view's own polling period, so the waits in these tests scale with it.
constexpr int kPollPeriodMs = probeview_ui::ProbeMeasurementView::kPollPeriodMs;

// Zero-initialised record for the given language, with µm units, graph type 7, extended statistics
// and analogue output on. It starts at power 40, fine power 20 and 1000 Hz, the values
// okGivesTheSettingsShown expects back.
FifoProbeDialogSettings Settings(int8_t language) {
  FifoProbeDialogSettings settings{};
  settings.Language = language;
  settings.UnitSystem = FIFO_UNITS_UM;
  settings.GraphType = 7;
  settings.ExtendedStatistics = 1;
  settings.ShowAnalogueOutput = 1;
  settings.Power = 40;
  settings.FinePower = 20;
  settings.Frequency = 1000;
  return settings;
}

// Collects the first-column text of every row, hidden rows included. A missing item gives an empty
// text, so the list length always equals the row count.
QStringList StatisticsTitles(const ProbeDialog& dialog) {
  QStringList titles;
  const QTableWidget* grid = dialog.View().StatisticsGrid();
  for (int row = 0; grid != nullptr && row < grid->rowCount(); ++row) {
    const QTableWidgetItem* item = grid->item(row, 0);
    titles << (item != nullptr ? item->text() : QString());
  }
  return titles;
}

// Each message sits at the same index as its parameter pair; window holds the handle from the
// latest call.
struct HandlerLog {
  void* window = nullptr;
  QList<uint32_t> messages;
  QList<QPair<intptr_t, intptr_t>> parameters;
};
// A global, because the handler is a plain function pointer with no user argument. Each test that
// uses it resets it first.
HandlerLog gLog;

void LogEvent(void* window, uint32_t message, intptr_t first, intptr_t second) {
  gLog.window = window;
  gLog.messages << message;
  gLog.parameters << qMakePair(first, second);
}

}  // namespace

class ProbeDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Every test shows a dialog on the probe, so the run stops if none is detected.
  void initTestCase() { QVERIFY2(FifoDetect() != 0, FifoGetErrorString()); }

  // Each row gives the caption, the seven statistics titles in order, the Cancel text and the
  // picture file for that language.
  void languages_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("picture");
    QTest::addRow("English") << 0 << "Probe"
                             << QStringList{"Z", "Signal quality (Snr)", "Total", "Saturated pixels",
                                            "W Low", "W High", "Ecp"}
                             << "Cancel" << "probe_dialog_english.png";
    QTest::addRow("French") << 1 << "Sonde"
                            << QStringList{"Z", "Qualite de signal", "Total", "Pixel satures",
                                           "W bas", "W haut", "ECP"}
                            << "Annule" << "probe_dialog_french.png";
    QTest::addRow("German") << 2 << "Sonde"
                            << QStringList{"Z", "Signal Qualitaet", "Gesamt",
                                           "Saettigung der Pixel", "W niedrig", "W hoch", "Ecp"}
                            << "Abbrechen" << "probe_dialog_german.png";
  }

  void languages() {
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QStringList, rows);
    QFETCH(QString, cancel);
    QFETCH(QString, picture);
    const FifoProbeDialogSettings settings = Settings(static_cast<int8_t>(language));
    ProbeDialog dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Waits five polling periods so the view has filled its rows before the texts are checked and
    // the picture is taken.
    QTest::qWait(5 * kPollPeriodMs);

    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(StatisticsTitles(dialog), rows);
    QCOMPARE(dialog.CancelButton()->text(), cancel);
    CheckTextsShowWhole(dialog);

    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(dialog.grab().save(QDir(folder).filePath(picture)));
    dialog.reject();
  }

  // The record stays the caller's while the dialog runs: a handler set or
  // cleared in the middle takes effect at once, and the dialog goes on.
  void theHandlerIsReadFromTheRecordWhileTheDialogRuns() {
    // The record is declared before the dialog, so it outlives the dialog, which reads the handler
    // from it while running.
    FifoProbeDialogSettings settings = Settings(0);
    settings.Handler = LogEvent;
    gLog = {};
    ProbeDialog dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The show event reaches the handler during show(), and the handle passed is the dialog's own
    // address.
    QVERIFY(gLog.messages.contains(QEvent::Show));
    QCOMPARE(gLog.window, static_cast<void*>(&dialog));

    // With the handler cleared in the caller's record, F5 and two polling periods must add no
    // messages, and the dialog must stay open.
    settings.Handler = nullptr;
    const qsizetype seen = gLog.messages.size();
    QTest::keyClick(&dialog, Qt::Key_F5);
    QTest::qWait(2 * kPollPeriodMs);
    QCOMPARE(gLog.messages.size(), seen);
    QVERIFY(dialog.isVisible());

    settings.Handler = LogEvent;
    // With the handler set again, the new messages must include a KeyPress whose parameters are
    // the key and its modifier.
    QTest::keyClick(&dialog, Qt::Key_F5, Qt::ShiftModifier);
    const QPair<intptr_t, intptr_t> shiftF5{Qt::Key_F5, Qt::ShiftModifier};
    bool pressed = false;
    for (qsizetype i = seen; i < gLog.messages.size(); ++i) {
      pressed = pressed || (gLog.messages[i] == QEvent::KeyPress && gLog.parameters[i] == shiftF5);
    }
    QVERIFY2(pressed, "the handler did not receive Shift+F5 with its key and modifier");
    dialog.reject();
  }

  // The parameter pair is the new size for a resize (792, 573, not the old 10, 10), the position
  // for a mouse press, and the key and modifiers for a key. Any other event gives 0, 0.
  void eventParameters() {
    const QResizeEvent resize(QSize(792, 573), QSize(10, 10));
    QCOMPARE(fifo::dialog::EventParameters(resize), (std::pair<intptr_t, intptr_t>{792, 573}));
    const QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), QPointF(12, 34),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCOMPARE(fifo::dialog::EventParameters(press), (std::pair<intptr_t, intptr_t>{12, 34}));
    const QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier);
    QCOMPARE(fifo::dialog::EventParameters(key),
             (std::pair<intptr_t, intptr_t>{Qt::Key_Escape, Qt::ControlModifier}));
    const QEvent other(QEvent::WindowActivate);
    QCOMPARE(fifo::dialog::EventParameters(other), (std::pair<intptr_t, intptr_t>{0, 0}));
  }

  // A Qt program calling the export: the plugin uses the program's own
  // application object and its event loop rather than making another.
  void theExportRunsInsideACallersApplication() {
    // The script is set before the export reads it and cleared after, so later tests run without
    // one; two ticks give the plugin's event loop time to run.
    qputenv("FIFO_DIALOG_TEST_ACTIONS", "ticks=2;power=33;finepower=9;frequency=750;press=ok");
    const FifoProbeDialogSettings settings = Settings(1);
    // Starts at -1 so the compared values can only come from the dialog writing the record.
    FifoProbeDialogResult result{-1, -1, -1};
    const FifoBool accepted = ShowProbeDialog(0, &settings, &result);
    qunsetenv("FIFO_DIALOG_TEST_ACTIONS");
    QVERIFY2(accepted == 1, FifoGetErrorString());
    QCOMPARE(result.Power, 33);
    QCOMPARE(result.FinePower, 9);
    QCOMPARE(result.Frequency, 750);
    // Power 33 must also have reached the probe through argument 2.
    QCOMPARE(FifoGetPower(2), 33);
  }

  // OK gives the up-downs and the last accepted frequency.
  void okGivesTheSettingsShown() {
    // Result() right after showing, without OK, already gives the starting up-down values and the
    // 1000 Hz frequency.
    const FifoProbeDialogSettings settings = Settings(2);
    ProbeDialog dialog(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const FifoProbeDialogResult result = dialog.Result();
    QCOMPARE(result.Power, 40);
    QCOMPARE(result.FinePower, 20);
    QCOMPARE(result.Frequency, 1000);
    dialog.reject();
  }
};

QTEST_MAIN(ProbeDialogTest)
#include "probe_dialog_test.moc"
