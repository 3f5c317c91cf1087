#include "probe_dialog.h"

#include <QEvent>
#include <QPushButton>

#include "dialog_events.h"
#include "dialog_rules.h"
#include "dialog_setup.h"
#include "dialog_strings.h"
#include "probeview_ui/probe_measurement_view.h"

namespace fifo::dialog {
namespace {

constexpr QRect kOkPlace{704, 424, 81, 25};
constexpr QRect kCancelPlace{704, 456, 81, 25};

// The active lens as the probe reports it; a lens it cannot give stays
// zeroed, which the view shows as a lens that cannot place a measurement.
FifoLens ActiveLens() {
  FifoLens lens{};
  const int32_t index = FifoGetActiveLensIndex();
  if (index < 0 || index > UINT8_MAX || FifoGetLens(static_cast<uint8_t>(index), &lens) == 0) {
    lens = FifoLens{};
  }
  return lens;
}

QString Qt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ProbeDialog::ProbeDialog(const FifoProbeDialogSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  const int32_t maximumHz = FifoGetMaxFrequency();
  const int32_t serial = FifoGetHeadSN();
  const FifoLens lens = ActiveLens();
  model_ = std::make_unique<probeview::ProbeModel>(source_, DialogSetup(settings, lens, maximumHz));

  const int language = settings.Language;
  setWindowTitle(Qt(Text(language, TextNumber::kCaption)));
  setFixedSize(kClientWidthPx, kClientHeightPx);
  view_ = new probeview_ui::ProbeMeasurementView(*model_, this);
  view_->setGeometry(0, 0, kClientWidthPx, kClientHeightPx);
  view_->ApplyTexts(model_->Setup().Texts);
  view_->SetHeadAndLens(QString::number(serial), QString::fromStdString(LensText(lens)));

  ok_ = new QPushButton(Qt(Text(language, TextNumber::kOk)), this);
  ok_->setGeometry(kOkPlace);
  ok_->setDefault(true);
  cancel_ = new QPushButton(Qt(Text(language, TextNumber::kCancel)), this);
  cancel_->setGeometry(kCancelPlace);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

ProbeDialog::~ProbeDialog() = default;

FifoProbeDialogResult ProbeDialog::Result() const {
  return {static_cast<int16_t>(view_->Power()), static_cast<int16_t>(view_->FinePower()),
          model_->FrequencyHz()};
}

void ProbeDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  // Setting the up-downs sends the powers; a valid frequency goes at once.
  view_->SetPowers(StartingPower(settings_.Power), StartingPower(settings_.FinePower));
  const FrequencyChoice frequency = StartingFrequency(settings_.Frequency, model_->Setup().MaxFrequencyHz);
  view_->SetFrequency(frequency.FrequencyHz, frequency.Send);
  ok_->setFocus();
  view_->Start();
}

void ProbeDialog::done(int result) {
  view_->Stop();
  QDialog::done(result);
}

bool ProbeDialog::event(QEvent* event) {
  if (settings_.Handler != nullptr) {
    const auto [first, second] = EventParameters(*event);
    settings_.Handler(this, static_cast<uint32_t>(event->type()), first, second);
  }
  return QDialog::event(event);
}

}  // namespace fifo::dialog
