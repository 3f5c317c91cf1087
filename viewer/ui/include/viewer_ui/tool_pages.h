#pragma once

#include <QTabWidget>

#include "viewer/area_points.h"
#include "viewer/levels.h"
#include "viewer_ui/analysis_mode.h"
#include "viewer_ui/value_format.h"

namespace viewer_ui {

class THistogram3DToolForm;
class TLevelsToolForm;
class TPointsDeltaToolForm;
class TPointsToolForm;

// The docked tool forms as tabs, in their fixed order; which tabs show
// depends on the analysis mode, and "Point(s) Delta" on there being two
// points to compare.
class TToolPages : public QTabWidget {
  Q_OBJECT

 public:
  enum Form { kPoints = 0, kPointsDelta, kLines, kLinesDelta, kCircles, kRoughnesses, kCurves, kLevels, kHistogram, kFormCount };

  explicit TToolPages(QWidget* parent = nullptr);

  THistogram3DToolForm* Histogram() { return histogram_; }
  TPointsToolForm* Points() { return points_; }
  TPointsDeltaToolForm* PointsDelta() { return pointsDelta_; }
  TLevelsToolForm* Levels() { return levels_; }
  void ShowFor(AnalysisMode mode);
  bool IsFormVisible(Form form) const { return isTabVisible(form); }
  // The area's points into "Point(s)" and "Point(s) Delta".
  void ShowPoints(const viewer::TPointExList& points, const DisplayUnits& units);
  void ShowLevels(const viewer::TLevelList& levels, const DisplayUnits& units);

 private:
  void ShowDeltaTab();

  THistogram3DToolForm* histogram_;
  TPointsToolForm* points_;
  TPointsDeltaToolForm* pointsDelta_;
  TLevelsToolForm* levels_;
  AnalysisMode mode_ = AnalysisMode::None;
  std::size_t pointCount_ = 0;
};

}  // namespace viewer_ui
