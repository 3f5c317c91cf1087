// The probe window driven through its controls on the offscreen platform
// and the virtual station (a 3000 THK table, 150 mm stages scanning
// towards 0, the station's camera): the Probe command and its task row,
// the read-out against the world's truth, jogging, the region's points
// with their messages, the camera's picture, a probe that falls silent,
// OK through the job's checks and Cancel. The tests run in order on one
// station, as an operator's session does.
#include <dlfcn.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "fifo/fifo.h"
#include "probeview_ui/probe_measurement_view.h"
#include "scanner/video/station_camera_capture.h"
#include "scanner_ui/help_window.h"
#include "scanner_ui/probe_form.h"
#include "station/demo_part.h"
#include "window_rig.h"

using scanner::Answer;
using scanner::BoxKind;
using scanner::TaskStatus;
using scanner::WindowCommand;
using scanner_ui::TProbeForm;
using scanner_ui::testing::WindowRig;

namespace {

constexpr float kAxisToleranceMm = 0.01F;
constexpr double kWorldToleranceMm = 0.01;

// Runs act on the probe window once the next command opened it (the
// command serves events before, while it sets the probe up); a window that
// act leaves open is cancelled, so that a refusal fails the test instead of
// hanging it.
template <class Act>
void WhenProbeOpen(Act act) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* form = qobject_cast<TProbeForm*>(QApplication::activeModalWidget());
    if (form == nullptr) return;
    poll->stop();
    poll->deleteLater();
    act(form);
    if (form->isVisible()) {
      qWarning("the window stayed open; cancelled");
      form->reject();
    }
  });
  poll->start();
}

}  // namespace

class ProbeFormTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowRig> rig_;
  std::unique_ptr<scanner::StationCameraCapture> camera_;
  void* station_ = nullptr;
  double (*stagePosition_)(std::int32_t) = nullptr;
  std::int32_t (*setMute_)(std::int32_t, std::int32_t) = nullptr;

  scanner::TScannerFactory& F() { return rig_->Factory(); }
  scanner::TJob& Job() { return rig_->Job(); }
  scanner::TMotor& X() { return *F().ScanTable->XMotor; }
  scanner::TMotor& Y() { return *F().ScanTable->YMotor; }
  float At(scanner::TMotor& axis) { return axis.Position(scanner::TMotorRefers::mrAbsolute); }

  std::unique_ptr<TProbeForm> Open() {
    auto form = std::make_unique<TProbeForm>(F(), rig_->Operator(), rig_->Window().Help());
    form->Prepare();
    form->show();
    return form;
  }
  // The operator drags a bar's thumb to the place that stands for mm and
  // lets go.
  static void Drag(QScrollBar* bar, int position) {
    bar->setSliderDown(true);
    bar->setSliderPosition(position);
    bar->setSliderDown(false);
    emit bar->sliderReleased();
  }
  void JogTo(TProbeForm& form, float xMm, float yMm) {
    Drag(form.XBar(), form.Rules().XBarAt(xMm));
    Drag(form.YBar(), form.Rules().YBarAt(yMm));
  }
  QString Rows() {
    QString text;
    for (const scanner::StatusRow& row : F().StatusList.Rows()) {
      text += QString::fromStdString(" [" + row.task + " | " + row.information + " | " + row.status + "]");
    }
    return text;
  }
  QString LastBox() {
    const auto& shown = rig_->Operator().Shown();
    return shown.empty() ? QString() : QString::fromStdString(shown.back().text);
  }
  void NewRegion() {
    Job().StartX = 40;
    Job().StartY = 40;
    Job().LengthX = 20;
    Job().WidthY = 10;
    Job().DataFlags = 0;
    Job().Z.clear();
  }

 private slots:
  void initTestCase() {
    rig_ = std::make_unique<WindowRig>();
    QVERIFY2(rig_->Bound(), rig_->Error().c_str());
    rig_->Window().show();
    QVERIFY(rig_->Window().StartUp({}));
    const char* library = std::getenv("FIFO_STATION_LIBRARY");
    QVERIFY(library != nullptr);
    station_ = ::dlopen(library, RTLD_NOW);
    QVERIFY2(station_ != nullptr, ::dlerror());
    stagePosition_ = reinterpret_cast<double (*)(std::int32_t)>(::dlsym(station_, "StationStagePositionMm"));
    setMute_ = reinterpret_cast<std::int32_t (*)(std::int32_t, std::int32_t)>(::dlsym(station_, "StationSetProbeMute"));
    QVERIFY(stagePosition_ != nullptr && setMute_ != nullptr);

    std::string error;
    camera_ = scanner::StationCameraCapture::Open(library, error);
    QVERIFY2(camera_ != nullptr, error.c_str());
    scanner::AttachVideoCapture(F(), *camera_);
    F().Preferences.UseVideo = true;
    QVERIFY(F().InitVideo());

    Job().NewJob(std::chrono::system_clock::now());
    Job().Name = "Probe set-up";
    Job().Frequency = 100;
    NewRegion();
    F().SetJobAvailable(true);
    Job().Saved = true;
  }
  void cleanupTestCase() {
    F().VideoWindow = nullptr;
    camera_.reset();
    rig_.reset();
    if (station_ != nullptr) ::dlclose(station_);
  }

  // The command lists the window in the task list while it is open; Cancel
  // leaves the job as it was although the probe keeps the power sent.
  void theProbeCommandRunsTheWindowAndCancelWritesNothing() {
    QVERIFY(rig_->Window().Action(WindowCommand::Probe)->isEnabled());
    const int jobPower = Job().Power;
    const int newPower = jobPower == 40 ? 41 : 40;
    bool seen = false;
    WhenProbeOpen([&](TProbeForm* form) {
      QCOMPARE(form->windowTitle(), QStringLiteral("Probe"));
      const auto& rows = F().StatusList.Rows();
      QVERIFY(!rows.empty());
      QCOMPARE(QString::fromStdString(rows.back().task), QStringLiteral("Running Probe"));
      QCOMPARE(rows.back().image, TaskStatus::Executing);
      QVERIFY(!rig_->Window().Action(WindowCommand::Run)->isEnabled());
      QSpinBox* power = form->View().PowerBox();
      QVERIFY(power != nullptr);
      power->setValue(newPower);
      seen = true;
      form->reject();
    });
    rig_->Window().Action(WindowCommand::Probe)->trigger();
    QVERIFY2(seen, qPrintable(Rows() + LastBox()));
    QCOMPARE(F().StatusList.Rows().back().image, TaskStatus::Completed);
    QCOMPARE(Job().Power, jobPower);
    QVERIFY(Job().Saved);
    QCOMPARE(static_cast<int>(FifoGetPower(2)), newPower);
    QVERIFY(rig_->Window().Action(WindowCommand::Probe)->isEnabled());
  }

  void helpOpensTheProbePage() {
    auto form = Open();
    form->findChild<QPushButton*>(QStringLiteral("HelpButton"))->click();
    QCOMPARE(rig_->Window().Help().CurrentTopic(), QStringLiteral("Probe_screen"));
  }

  // The bars move the station's axes, and the axes move the bars back.
  void joggingMovesTheStationsAxes() {
    auto form = Open();
    QCOMPARE(form->XBar()->maximum(), 15000);
    QCOMPARE(form->YBar()->maximum(), 15000);
    const double worldX = stagePosition_(0);
    const double worldY = stagePosition_(1);
    const double tableX = At(X());
    const double tableY = At(Y());
    JogTo(*form, 30, 20);
    QVERIFY2(std::abs(At(X()) - 30) < kAxisToleranceMm, qPrintable(QString::number(At(X()))));
    QVERIFY2(std::abs(At(Y()) - 20) < kAxisToleranceMm, qPrintable(QString::number(At(Y()))));
    QVERIFY(std::abs(std::abs(stagePosition_(0) - worldX) - std::abs(30.0 - tableX)) < kWorldToleranceMm);
    QVERIFY(std::abs(std::abs(stagePosition_(1) - worldY) - std::abs(20.0 - tableY)) < kWorldToleranceMm);
    QCOMPARE(form->XPosition()->text(), QStringLiteral("30.00"));
    QCOMPARE(form->YPosition()->text(), QStringLiteral("20.00"));

    // An arrow click is a whole scroll: it moves at once.
    form->XBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(std::abs(At(X()) - 30.1F) < kAxisToleranceMm);
    form->FineStep()->setChecked(true);
    form->XBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(std::abs(At(X()) - 30.11F) < kAxisToleranceMm);
    form->FineStep()->setChecked(false);

    // A move from elsewhere shows on the bars after the view's ticks that
    // make one refresh, and not before: the window has no timer of its own.
    X().Move(25, scanner::TMotorRefers::mrAbsolute, true);
    const int ticksPerRefresh = form->Rules().RefreshEveryTicks();
    for (int tick = 1; tick < ticksPerRefresh; ++tick) form->View().PollOnce();
    if (ticksPerRefresh > 1) QVERIFY(form->XBar()->value() != 2500);
    form->View().PollOnce();
    QCOMPARE(form->XBar()->value(), 2500);
    QCOMPARE(form->XPosition()->text(), QStringLiteral("25.00"));
  }

  void setAndMoveWithTheirMessages() {
    NewRegion();
    auto form = Open();
    QCOMPARE(form->RegionLabel(0)->text(), QStringLiteral("Start X: 40 mm"));
    QCOMPARE(form->RegionLabel(3)->text(), QStringLiteral("Width Y: 10 mm"));
    rig_->Operator().ClearShown();

    // The region runs towards 0 on both axes: X 10 leaves no room for 20 mm.
    JogTo(*form, 10, 45);
    form->SetBeginPoint();
    QCOMPARE(LastBox(), QStringLiteral("Region of interest begin point is invalid."));
    QCOMPARE(rig_->Operator().Shown().back().kind, BoxKind::Error);
    QCOMPARE(form->RegionLabel(0)->text(), QStringLiteral("Start X: 40 mm"));

    JogTo(*form, 50, 45);
    rig_->Operator().ClearShown();
    form->SetBeginPoint();
    QVERIFY2(rig_->Operator().Shown().empty(), qPrintable(LastBox()));
    QCOMPARE(form->RegionLabel(0)->text(), QStringLiteral("Start X: 50 mm"));
    QCOMPARE(form->RegionLabel(1)->text(), QStringLiteral("Start Y: 45 mm"));

    // Past the begin along +X is against the scan.
    JogTo(*form, 60, 38);
    form->SetEndPoint();
    QCOMPARE(LastBox(), QStringLiteral("Region of interest end point is invalid."));
    rig_->Operator().ClearShown();
    JogTo(*form, 35, 38);
    form->SetEndPoint();
    QVERIFY2(rig_->Operator().Shown().empty(), qPrintable(LastBox()));
    QCOMPARE(form->RegionLabel(2)->text(), QStringLiteral("Length X: 15 mm"));
    QCOMPARE(form->RegionLabel(3)->text(), QStringLiteral("Width Y: 7 mm"));

    form->OffsetFromStart()->setChecked(true);
    QCOMPARE(form->XPosition()->text(), QStringLiteral("15.00"));
    QCOMPARE(form->YPosition()->text(), QStringLiteral("7.00"));
    form->OffsetFromStart()->setChecked(false);

    form->MoveToBeginPoint();
    QVERIFY(std::abs(At(X()) - 50) < kAxisToleranceMm && std::abs(At(Y()) - 45) < kAxisToleranceMm);
    QCOMPARE(form->XBar()->value(), 5000);
    form->MoveToEndPoint();
    QVERIFY(std::abs(At(X()) - 35) < kAxisToleranceMm && std::abs(At(Y()) - 38) < kAxisToleranceMm);
    QVERIFY(rig_->Operator().Shown().empty());
    // Nothing reaches the job before OK.
    QCOMPARE(Job().StartX, 40.0F);
  }

  void thePreviewShowsTheStationCamerasFrame() {
    auto form = Open();
    QVERIFY(form->VideoSettingsButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!form->VideoPicture()->pixmap().isNull(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!camera_->LastFrame().isNull(), 3000);
    const QImage shown = form->VideoPicture()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(229, 229));
    // Some picture of the camera's is the one shown (the camera may have
    // taken a newer one meanwhile): the window draws what it is handed.
    camera_->SetFrameHandler({});
    QVERIFY(form->VideoPicture()->pixmap().toImage().convertToFormat(QImage::Format_RGB32) ==
            camera_->LastFrame().convertToFormat(QImage::Format_RGB32));
    form->reject();

    scanner::VideoCapture* video = F().VideoWindow;
    F().VideoWindow = nullptr;
    auto blind = Open();
    QVERIFY(!blind->VideoSettingsButton()->isEnabled());
    QCOMPARE(blind->VideoPicture()->text(), QStringLiteral("No video capture device"));
    F().VideoWindow = video;
  }

  // The read-out under the probe is the part's height there.
  void theZReadOutIsTheWorldsTruth() {
    auto form = Open();
    const station::DemoPart part;
    for (const auto& [x, y] : {std::pair{10.0F, 10.0F}, std::pair{30.0F, 25.0F}}) {
      JogTo(*form, x, y);
      form->View().PollOnce();
      const probeview::ProbeFrame& frame = form->View().LastFrame();
      QVERIFY(frame.Outcome == probeview::TickOutcome::Shown);
      QVERIFY(!frame.Stale);
      bool number = false;
      const double z = QString::fromStdString(frame.ZText).toDouble(&number);
      QVERIFY2(number, frame.ZText.c_str());
      const double truth = *part.HeightAtMm(stagePosition_(0), stagePosition_(1)) - stagePosition_(2);
      QVERIFY2(std::abs(z - truth) < 0.002,
               qPrintable(QStringLiteral("Z %1, truth %2 at world (%3, %4)")
                              .arg(z)
                              .arg(truth)
                              .arg(stagePosition_(0))
                              .arg(stagePosition_(1))));
    }
  }

  // A probe that falls silent: Yes goes on polling, No leaves as Cancel.
  void aSilentProbeAsksWhetherToGoOn() {
    NewRegion();
    auto form = Open();
    form->SetBeginPoint();
    rig_->Operator().ClearShown();
    QCOMPARE(setMute_(0x378, 1), 0);
    rig_->Operator().QueueAnswer(Answer::Yes);
    form->View().PollOnce();
    QVERIFY(!rig_->Operator().Shown().empty());
    QCOMPARE(rig_->Operator().Shown().back().kind, BoxKind::Question);
    QVERIFY2(LastBox().startsWith(QStringLiteral("ReadMeasurement failed, error: ")), qPrintable(LastBox()));
    QVERIFY2(LastBox().endsWith(QStringLiteral("\r\nDo you want to continue?")), qPrintable(LastBox()));
    QVERIFY(form->isVisible());
    QVERIFY(form->View().Polling());

    rig_->Operator().QueueAnswer(Answer::No);
    form->View().PollOnce();
    QCOMPARE(setMute_(0x378, 0), 0);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), static_cast<int>(QDialog::Rejected));
    QVERIFY(!form->View().Polling());
    QCOMPARE(Job().StartX, 40.0F);
  }

  // OK takes the region and the settings with the job dialog's checks and
  // asks before measured heights go.
  void okWritesTheJobAfterItsChecks() {
    NewRegion();
    Job().DataFlags = 1;
    Job().Z.assign(static_cast<std::size_t>(Job().PointsX) * static_cast<std::size_t>(Job().PointsY), 0.1F);
    auto form = Open();
    JogTo(*form, 70, 60);
    form->SetBeginPoint();
    QSpinBox* finePower = form->View().FinePowerBox();
    QVERIFY(finePower != nullptr);
    finePower->setValue(12);
    rig_->Operator().ClearShown();

    rig_->Operator().QueueAnswer(Answer::No);
    form->Ok();
    QCOMPARE(rig_->Operator().Shown().size(), std::size_t{1});
    QCOMPARE(rig_->Operator().Shown().back().kind, BoxKind::Question);
    QVERIFY(form->isVisible());
    QCOMPARE(Job().StartX, 40.0F);
    QCOMPARE(Job().DataFlags, std::uint8_t{1});

    rig_->Operator().QueueAnswer(Answer::Yes);
    form->Ok();
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), static_cast<int>(QDialog::Accepted));
    QCOMPARE(Job().StartX, 70.0F);
    QCOMPARE(Job().StartY, 60.0F);
    QCOMPARE(Job().LengthX, 20.0F);
    QCOMPARE(Job().FinePower, 12);
    QCOMPARE(Job().DataFlags, std::uint8_t{0});
  }
};

QTEST_MAIN(ProbeFormTest)
#include "probe_form_test.moc"
