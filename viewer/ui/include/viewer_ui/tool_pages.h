#pragma once

#include <QTabWidget>

#include "viewer_ui/analysis_mode.h"

namespace viewer_ui {

class THistogram3DToolForm;

// The docked tool forms as tabs, in their fixed order; which tabs show
// depends on the analysis mode.
class TToolPages : public QTabWidget {
  Q_OBJECT

 public:
  enum Form { kPoints = 0, kPointsDelta, kLines, kLinesDelta, kCircles, kRoughnesses, kCurves, kLevels, kHistogram, kFormCount };

  explicit TToolPages(QWidget* parent = nullptr);

  THistogram3DToolForm* Histogram() { return histogram_; }
  void ShowFor(AnalysisMode mode);
  bool IsFormVisible(Form form) const { return isTabVisible(form); }

 private:
  THistogram3DToolForm* histogram_;
};

}  // namespace viewer_ui
