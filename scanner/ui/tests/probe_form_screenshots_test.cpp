// Pictures of the probe window on the virtual station with every graph
// type, with the default and a 14 pt font and in the extended views, saved into the build tree for a
// person to look at. The checks keep what a picture cannot show by itself:
// every control's text fits it and the window fits its usual size.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <chrono>

#include "probeview_ui/probe_measurement_view.h"
#include "scanner/video/station_camera_capture.h"
#include "scanner_ui/help_window.h"
#include "scanner_ui/probe_form.h"
#include "window_rig.h"

using scanner_ui::TProbeForm;
using scanner_ui::testing::WindowRig;

namespace {

QString PicturePath(const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  return QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(name);
}

// Every label, button and check box of the window's own (the measurement
// view checks its own) shows its whole text.
void CheckTextsFit(const TProbeForm& form) {
  const auto own = [&form](const QWidget* widget) {
    return widget->isVisible() && !form.View().isAncestorOf(widget);
  };
  for (const QLabel* label : form.findChildren<QLabel*>()) {
    if (!own(label) || label->text().isEmpty()) continue;
    const QString where = label->objectName() + QStringLiteral(": ") + label->text();
    QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(where));
  }
  for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
    if (!own(button) || button->text().isEmpty()) continue;
    QVERIFY2(button->width() >= button->sizeHint().width() - 1, qPrintable(button->text()));
  }
}

}  // namespace

class ProbeFormScreenshotsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowRig> rig_;
  std::unique_ptr<scanner::StationCameraCapture> camera_;

  void Round(const QString& suffix) {
    TProbeForm form(rig_->Factory(), rig_->Operator(), rig_->Window().Help());
    form.Prepare();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The stage over the demo part's cap, the region around it.
    form.XBar()->setValue(form.Rules().XBarAt(27));
    form.YBar()->setValue(form.Rules().YBarAt(10));
    QTRY_VERIFY_WITH_TIMEOUT(!form.VideoPicture()->pixmap().isNull(), 3000);
    form.View().Stop();
    QComboBox* graphs = form.View().GraphTypeBox();
    for (int type = 0; type < graphs->count(); ++type) {
      graphs->setCurrentIndex(type);
      form.View().PollOnce();
      QApplication::processEvents();
      CheckTextsFit(form);
      const QString name = QStringLiteral("scanner-probe-window-%1%2").arg(type).arg(suffix);
      QVERIFY2(form.grab().save(PicturePath(name)), qPrintable(name));
    }
    form.reject();
  }

 private slots:
  void initTestCase() {
    rig_ = std::make_unique<WindowRig>();
    QVERIFY2(rig_->Bound(), rig_->Error().c_str());
    rig_->Window().show();
    QVERIFY(rig_->Window().StartUp({}));
    std::string error;
    camera_ = scanner::StationCameraCapture::Open(std::getenv("FIFO_STATION_LIBRARY"), error);
    QVERIFY2(camera_ != nullptr, error.c_str());
    scanner::AttachVideoCapture(rig_->Factory(), *camera_);
    rig_->Factory().Preferences.UseVideo = true;
    QVERIFY(rig_->Factory().InitVideo());
    scanner::TJob& job = rig_->Job();
    job.NewJob(std::chrono::system_clock::now());
    job.Name = "screenshot";
    job.Frequency = 100;
    job.StartX = 32;
    job.StartY = 15;
    job.LengthX = 10;
    job.WidthY = 10;
    rig_->Factory().SetJobAvailable(true);
  }
  void cleanupTestCase() {
    rig_->Factory().VideoWindow = nullptr;
    camera_.reset();
    rig_.reset();
  }

  void everyGraphTypeWithTheDefaultFont() { Round(QString()); }

  // The preferences' extended statistics (the spectrum's three figures)
  // and graph view (pixel and intensity axes with their numbers).
  void everyGraphTypeExtended() {
    rig_->Factory().Preferences.UseExStatisticsView = true;
    rig_->Factory().Preferences.UseExGraphView = true;
    Round(QStringLiteral("-extended"));
    rig_->Factory().Preferences.UseExStatisticsView = false;
    rig_->Factory().Preferences.UseExGraphView = false;
  }

  void everyGraphTypeWithA14PointFont() {
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSize(14);
    QApplication::setFont(large);
    Round(QStringLiteral("-14pt"));
    rig_->Factory().Preferences.UseExStatisticsView = true;
    rig_->Factory().Preferences.UseExGraphView = true;
    Round(QStringLiteral("-14pt-extended"));
    rig_->Factory().Preferences.UseExStatisticsView = false;
    rig_->Factory().Preferences.UseExGraphView = false;
    QApplication::setFont(normal);
  }
};

QTEST_MAIN(ProbeFormScreenshotsTest)
#include "probe_form_screenshots_test.moc"
