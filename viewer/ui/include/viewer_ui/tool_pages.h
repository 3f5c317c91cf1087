#pragma once

#include <QTabWidget>

#include "viewer/area_points.h"
#include "viewer/levels.h"
#include "viewer_ui/analysis_mode.h"
#include "viewer_ui/tool_form_rules.h"
#include "viewer_ui/value_format.h"

namespace viewer_ui {

class THistogram3DToolForm;
class TLevelsToolForm;
class TLinesDeltaToolForm;
class TObjectToolForm;
class TPointsDeltaToolForm;
class TPointsToolForm;

// The docked tool forms as tabs, in their fixed order; which tabs show
// depends on the analysis mode, and the two delta forms on there being two
// points or two lines to compare.
class TToolPages : public QTabWidget {
  Q_OBJECT

 public:
  enum Form { kPoints = 0, kPointsDelta, kLines, kLinesDelta, kCircles, kRoughnesses, kCurves, kLevels, kHistogram, kFormCount };

  explicit TToolPages(QWidget* parent = nullptr);

  THistogram3DToolForm* Histogram() { return histogram_; }
  TPointsToolForm* Points() { return points_; }
  TPointsDeltaToolForm* PointsDelta() { return pointsDelta_; }
  TLevelsToolForm* Levels() { return levels_; }
  // "Line(s)", "Circle(s)", "Roughness(es)", "Curve(s)" by their form.
  TObjectToolForm* Objects(ListForm form);
  TLinesDeltaToolForm* LinesDelta() { return linesDelta_; }
  void ShowFor(AnalysisMode mode);
  bool IsFormVisible(Form form) const { return isTabVisible(form); }
  // The points into "Point(s)" and "Point(s) Delta": the area's
  // (`direction` -1) or the profile's.
  void ShowPoints(const viewer::TPointExList& points, const DisplayUnits& units, int direction = -1);
  // The line objects into "Line(s) Delta".
  void ShowLineDeltas(const std::vector<TDeltaLine>& lines);
  void ShowLevels(const viewer::TLevelList& levels, const DisplayUnits& units);

 private:
  void ShowDeltaTabs();

  THistogram3DToolForm* histogram_;
  TPointsToolForm* points_;
  TPointsDeltaToolForm* pointsDelta_;
  TLevelsToolForm* levels_;
  TObjectToolForm* lines_;
  TObjectToolForm* circles_;
  TObjectToolForm* roughnesses_;
  TObjectToolForm* curves_;
  TLinesDeltaToolForm* linesDelta_;
  AnalysisMode mode_ = AnalysisMode::None;
  std::size_t pointCount_ = 0;
  std::size_t lineCount_ = 0;
};

}  // namespace viewer_ui
