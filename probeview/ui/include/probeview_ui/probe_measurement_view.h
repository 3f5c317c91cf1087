// The live probe's one measurement view: the range bar with its level
// marker, the Z and distance read-outs, the state panels, the analogue-output
// fields, the statistics grid, the chart with its graph-type list, and the
// power, fine power and frequency settings.  The scanner's probe window and
// the library's probe dialog both embed it; it polls the model every 100 ms
// and blinks the state panel every 500 ms while out of range.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "probeview/probe_model.h"

class QComboBox;
class QFrame;
class QCustomPlot;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace probeview_ui {

class RangeBar;

class ProbeMeasurementView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPollPeriodMs = 100;
  static constexpr int kBlinkPeriodMs = 500;

  // The model outlives the view.  Nothing is read until Start().
  explicit ProbeMeasurementView(probeview::ProbeModel& model, QWidget* parent = nullptr);
  ~ProbeMeasurementView() override;

  // Texts of the chosen language; the range titles follow the model's units.
  void ApplyTexts(const probeview::ProbeTexts& texts);
  // Head serial number and lens name, shown above the range bar.
  void SetHeadAndLens(const QString& serialNumber, const QString& lensName);
  // The powers shown first; each is sent to the probe as it is set.
  void SetPowers(int power, int finePower);
  // The frequency shown first, passed through the edit's leaving rule (so a
  // valid one is sent at once when sendNow is true).
  void SetFrequency(std::int32_t hertz, bool sendNow);
  int Power() const;
  int FinePower() const;

  // Polling runs from Start until Stop; a failed read in the scanner window
  // stops it and emits ReadFailed, and Resume starts it again.
  void Start();
  void Stop();
  void Resume();
  bool Polling() const;

  // One tick by hand (tests and the benchmark): read, show, repaint.
  void PollOnce();
  // Exchange the state panel's colours, as the blink timer does.
  void BlinkOnce();

  // Which panel shows, its colours and the texts of the read-outs, for
  // tests that check what the operator sees.
  const probeview::ProbeFrame& LastFrame() const { return frame_; }
  QWidget* StatePanelWidget() const;
  QCustomPlot* Chart() const { return chart_; }
  QComboBox* GraphTypeBox() const { return graphType_; }
  QTableWidget* StatisticsGrid() const { return statistics_; }
  QSpinBox* PowerBox() const { return power_; }
  QSpinBox* FinePowerBox() const { return finePower_; }
  QLineEdit* FrequencyEdit() const { return frequency_; }
  bool BlinkTimerActive() const;

 protected:
  void changeEvent(QEvent* event) override;

 signals:
  // The scanner window asks the operator; the view has stopped polling.
  void ReadFailed(const QString& question);
  // A setting the probe refused (the scanner window shows it as a warning).
  void SettingRefused(const QString& warning);
  // After every tick whose measurement read succeeded, so that a window can
  // pace its own refreshes by the view's poll instead of a second timer.
  void Ticked();

 private:
  void BuildLayout();
  void FitToTexts();
  void ShowFrame(const probeview::ProbeFrame& frame);
  void ShowRange(const probeview::RangeView& range);
  void ShowStale(bool stale);
  void ShowGraph(const probeview::GraphData& graph);
  void ApplyAxes(const probeview::GraphAxes& axes);
  bool FitTickSteps();
  void ChangeGraphType(int index);
  void ChangePower(probeview::PowerChannel channel, int value);
  void LeaveFrequency();

  probeview::ProbeModel& model_;
  probeview::ProbeFrame frame_;
  probeview::ProbeTexts texts_;
  probeview::GraphAxes axes_;
  QString unitText_;
  QTimer* pollTimer_ = nullptr;
  QTimer* blinkTimer_ = nullptr;
  bool blinkSwapped_ = false;
  probeview::StatePanel panelShown_ = probeview::StatePanel::None;
  std::optional<bool> staleShown_;
  QFrame* distancePanel_ = nullptr;
  QLabel* serialLabel_ = nullptr;
  QLabel* lensTitle_ = nullptr;
  QLabel* lensLabel_ = nullptr;
  QLabel* zTitle_ = nullptr;
  QLabel* distanceTitle_ = nullptr;
  QLineEdit* zMax_ = nullptr;
  QLineEdit* distanceMin_ = nullptr;
  QLineEdit* zMin_ = nullptr;
  QLineEdit* distanceMax_ = nullptr;
  RangeBar* rangeBar_ = nullptr;
  QLineEdit* zEdit_ = nullptr;
  QLineEdit* distanceEdit_ = nullptr;
  QLabel* aoDistanceTitle_ = nullptr;
  QLineEdit* aoDistance_ = nullptr;
  QLabel* aoUnitsTitle_ = nullptr;
  QLineEdit* aoUnits_ = nullptr;
  QLabel* outOfRange_ = nullptr;
  QLabel* outOfRdeRange_ = nullptr;
  QLabel* inRange_ = nullptr;
  QWidget* upPanel_ = nullptr;
  QLabel* upText_ = nullptr;
  QWidget* downPanel_ = nullptr;
  QLabel* downText_ = nullptr;
  QCustomPlot* chart_ = nullptr;
  QGroupBox* statisticsBox_ = nullptr;
  QTableWidget* statistics_ = nullptr;
  QGroupBox* graphTypeGroup_ = nullptr;
  QComboBox* graphType_ = nullptr;
  QGroupBox* settingsBox_ = nullptr;
  QLabel* powerTitle_ = nullptr;
  QSpinBox* power_ = nullptr;
  QLabel* finePowerTitle_ = nullptr;
  QSpinBox* finePower_ = nullptr;
  QLabel* frequencyTitle_ = nullptr;
  QLineEdit* frequency_ = nullptr;
  QLabel* hertzTitle_ = nullptr;
};

}  // namespace probeview_ui
