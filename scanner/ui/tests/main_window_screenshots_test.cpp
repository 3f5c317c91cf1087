// Pictures of the main window after the start-up and during a scan, of the
// "Start with" dialog and of the About box, with the default and a 14 pt
// font, saved into the build tree for a person to look at. The checks keep
// what a picture cannot show by itself: every column of the task list
// shows its whole text, and the tool bar fits the window.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "scanner_ui/about_box.h"
#include "scanner_ui/start_with_dialog.h"
#include "scanner_ui/status_list_view.h"
#include "window_rig.h"

using scanner_ui::testing::WindowRig;

namespace {

QString PicturePath(const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  return QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(name);
}

void Save(QWidget& widget, const QString& name) {
  QVERIFY2(widget.grab().save(PicturePath(name)), qPrintable(name));
}

// Every cell's text fits its column.
void CheckCellsShowWhole(const scanner_ui::TStatusListView& view) {
  const QFontMetrics metrics = view.fontMetrics();
  for (int row = 0; row < view.topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = view.topLevelItem(row);
    for (int column = 0; column < view.columnCount(); ++column) {
      const int icon = column == 0 ? view.iconSize().width() + 4 : 0;
      const int needed = metrics.horizontalAdvance(item->text(column)) + icon + 6;
      const QString where = QStringLiteral("row %1 column %2: \"%3\"").arg(row).arg(column).arg(item->text(column));
      QVERIFY2(view.header()->sectionSize(column) >= needed, qPrintable(where));
      QVERIFY2(view.header()->sectionViewportPosition(column) + needed <= view.viewport()->width(), qPrintable(where));
    }
  }
}

}  // namespace

class MainWindowScreenshotsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowRig> rig_;

  void Round(const QString& suffix) {
    rig_->MakeWindow();
    scanner_ui::TMainForm& window = rig_->Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.StartUp({}));
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("ToolBar"));
    QVERIFY(bar->sizeHint().width() <= window.width());
    CheckCellsShowWhole(*window.StatusView());
    Save(window, QStringLiteral("scanner-main-window-started") + suffix);

    scanner::TJob& job = rig_->Job();
    job.NewJob(std::chrono::system_clock::now());
    job.Name = "screenshot";
    job.Frequency = 240;
    job.LengthX = 8;
    job.SetPointsX(80);
    job.WidthY = 4;
    job.SetPointsY(41);
    rig_->Factory().SetJobAvailable(true);
    bool pictured = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
      const auto& rows = rig_->Factory().StatusList.Rows();
      if (pictured || rows.empty() || rows.back().task.rfind("Scanning", 0) != 0) return;
      if (std::strtod(rows.back().status.c_str(), nullptr) < 30.0) return;
      pictured = true;
      CheckCellsShowWhole(*window.StatusView());
      Save(window, QStringLiteral("scanner-main-window-scanning") + suffix);
      // Shrunk in height, as far as an operator would to keep it beside
      // the probe window: the rows scroll, the tool bar stays.
      const QSize full = window.size();
      window.resize(window.width(), 200);
      QCoreApplication::processEvents();
      Save(window, QStringLiteral("scanner-main-window-scanning-short") + suffix);
      window.resize(full);
      window.StopCommand();
    });
    watch.start();
    window.RunCommand();
    watch.stop();
    QVERIFY(pictured);
    job.Saved = true;

    scanner_ui::TStartWithForm startWith(&window);
    startWith.show();
    QVERIFY(QTest::qWaitForWindowExposed(&startWith));
    Save(startWith, QStringLiteral("scanner-start-with") + suffix);
    scanner_ui::TAboutForm about(&window);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    Save(about, QStringLiteral("scanner-about") + suffix);
  }

 private slots:
  void initTestCase() {
    rig_ = std::make_unique<WindowRig>();
    QVERIFY2(rig_->Bound(), rig_->Error().c_str());
  }
  void cleanupTestCase() { rig_.reset(); }

  void defaultFont() { Round(QString()); }

  void largeFont() {
    QFont font = QApplication::font();
    font.setPointSize(14);
    QApplication::setFont(font);
    Round(QStringLiteral("-14pt"));
  }
};

QTEST_MAIN(MainWindowScreenshotsTest)
#include "main_window_screenshots_test.moc"
