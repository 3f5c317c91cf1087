/*
 * Shows a probe dialog: the measurement view on the left, and on the right the controls for the
 * scan table's X and Y motors, the region-of-interest points and a video preview. Run calls
 * Prepare, which builds rules_ from the factory's station and the job's region. rules_ converts
 * between bar values, motor positions and texts, and decides which controls are shown. The view's
 * ticks pull the motor positions into the bars, and the operator's bar changes push moves to the
 * motors. The refreshing_ and dragging flags keep these two directions from feeding each other. Ok
 * passes the settings to AcceptProbeWindow, and every close stops the view's polling and detaches
 * the video handler.
 */
#include "scanner_ui/probe_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "probeview_ui/probe_measurement_view.h"
#include "scanner/scanner_job.h"
#include "scanner/video/frame_capture.h"
#include "scanner_ui/help_window.h"

namespace scanner_ui {
namespace {

// Side of the square video label. Frames are scaled to fit inside it.
constexpr int kVideoSizePx = 229;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Builds the model's setup once, at construction, from the factory's lens record, preferences,
// probe option and frequency limits.
probeview::ProbeSetup SetupOf(const scanner::TScannerFactory& factory) {
  probeview::ProbeSetup setup;
  setup.Host = probeview::ProbeHost::ScannerWindow;
  setup.Lens = probeview::LensWords::Of(factory.ActiveLensRecord);
  setup.Units = factory.Preferences.Units;
  setup.ExtendedStatistics = factory.Preferences.UseExStatisticsView;
  setup.ExtendedGraph = factory.Preferences.UseExGraphView;
  setup.UseAnalogueOutput = factory.Preferences.UseAO;
  setup.RoughDistanceOption = factory.Probe.RDE;
  // The table follows the surface only for the kTableMicroscope table type.
  setup.TableFollowsSurface = factory.ScanTableSettings.Type == scanner::kTableMicroscope;
  setup.MinFrequencyHz = factory.MinFrequency;
  setup.MaxFrequencyHz = factory.MaxFrequency;
  return setup;
}

}  // namespace

TProbeForm::TProbeForm(scanner::TScannerFactory& factory, scanner::OperatorMessages& messages, THelpWindow& help,
                       std::unique_ptr<probeview::ProbeSource> source, QWidget* parent)
    : QDialog(parent),
      factory_(factory),
      messages_(messages),
      help_(help),
      source_(source ? std::move(source) : std::make_unique<probeview::FifoProbeSource>()),
      model_(std::make_unique<probeview::ProbeModel>(*source_, SetupOf(factory))) {
  setObjectName(QStringLiteral("ProbeForm"));
  setWindowTitle(QStringLiteral("Probe"));
  BuildLayout();
}

// Stopping here keeps the view and the capture device from calling back into a destroyed form.
TProbeForm::~TProbeForm() { StopPolling(); }

void TProbeForm::BuildLayout() {
  view_ = new probeview_ui::ProbeMeasurementView(*model_, this);
  view_->setObjectName(QStringLiteral("MeasurementView"));
  // A failed read opens the continue question in ReadFailed.
  connect(view_, &probeview_ui::ProbeMeasurementView::ReadFailed, this, &TProbeForm::ReadFailed);
  // The positions follow the view's own poll, so they pause with it while
  // the read question is open.
  connect(view_, &probeview_ui::ProbeMeasurementView::Ticked, this, [this] {
    // rules_ is empty until Prepare, so earlier ticks are ignored. CountTick decides which ticks
    // refresh the bars.
    if (rules_ && rules_->CountTick()) RefreshPositions();
  });
  // A setting the view refused is shown only as a warning.
  connect(view_, &probeview_ui::ProbeMeasurementView::SettingRefused, this,
          [this](const QString& warning) { messages_.ShowWarning(warning.toStdString()); });

  // The stage: the Y bar left of the picture, the X bar under it, each
  // with its position riding beside the thumb.
  videoPanel_ = new QGroupBox(QStringLiteral("Video"), this);
  videoPanel_->setObjectName(QStringLiteral("VideoPanel"));
  video_ = new QLabel(videoPanel_);
  video_->setObjectName(QStringLiteral("VideoPicture"));
  video_->setFixedSize(kVideoSizePx, kVideoSizePx);
  video_->setAlignment(Qt::AlignCenter);
  video_->setFrameShape(QFrame::Box);
  videoSettings_ = new QToolButton(videoPanel_);
  videoSettings_->setObjectName(QStringLiteral("VideoConfigurationButton"));
  videoSettings_->setText(QStringLiteral("..."));
  videoSettings_->setToolTip(QStringLiteral("Video display settings"));
  // Stays disabled until Prepare finds a usable capture device.
  videoSettings_->setEnabled(false);
  connect(videoSettings_, &QToolButton::clicked, this, &TProbeForm::ShowVideoSettings);
  auto* videoLayout = new QHBoxLayout(videoPanel_);
  videoLayout->addWidget(video_);
  videoLayout->addWidget(videoSettings_, 0, Qt::AlignTop);

  xBar_ = new QScrollBar(Qt::Horizontal, this);
  xBar_->setObjectName(QStringLiteral("MotorXScrollBar"));
  yBar_ = new QScrollBar(Qt::Vertical, this);
  yBar_->setObjectName(QStringLiteral("MotorYScrollBar"));
  // Both bars share their steps. The fine-step box later changes only the single step.
  for (QScrollBar* bar : {xBar_, yBar_}) {
    bar->setSingleStep(scanner::kBarStep);
    bar->setPageStep(scanner::kBarPageStep);
  }
  xTitle_ = new QLabel(this);
  yTitle_ = new QLabel(this);
  xTrack_ = new QWidget(this);
  // One text line plus a margin: the height of the X position label that slides inside this track.
  xTrack_->setFixedHeight(fontMetrics().height() + 4);
  yTrack_ = new QWidget(this);
  // Wide enough for the longest position: thousands of mils, negative
  // from the region's start.
  yTrack_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 6);
  // The position labels are children of the tracks with no layout. UpdateXLabel and UpdateYLabel
  // place them by hand.
  xPosition_ = new QLabel(xTrack_);
  xPosition_->setObjectName(QStringLiteral("MotorXPositionLabel"));
  xPosition_->setAlignment(Qt::AlignCenter);
  yPosition_ = new QLabel(yTrack_);
  yPosition_->setObjectName(QStringLiteral("MotorYPositionLabel"));
  yPosition_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // While a thumb is held, RefreshPositions leaves that bar alone so the motor position does not
  // pull it back.
  connect(xBar_, &QScrollBar::sliderPressed, this, [this] { draggingX_ = true; });
  connect(yBar_, &QScrollBar::sliderPressed, this, [this] { draggingY_ = true; });
  // valueChanged also fires during a drag. XScrolled and YScrolled then update only the label and
  // leave the move for the release.
  connect(xBar_, &QScrollBar::valueChanged, this, &TProbeForm::XScrolled);
  connect(yBar_, &QScrollBar::valueChanged, this, &TProbeForm::YScrolled);
  // Releasing the thumb sends a single move to the final value.
  connect(xBar_, &QScrollBar::sliderReleased, this, [this] {
    draggingX_ = false;
    MoveX();
  });
  connect(yBar_, &QScrollBar::sliderReleased, this, [this] {
    draggingY_ = false;
    MoveY();
  });

  // Row 0 holds the Y title; row 1 the Y track, the Y bar and the video; row 2 the X bar under the
  // video; row 3 the X track, with the X title to its left.
  auto* stage = new QGridLayout;
  stage->addWidget(yTitle_, 0, 0, 1, 2, Qt::AlignLeft);
  stage->addWidget(yTrack_, 1, 0);
  stage->addWidget(yBar_, 1, 1);
  stage->addWidget(videoPanel_, 1, 2);
  stage->addWidget(xBar_, 2, 2);
  stage->addWidget(xTrack_, 3, 2);
  stage->addWidget(xTitle_, 3, 0, 1, 2, Qt::AlignRight);

  // The right column: the buttons, the region and the stage under them.
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("OkButton"));
  okButton_->setDefault(true);
  auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("CancelButton"));
  auto* helpButton = new QPushButton(QStringLiteral("&Help"), this);
  helpButton->setObjectName(QStringLiteral("HelpButton"));
  connect(okButton_, &QPushButton::clicked, this, &TProbeForm::Ok);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this,
          [this] { help_.ShowTopic(QString::fromLatin1(scanner::kProbeHelpTopic)); });

  regionGroup_ = new QGroupBox(QStringLiteral("Region Of Interest"), this);
  regionGroup_->setObjectName(QStringLiteral("ROIGroupBox"));
  auto* regionLayout = new QGridLayout(regionGroup_);
  for (std::size_t i = 0; i < regionLabels_.size(); ++i) {
    regionLabels_[i] = new QLabel(regionGroup_);
    // Fills the region grid column by column: labels 0 and 1 go in column 0, labels 2 and 3 in
    // column 1.
    regionLayout->addWidget(regionLabels_[i], static_cast<int>(i % 2), static_cast<int>(i / 2));
  }
  const std::array<QString, 4> pointTexts = {QStringLiteral("Set Begin Point"), QStringLiteral("Set End Point"),
                                             QStringLiteral("Move to Begin Point"), QStringLiteral("Move to End Point")};
  // Paired by index with pointTexts, so both arrays must keep the same order.
  const std::array<void (TProbeForm::*)(), 4> pointActions = {&TProbeForm::SetBeginPoint, &TProbeForm::SetEndPoint,
                                                               &TProbeForm::MoveToBeginPoint,
                                                               &TProbeForm::MoveToEndPoint};
  auto* points = new QGridLayout;
  for (std::size_t i = 0; i < pointButtons_.size(); ++i) {
    pointButtons_[i] = new QPushButton(pointTexts[i], this);
    connect(pointButtons_[i], &QPushButton::clicked, this, pointActions[i]);
    // Fills row by row: the two Set buttons in row 0, the two Move buttons in row 1.
    points->addWidget(pointButtons_[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  fineStep_ = new QCheckBox(QStringLiteral("Fine &step"), this);
  fineStep_->setObjectName(QStringLiteral("FineStepCheckBox"));
  offsetFromStart_ = new QCheckBox(QStringLiteral("Offset from Start Points"), this);
  offsetFromStart_->setObjectName(QStringLiteral("OffsetFromStartCheckBox"));
  connect(fineStep_, &QCheckBox::toggled, this, [this](bool fine) {
    // Only the arrow-click step changes. The page step stays kBarPageStep.
    for (QScrollBar* bar : {xBar_, yBar_}) bar->setSingleStep(fine ? scanner::kBarFineStep : scanner::kBarStep);
  });
  // The offset box changes only how positions are written, so both labels are rewritten.
  connect(offsetFromStart_, &QCheckBox::toggled, this, [this] {
    UpdateXLabel();
    UpdateYLabel();
  });

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {okButton_, cancelButton, helpButton}) buttons->addWidget(button);
  auto* checks = new QHBoxLayout;
  checks->addWidget(fineStep_);
  checks->addWidget(offsetFromStart_);
  checks->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addLayout(buttons);
  right->addWidget(regionGroup_);
  right->addLayout(points);
  right->addLayout(checks);
  right->addLayout(stage);
  right->addStretch(1);

  auto* top = new QHBoxLayout(this);
  // The view takes all the spare width, and the right column keeps its natural size.
  top->addWidget(view_, 1);
  top->addLayout(right);
}

int TProbeForm::Run() {
  Prepare();
  // Returns exec's result: accepted from Ok, rejected from Cancel or a declined read question.
  return exec();
}

void TProbeForm::Prepare() {
  // Rebuilt on every Prepare, so each Run starts from the job's current region.
  rules_.emplace(scanner::ProbeWindowStationOf(factory_), scanner::RegionOf(factory_.Job));
  const scanner::TJob& job = factory_.Job;
  const std::uint8_t lens = factory_.ActiveLens;
  // ActiveLens counts from one, and 0 means no lens, which shows an empty name. For example, lens
  // 2 shows LensName(1).
  view_->SetHeadAndLens(QString::number(factory_.HeadSN), lens > 0 ? Q(factory_.LensName(lens - 1)) : QString());
  view_->SetPowers(job.Power, job.FinePower);
  view_->SetFrequency(job.Frequency, false);

  xTitle_->setText(Q(rules_->XTitle()));
  yTitle_->setText(Q(rules_->YTitle()));
  {
    // Blocked so that a new range clamping the value cannot reach XScrolled or YScrolled and move
    // a motor.
    const QSignalBlocker blockX(xBar_);
    const QSignalBlocker blockY(yBar_);
    xBar_->setRange(0, rules_->XMaximum());
    yBar_->setRange(0, rules_->YMaximum());
  }
  ShowStageControls();
  if (factory_.ScanTable) {
    for (scanner::TMotor* motor : {factory_.ScanTable->XMotor.get(), factory_.ScanTable->YMotor.get()}) {
      // Each motor that is present is set to its work velocity before the operator moves it.
      if (motor != nullptr) motor->SetVelocity(motor->WorkVelocity);
    }
  }
  // Clears drag flags that a previous Run may have left set if it closed during a drag.
  draggingX_ = false;
  draggingY_ = false;
  RefreshPositions();
  UpdateRegionLabels();

  capture_ = dynamic_cast<scanner::FrameCapture*>(factory_.VideoWindow);
  // A preview needs all three conditions: the video window must be a FrameCapture, video must be
  // enabled in the preferences, and the device must be ready.
  const bool device = capture_ != nullptr && factory_.Preferences.UseVideo && factory_.VideoReady;
  videoSettings_->setEnabled(device);
  if (device) {
    capture_->SetFrameHandler([this](const QImage& frame) { ShowFrame(frame); });
    // Shows the last frame at once, so the picture is not blank until the next frame arrives.
    if (!capture_->LastFrame().isNull()) ShowFrame(capture_->LastFrame());
  } else {
    // Cleared so StopPolling does not detach a handler that was never installed.
    capture_ = nullptr;
    video_->setText(QStringLiteral("No video capture device"));
  }

  okButton_->setFocus();
  // Polling starts last, after the bars and labels are set, because its ticks drive
  // RefreshPositions.
  view_->Start();
}

void TProbeForm::ShowStageControls() {
  // Each axis shows or hides its title, bar and track together. The region box, point buttons and
  // both check boxes follow the Region flag.
  const scanner::ProbeStageControls shown = rules_->Controls();
  for (QWidget* widget : {static_cast<QWidget*>(xTitle_), static_cast<QWidget*>(xBar_), xTrack_}) {
    widget->setVisible(shown.X);
  }
  for (QWidget* widget : {static_cast<QWidget*>(yTitle_), static_cast<QWidget*>(yBar_), yTrack_}) {
    widget->setVisible(shown.Y);
  }
  regionGroup_->setVisible(shown.Region);
  for (QPushButton* button : pointButtons_) button->setVisible(shown.Region);
  fineStep_->setVisible(shown.Region);
  offsetFromStart_->setVisible(shown.Region);
}

void TProbeForm::UpdateRegionLabels() {
  const std::array<std::string, 4> texts = rules_->RegionTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) regionLabels_[i]->setText(Q(texts[i]));
}

void TProbeForm::UpdateXLabel() {
  // The offset box can be toggled before the first Prepare, while rules_ is still empty.
  if (!rules_) return;
  const int position = xBar_->value();
  xPosition_->setText(Q(rules_->XPositionText(position, offsetFromStart_->isChecked())));
  // The label is sized for "-0000.00" and slides across the track's remaining width. For example,
  // a 300 px track with a 66 px label gives 234 px of travel, so a fraction of 0.5 puts the label
  // at 117.
  const int width = xPosition_->fontMetrics().horizontalAdvance(QStringLiteral("-0000.00")) + 6;
  const int travel = std::max(0, xTrack_->width() - width);
  const int left = static_cast<int>(rules_->XBarFraction(position) * static_cast<float>(travel));
  xPosition_->setGeometry(left, 0, width, xTrack_->height());
}

void TProbeForm::UpdateYLabel() {
  if (!rules_) return;
  const int position = yBar_->value();
  yPosition_->setText(Q(rules_->YPositionText(position, offsetFromStart_->isChecked())));
  // Worked example: a 200 px track and a 20 px label leave 180 px of travel, so a fraction of 0.25
  // puts the label's top at 45.
  const int height = xPosition_->fontMetrics().height() + 4;
  const int travel = std::max(0, yTrack_->height() - height);
  const int top = static_cast<int>(rules_->YBarFraction(position) * static_cast<float>(travel));
  yPosition_->setGeometry(0, top, yTrack_->width(), height);
}

void TProbeForm::XScrolled() {
  UpdateXLabel();
  // Moves only on the operator's changes. RefreshPositions sets refreshing_ while it writes the
  // bars, and a drag moves on release.
  if (!refreshing_ && !xBar_->isSliderDown()) MoveX();
}

void TProbeForm::YScrolled() {
  UpdateYLabel();
  if (!refreshing_ && !yBar_->isSliderDown()) MoveY();
}

void TProbeForm::MoveX() {
  // Does nothing when there is no table or no X motor.
  if (!factory_.ScanTable || !factory_.ScanTable->XMotor) return;
  // Cleared first so FailureText reports only this move's failure.
  factory_.ScanTable->ClearFailure();
  // XAtBar turns the bar value into an absolute motor position.
  factory_.ScanTable->XMotor->Move(rules_->XAtBar(xBar_->value()), scanner::TMotorRefers::mrAbsolute, true);
  if (const std::string failure = factory_.ScanTable->FailureText(); !failure.empty()) messages_.ShowError(failure);
}

void TProbeForm::MoveY() {
  if (!factory_.ScanTable || !factory_.ScanTable->YMotor) return;
  factory_.ScanTable->ClearFailure();
  factory_.ScanTable->YMotor->Move(rules_->YAtBar(yBar_->value()), scanner::TMotorRefers::mrAbsolute, true);
  if (const std::string failure = factory_.ScanTable->FailureText(); !failure.empty()) messages_.ShowError(failure);
}

void TProbeForm::RefreshPositions() {
  if (!rules_ || !factory_.ScanTable) return;
  // Keeps the setValue calls below from turning back into moves through XScrolled and YScrolled.
  refreshing_ = true;
  scanner::TMotor* x = factory_.ScanTable->XMotor.get();
  scanner::TMotor* y = factory_.ScanTable->YMotor.get();
  // Skips a missing motor, a bar being dragged and an axis that is hidden.
  if (x != nullptr && !draggingX_ && rules_->Controls().X) {
    xBar_->setValue(rules_->XBarAt(x->Position(scanner::TMotorRefers::mrAbsolute)));
    UpdateXLabel();
  }
  if (y != nullptr && !draggingY_ && rules_->Controls().Y) {
    yBar_->setValue(rules_->YBarAt(y->Position(scanner::TMotorRefers::mrAbsolute)));
    UpdateYLabel();
  }
  refreshing_ = false;
}

void TProbeForm::SetBeginPoint() {
  // A returned text is a refusal: it is shown and nothing is redrawn. An empty optional means the
  // point was taken.
  if (const auto refusal = rules_->SetBeginPoint(xBar_->value(), yBar_->value())) {
    messages_.ShowError(*refusal);
    return;
  }
  UpdateRegionLabels();
  // The position texts are rewritten too, which SetEndPoint does not do, since with the offset box
  // checked they may read the new begin point.
  UpdateXLabel();
  UpdateYLabel();
}

void TProbeForm::SetEndPoint() {
  if (const auto refusal = rules_->SetEndPoint(xBar_->value(), yBar_->value())) {
    messages_.ShowError(*refusal);
    return;
  }
  UpdateRegionLabels();
}

void TProbeForm::MoveTableTo(const scanner::StagePoint& point) {
  if (!factory_.ScanTable) return;
  factory_.ScanTable->ClearFailure();
  // Moves both axes to the point's millimetre coordinates in one call.
  factory_.ScanTable->CommonMove(point.XMm, point.YMm, true);
  if (const std::string failure = factory_.ScanTable->FailureText(); !failure.empty()) messages_.ShowError(failure);
  // Refreshes even after a failure, so the bars show where the table ended up.
  RefreshPositions();
}

void TProbeForm::MoveToBeginPoint() { MoveTableTo(rules_->BeginPoint()); }

void TProbeForm::MoveToEndPoint() { MoveTableTo(rules_->EndPoint()); }

void TProbeForm::Ok() {
  // Powers come from the view, and the frequency from the model.
  const scanner::ProbeSettings settings{view_->Power(), view_->FinePower(), model_->FrequencyHz()};
  // The dialog closes only when AcceptProbeWindow returns true. Otherwise it stays open for
  // another try.
  if (scanner::AcceptProbeWindow(factory_.Job, scanner::PropertiesStationOf(factory_), messages_, rules_->Region(),
                                 settings)) {
    accept();
  }
}

void TProbeForm::ReadFailed(const QString& question) {
  // Yes is the default. Yes resumes the view's polling, and any other answer closes the dialog as
  // rejected.
  if (messages_.AskYesNo(question.toStdString(), scanner::Answer::Yes) == scanner::Answer::Yes) {
    view_->Resume();
    return;
  }
  reject();
}

void TProbeForm::ShowFrame(const QImage& frame) {
  // Scaled to the label's size with the aspect ratio kept, so a non-square frame leaves blank
  // borders.
  video_->setPixmap(QPixmap::fromImage(frame.scaled(video_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TProbeForm::ShowVideoSettings() {
  // open() keeps the box modeless on top of the form, and WA_DeleteOnClose frees it when it
  // closes.
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Video display"),
                              QStringLiteral("Capture device: %1\nVersion: %2")
                                  .arg(Q(factory_.VideoDriverName), Q(factory_.VideoDriverVersion)),
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void TProbeForm::StopPolling() {
  if (view_ != nullptr) view_->Stop();
  // capture_ is cleared after detaching, so a second call, from done and then the destructor,
  // skips the handler.
  if (capture_ != nullptr) {
    capture_->SetFrameHandler({});
    capture_ = nullptr;
  }
}

// Every way of closing goes through done, including OK, Cancel and ReadFailed's reject, so polling
// always stops before exec returns.
void TProbeForm::done(int result) {
  StopPolling();
  QDialog::done(result);
}

}  // namespace scanner_ui
