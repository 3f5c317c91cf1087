#include "probe_dialog.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "dialog_events.h"
#include "dialog_rules.h"
#include "dialog_setup.h"
#include "dialog_strings.h"
#include "probeview_ui/probe_measurement_view.h"

namespace fifo::dialog {
namespace {

constexpr int kButtonWidthPx = 81;
constexpr int kStatisticsTitleMinPx = 92;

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

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The box layout that holds `widget` itself, searched from `layout` down.
QBoxLayout* LayoutHolding(QLayout* layout, QWidget* widget) {
  if (layout == nullptr) return nullptr;
  if (layout->indexOf(widget) >= 0) return qobject_cast<QBoxLayout*>(layout);
  for (int i = 0; i < layout->count(); ++i) {
    if (QBoxLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget)) return found;
  }
  return nullptr;
}

// The French and German titles are longer than the English ones the view
// is sized for: the range titles may take two lines, and the statistics
// grid widens its title column and shows all of its rows.
void FitLongerTexts(probeview_ui::ProbeMeasurementView& view) {
  for (const char* name : {"ZLabel", "DistanceLabel", "AOUnitsPerVLabel", "LensLabel"}) {
    if (auto* label = view.findChild<QLabel*>(name)) label->setWordWrap(true);
  }
  QTableWidget* grid = view.StatisticsGrid();
  grid->resizeColumnToContents(0);
  grid->setColumnWidth(0, std::max(grid->columnWidth(0), kStatisticsTitleMinPx));
  grid->setFixedHeight(grid->verticalHeader()->length() + 2 * grid->frameWidth());
}

}  // namespace

ProbeDialog::ProbeDialog(const FifoProbeDialogSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  const int32_t maximumHz = FifoGetMaxFrequency();
  const int32_t serial = FifoGetHeadSN();
  const FifoLens lens = ActiveLens();
  model_ = std::make_unique<probeview::ProbeModel>(source_, DialogSetup(settings, lens, maximumHz));

  const int language = settings.Language;
  setWindowTitle(ToQString(Text(language, TextNumber::kCaption)));
  setFixedSize(kClientWidthPx, kClientHeightPx);
  view_ = new probeview_ui::ProbeMeasurementView(*model_, this);
  view_->ApplyTexts(model_->Setup().Texts);
  view_->SetHeadAndLens(QString::number(serial), QString::fromStdString(LensText(lens)));
  FitLongerTexts(*view_);

  ok_ = new QPushButton(ToQString(Text(language, TextNumber::kOk)), this);
  ok_->setDefault(true);
  cancel_ = new QPushButton(ToQString(Text(language, TextNumber::kCancel)), this);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {ok_, cancel_}) {
    button->setMinimumWidth(std::max(kButtonWidthPx, button->sizeHint().width()));
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  // The buttons stand right of the settings, below the chart; a view laid
  // out otherwise gets them in a column of their own.
  auto* whole = new QHBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(view_);
  QBoxLayout* beside = LayoutHolding(view_->layout(), view_->findChild<QGroupBox*>("SettingsGroupBox"));
  QBoxLayout* row = beside != nullptr ? qobject_cast<QBoxLayout*>(beside->parent()) : nullptr;
  if (row != nullptr) {
    row->addLayout(buttons);
  } else {
    whole->addLayout(buttons);
  }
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
