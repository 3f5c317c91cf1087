// Pictures of every tab of the job dialog at its own size, with the
// default and a 14 pt font, on the settings of a table of each family,
// saved into the build tree for a person to look at. The checks keep what
// a picture cannot show by itself: every label and choice shows its whole
// text inside the dialog.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <chrono>

#include "scanner/job_properties.h"
#include "scanner_ui/job_properties_dialog.h"
#include "station_rig.h"

using scanner_ui::TJobPropertiesForm;
using scanner_ui::testing::ScriptedFiles;
using scanner_ui::testing::StationRig;

namespace {

int WidestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, metrics.horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
  }
  return widest;
}

// Every visible text of the tab on show fits its widget, and the widget
// lies inside the dialog.
void CheckTextsShowWhole(const QDialog& dialog) {
  const QTabBar* bar = dialog.findChild<QTabWidget*>(QStringLiteral("Tabs"))->tabBar();
  for (int tab = 0; tab < bar->count(); ++tab) {
    QVERIFY2(bar->rect().contains(bar->tabRect(tab)), qPrintable(bar->tabText(tab)));
  }
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    const QRect inDialog(label->mapTo(&dialog, QPoint(0, 0)), label->size());
    QVERIFY2(dialog.rect().contains(inDialog), qPrintable(label->text()));
    QVERIFY2(label->contentsRect().width() >= WidestLine(label->fontMetrics(), label->text()),
             qPrintable(label->text()));
  }
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty()) continue;
    const QRect inDialog(button->mapTo(&dialog, QPoint(0, 0)), button->size());
    QVERIFY2(dialog.rect().contains(inDialog), qPrintable(button->text()));
    QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
  }
}

}  // namespace

class JobPropertiesScreenshotsTest : public QObject {
  Q_OBJECT

 private slots:
  void tabs_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("pointSize");
    for (const char* config : {"3000-thk", "2000-standard", "1000", "microscope-omega"}) {
      for (int pointSize : {0, 14}) {
        QTest::addRow("%s %d pt", config, pointSize) << QString::fromLatin1(config) << pointSize;
      }
    }
  }

  void tabs() {
    QFETCH(QString, config);
    QFETCH(int, pointSize);
    const QFont defaultFont = QApplication::font();
    QFont font = defaultFont;
    if (pointSize > 0) font.setPointSize(pointSize);
    QApplication::setFont(font);

    StationRig rig(config.toStdString() + ".ini");
    QVERIFY2(rig.Ready(), qPrintable(config));
    ScriptedFiles files;
    TJobPropertiesForm form(rig.Operator(), files);
    scanner::TJob& job = rig.Factory().Job;
    job.NewJob(std::chrono::system_clock::from_time_t(1'700'000'000));
    job.Name = "Gauge block 7";
    job.Frequency = 150;
    job.NScans = 3;
    job.BestMeasurement = jobfile::kBestFile;
    job.MeasurementFile = "/home/operator/Import/weights.txt";
    job.Protection = jobfile::kProtectionPassword;
    job.MacroEnabled = 1;
    job.MacroFileName = "/home/operator/Macros/level.mcr";
    form.Load(job, scanner::PropertiesStationOf(rig.Factory()));
    form.adjustSize();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("Tabs"));
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    for (int tab = 0; tab < tabs->count(); ++tab) {
      tabs->setCurrentIndex(tab);
      QApplication::processEvents();
      const QString name = QStringLiteral("scanner-job-properties-%1-%2%3.png")
                               .arg(config, tabs->tabText(tab).toLower().replace(QLatin1Char(' '), QLatin1Char('-')),
                                    pointSize > 0 ? QStringLiteral("-%1pt").arg(pointSize) : QString());
      QVERIFY(form.grab().save(QDir(folder).filePath(name)));
      CheckTextsShowWhole(form);
    }
    QApplication::setFont(defaultFont);
  }
};

QTEST_MAIN(JobPropertiesScreenshotsTest)
#include "job_properties_screenshots_test.moc"
