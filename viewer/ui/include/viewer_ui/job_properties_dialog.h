#pragma once

#include <QDialog>

#include "jobfile/job.h"

namespace viewer {
struct DisplayUnits;
}  // namespace viewer

namespace viewer_ui {

class THelpBrowser;
using viewer::DisplayUnits;

// The open job's settings, read-only: what was measured, where and how.
class TJobPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  TJobPropertiesDialog(const jobfile::TJob& job, const DisplayUnits& units, THelpBrowser* help,
                       QWidget* parent = nullptr);
};

}  // namespace viewer_ui
