#include "probeview_ui/probe_measurement_view.h"

namespace probeview_ui {

ProbeMeasurementView::ProbeMeasurementView(probeview::ProbeModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {}

ProbeMeasurementView::~ProbeMeasurementView() = default;

void ProbeMeasurementView::ApplyTexts(const probeview::ProbeTexts& texts) { texts_ = texts; }
void ProbeMeasurementView::SetHeadAndLens(const QString&, const QString&) {}
void ProbeMeasurementView::SetPowers(int, int) {}
void ProbeMeasurementView::SetFrequency(std::int32_t, bool) {}
int ProbeMeasurementView::Power() const { return 0; }
int ProbeMeasurementView::FinePower() const { return 0; }
void ProbeMeasurementView::Start() {}
void ProbeMeasurementView::Stop() {}
void ProbeMeasurementView::Resume() {}
bool ProbeMeasurementView::Polling() const { return false; }
void ProbeMeasurementView::PollOnce() {}
void ProbeMeasurementView::BlinkOnce() {}
QWidget* ProbeMeasurementView::StatePanelWidget() const { return nullptr; }
bool ProbeMeasurementView::BlinkTimerActive() const { return false; }

}  // namespace probeview_ui
