// The scanner's probe window: the live measurement view, the stage jogged
// with two scroll bars, the region's begin and end points, the camera's
// picture, OK and Cancel. Every rule lives in the widget-free
// scanner/probe_window_rules.h and probeview/probe_model.h; this window
// moves the axes, shows the answers and asks the operator.
//
// Moves wait for the stage to stop, as every move of the scanner does: the
// event loop is not served meanwhile, so no tick reads the probe while an
// axis is still on its way.
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

#include "probeview/probe_model.h"
#include "probeview/probe_source.h"
#include "scanner/operator_messages.h"
#include "scanner/probe_window_rules.h"
#include "scanner/scanner_factory.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QImage;
class QToolButton;

namespace probeview_ui {
class ProbeMeasurementView;
}

namespace scanner {
class FrameCapture;
}

namespace scanner_ui {

class THelpWindow;

class TProbeForm : public QDialog {
  Q_OBJECT

 public:
  // source: the probe as the window reads it; unset, the probe library.
  TProbeForm(scanner::TScannerFactory& factory, scanner::OperatorMessages& messages, THelpWindow& help,
             std::unique_ptr<probeview::ProbeSource> source = nullptr, QWidget* parent = nullptr);
  ~TProbeForm() override;

  // Reads the job, the lens and the table, sends the job's powers to the
  // probe and starts polling; then waits for OK or Cancel. Accepted when
  // the job took the window's values.
  int Run();
  // The same set-up without waiting (tests drive the window themselves).
  void Prepare();

  const scanner::TProbeWindowRules& Rules() const { return *rules_; }
  probeview_ui::ProbeMeasurementView& View() const { return *view_; }
  QScrollBar* XBar() const { return xBar_; }
  QScrollBar* YBar() const { return yBar_; }
  QLabel* XPosition() const { return xPosition_; }
  QLabel* YPosition() const { return yPosition_; }
  QLabel* VideoPicture() const { return video_; }
  QToolButton* VideoSettingsButton() const { return videoSettings_; }
  QCheckBox* FineStep() const { return fineStep_; }
  QCheckBox* OffsetFromStart() const { return offsetFromStart_; }
  QGroupBox* RegionGroup() const { return regionGroup_; }
  QLabel* RegionLabel(int row) const { return regionLabels_[static_cast<std::size_t>(row)]; }

  // The buttons' actions, as a click runs them.
  void SetBeginPoint();
  void SetEndPoint();
  void MoveToBeginPoint();
  void MoveToEndPoint();
  void Ok();
  // The position refresh of one tick (the bars follow the axes unless the
  // operator holds them).
  void RefreshPositions();

 protected:
  void done(int result) override;

 private:
  void BuildLayout();
  void ShowStageControls();
  void UpdateRegionLabels();
  void UpdateXLabel();
  void UpdateYLabel();
  void XScrolled();
  void YScrolled();
  void MoveX();
  void MoveY();
  void MoveTableTo(const scanner::StagePoint& point);
  void ReadFailed(const QString& question);
  void ShowFrame(const QImage& frame);
  void ShowVideoSettings();
  void StopPolling();

  scanner::TScannerFactory& factory_;
  scanner::OperatorMessages& messages_;
  THelpWindow& help_;
  std::unique_ptr<probeview::ProbeSource> source_;
  std::unique_ptr<probeview::ProbeModel> model_;
  std::optional<scanner::TProbeWindowRules> rules_;
  scanner::FrameCapture* capture_ = nullptr;

  probeview_ui::ProbeMeasurementView* view_ = nullptr;
  QLabel* xTitle_ = nullptr;
  QLabel* yTitle_ = nullptr;
  QScrollBar* xBar_ = nullptr;
  QScrollBar* yBar_ = nullptr;
  QWidget* xTrack_ = nullptr;
  QWidget* yTrack_ = nullptr;
  QLabel* xPosition_ = nullptr;
  QLabel* yPosition_ = nullptr;
  QGroupBox* videoPanel_ = nullptr;
  QLabel* video_ = nullptr;
  QToolButton* videoSettings_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QGroupBox* regionGroup_ = nullptr;
  std::array<QLabel*, 4> regionLabels_{};
  std::array<QPushButton*, 4> pointButtons_{};
  QCheckBox* fineStep_ = nullptr;
  QCheckBox* offsetFromStart_ = nullptr;
  bool draggingX_ = false;
  bool draggingY_ = false;
  // The bars are being set from the axes, not by the operator.
  bool refreshing_ = false;
};

}  // namespace scanner_ui
