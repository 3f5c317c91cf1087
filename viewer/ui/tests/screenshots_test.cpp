// Pictures of the main window with the station's demo part, in the area and
// in the profile analysis, saved into the build tree for a person to look
// at. The checks keep what a picture cannot show by itself: the window is
// large enough for its parts and the labels fit their space.
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "scripted_dialogs.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/main_window.h"
#include "viewer_ui/readout_bar.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/viewer_factory.h"

using namespace viewer_ui;

class ScreenshotsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir temp_;

  QString MakeDemoJob(const QString& name, const QStringList& extra) {
    const QString path = temp_.filePath(name);
    QProcess tool;
    tool.start(QStringLiteral(DEMO_JOB_PROGRAM), QStringList{path} + extra);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return {};
    return path;
  }

  static void Save(QWidget& window, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(window.grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name)));
  }

 private slots:
  void areaAndProfileWindows_data() {
    QTest::addColumn<QStringList>("toolArguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("picture");
    QTest::newRow("area") << QStringList{} << static_cast<int>(AnalysisMode::Area) << QStringLiteral("viewer-area.png");
    QTest::newRow("profile") << QStringList{QStringLiteral("--line")} << static_cast<int>(AnalysisMode::Profile)
                             << QStringLiteral("viewer-profile.png");
  }

  void areaAndProfileWindows() {
    QFETCH(QStringList, toolArguments);
    QFETCH(int, mode);
    QFETCH(QString, picture);
    const QString job = MakeDemoJob(picture + QStringLiteral(".job"), toolArguments);
    QVERIFY(!job.isEmpty());

    TViewerFactory factory;
    testing::ScriptedDialogs dialogs;
    TMainWindow window(factory, dialogs,
                       WorkingFolders((temp_.path() + "/").toStdString(), (temp_.path() + "/s/").toStdString()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.OpenJob(job));
    QCOMPARE(static_cast<int>(window.Mode()), mode);
    if (mode == static_cast<int>(AnalysisMode::Area)) {
      // A cursor in the middle of the top view, so the picture shows the
      // cross-hair, the strips, the ruler labels and the read-outs.
      TRenderControl* topView = window.Area()->TopView();
      QMouseEvent move(QEvent::MouseMove, QPointF(190, 230), topView->mapToGlobal(QPointF(190, 230)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(topView, &move);
      QVERIFY(!window.Readouts()->Value(TReadoutBar::Z).isEmpty());
    }
    QCoreApplication::processEvents();

    // Every label shows its whole text.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
          label->text().startsWith('<')) {
        continue;
      }
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      QVERIFY2(label->contentsRect().width() >= needed, qPrintable(label->text()));
    }
    QVERIFY(window.width() >= 1000);
    QVERIFY(window.height() >= 700);
    Save(window, picture);
  }
};

QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
