/*
 * Builds the tab widget that holds the docked tool forms and shows only the tabs that suit the
 * analysis mode and the data now loaded. ShowFor sets the mode, and ShowPoints and ShowLineDeltas
 * store the point and line counts. ShowDeltaTabs combines all three, so it runs again after each
 * of those calls.
 */
#include "viewer_ui/tool_pages.h"

#include "viewer_ui/histogram_control.h"
#include "viewer_ui/mark_tool_forms.h"
#include "viewer_ui/object_tool_forms.h"

namespace viewer_ui {

namespace {

// Headings come from ObjectFormColumns with a default DisplayUnits' fine unit, so they are fixed
// when the form is built.
TObjectToolForm* MakeObjectForm(ListForm form, const char* title, QWidget* parent) {
  QStringList columns;
  for (const std::string& column : ObjectFormColumns(form, DisplayUnits().FineUnit)) {
    columns.push_back(QString::fromStdString(column));
  }
  return new TObjectToolForm(form, QString::fromUtf8(title), columns, parent);
}

}  // namespace

TToolPages::TToolPages(QWidget* parent) : QTabWidget(parent) {
  points_ = new TPointsToolForm(this);
  pointsDelta_ = new TPointsDeltaToolForm(this);
  lines_ = MakeObjectForm(ListForm::Lines, "Line(s)", this);
  linesDelta_ = new TLinesDeltaToolForm(this);
  circles_ = MakeObjectForm(ListForm::Circles, "Circle(s)", this);
  roughnesses_ = MakeObjectForm(ListForm::Roughnesses, "Roughness(es)", this);
  curves_ = MakeObjectForm(ListForm::Curves, "Curve(s)", this);
  levels_ = new TLevelsToolForm(this);
  histogram_ = new THistogram3DToolForm(this);
  // Tabs are added in this order. The kPoints to kHistogram indices passed to setTabVisible and
  // setCurrentIndex are positions in this order.
  for (QWidget* form : {static_cast<QWidget*>(points_), static_cast<QWidget*>(pointsDelta_),
                        static_cast<QWidget*>(lines_), static_cast<QWidget*>(linesDelta_),
                        static_cast<QWidget*>(circles_), static_cast<QWidget*>(roughnesses_),
                        static_cast<QWidget*>(curves_), static_cast<QWidget*>(levels_),
                        static_cast<QWidget*>(histogram_)}) {
    addTab(form, form->windowTitle());
  }
  // With mode None, every tab that ShowFor and ShowDeltaTabs name starts hidden.
  ShowFor(AnalysisMode::None);
}

// Points, Levels and the delta forms are not object forms and give nullptr.
TObjectToolForm* TToolPages::Objects(ListForm form) {
  switch (form) {
    case ListForm::Lines:
      return lines_;
    case ListForm::Circles:
      return circles_;
    case ListForm::Roughnesses:
      return roughnesses_;
    case ListForm::Curves:
      return curves_;
    default:
      return nullptr;
  }
}

void TToolPages::ShowFor(AnalysisMode mode) {
  // mode_ is stored first because ShowDeltaTabs reads it.
  mode_ = mode;
  const bool area = mode == AnalysisMode::Area;
  const bool profile = mode == AnalysisMode::Profile;
  setTabVisible(kPoints, area || profile);
  setTabVisible(kLines, profile);
  setTabVisible(kCircles, profile);
  setTabVisible(kRoughnesses, profile);
  setTabVisible(kCurves, profile);
  setTabVisible(kLevels, area);
  setTabVisible(kHistogram, area);
  ShowDeltaTabs();
  // Area opens on the histogram and Profile on the points; None keeps the current tab.
  if (area) setCurrentIndex(kHistogram);
  if (profile) setCurrentIndex(kPoints);
}

void TToolPages::ShowPoints(const viewer::TPointExList& points, const DisplayUnits& units, int direction) {
  points_->Refresh(points, units, direction);
  pointsDelta_->Refresh(points, units, direction);
  // The count is kept so that the points-difference tab shows only with at least two points.
  pointCount_ = points.Count();
  ShowDeltaTabs();
}

void TToolPages::ShowLineDeltas(const std::vector<TDeltaLine>& lines) {
  linesDelta_->Refresh(lines);
  lineCount_ = lines.size();
  ShowDeltaTabs();
}

void TToolPages::ShowLevels(const viewer::TLevelList& levels, const DisplayUnits& units) {
  levels_->Refresh(levels, units);
}

void TToolPages::ShowDeltaTabs() {
  setTabVisible(kPointsDelta, mode_ != AnalysisMode::None && pointCount_ >= 2);
  // The lines-difference tab needs Profile mode and a yes from LinesDeltaShown for the last line
  // count.
  setTabVisible(kLinesDelta, mode_ == AnalysisMode::Profile && LinesDeltaShown(lineCount_));
}

}  // namespace viewer_ui
