// The "Job Properties" dialog of the New and Properties commands. It shows
// the job properties model (scanner/job_properties.h) and forwards the
// operator's edits to it; every rule lives there. Made once and shown for
// every job, so the choices a showing does not reset keep their state.
#pragma once

#include <QDialog>
#include <memory>

#include "scanner/job_properties.h"
#include "scanner/operator_messages.h"
#include "scanner/scanner_job.h"
#include "scanner_ui/operator_boxes.h"

namespace scanner_ui {

class TJobPropertiesForm : public QDialog {
  Q_OBJECT

 public:
  TJobPropertiesForm(scanner::OperatorMessages& messages, FileBrowser& files, QWidget* parent = nullptr);
  ~TJobPropertiesForm() override;

  // Fills the tabs from job on station as it is now. OK writes into job,
  // which must outlive the showing; Cancel leaves it alone.
  void Load(scanner::TJob& job, const scanner::PropertiesStation& station);
  const scanner::TJobProperties& Model() const { return model_; }

  void accept() override;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The help topic of the tab on show.
  void HelpRequested(const QString& topic);

 private:
  struct Controls;

  void BuildGeneral();
  void BuildSettings();
  void BuildAdvancedI();
  void BuildAdvancedII();
  void BuildSecurity();
  void BuildMacro();
  void Connect();
  // The widgets' values into the model's fields, and back with the
  // model's layout.
  void Collect();
  void Refresh();
  // Runs a model handler on the values on show, then shows the outcome.
  template <class Handler>
  void Forward(Handler handler);
  void BrowseMeasurementFile();
  void BrowseMacro();

  FileBrowser& files_;
  scanner::TJobProperties model_;
  scanner::TJob* job_ = nullptr;
  std::unique_ptr<Controls> c_;
  bool refreshing_ = false;
  bool forwarding_ = false;
  bool closing_ = false;
};

}  // namespace scanner_ui
