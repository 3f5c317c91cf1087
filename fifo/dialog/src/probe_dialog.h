// The library's probe dialog: the shared measurement view in the caller's
// language, with OK and Cancel, over the library's own exports.
#pragma once

#include <QDialog>
#include <memory>

#include <fifo/fifo.h>

#include "probeview/probe_model.h"
#include "probeview/probe_source.h"

class QPushButton;

namespace probeview_ui {
class ProbeMeasurementView;
}

namespace fifo::dialog {

class ProbeDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidthPx = 792;
  static constexpr int kClientHeightPx = 573;

  // Reads the probe's maximum frequency, head serial number and active lens
  // at once; the record stays the caller's and is read while the dialog
  // is shown (its handler may change).
  explicit ProbeDialog(const FifoProbeDialogSettings& settings, QWidget* parent = nullptr);
  ~ProbeDialog() override;

  // The up-downs' positions and the last accepted frequency.
  FifoProbeDialogResult Result() const;

  probeview_ui::ProbeMeasurementView& View() const { return *view_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  void done(int result) override;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  const FifoProbeDialogSettings& settings_;
  probeview::FifoProbeSource source_;
  std::unique_ptr<probeview::ProbeModel> model_;
  probeview_ui::ProbeMeasurementView* view_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool started_ = false;
};

}  // namespace fifo::dialog
