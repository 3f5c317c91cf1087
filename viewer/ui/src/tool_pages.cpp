#include "viewer_ui/tool_pages.h"

#include <QHeaderView>
#include <QTableWidget>

#include "viewer_ui/histogram_control.h"
#include "viewer_ui/mark_tool_forms.h"

namespace viewer_ui {

namespace {

QTableWidget* MakeTable(QWidget* parent, const QStringList& columns) {
  auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
  table->setHorizontalHeaderLabels(columns);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  return table;
}

}  // namespace

TToolPages::TToolPages(QWidget* parent) : QTabWidget(parent) {
  points_ = new TPointsToolForm(this);
  addTab(points_, points_->windowTitle());
  pointsDelta_ = new TPointsDeltaToolForm(this);
  addTab(pointsDelta_, pointsDelta_->windowTitle());
  addTab(MakeTable(this, {QStringLiteral("Line"), QStringLiteral("Angle"), QStringLiteral("Deviation")}),
         QStringLiteral("Line(s)"));
  addTab(MakeTable(this, {QStringLiteral("Lines"), QStringLiteral("Distance"), QStringLiteral("Angle")}),
         QStringLiteral("Line(s) Delta"));
  addTab(MakeTable(this, {QStringLiteral("Circle"), QStringLiteral("Radius"), QStringLiteral("Deviation")}),
         QStringLiteral("Circle(s)"));
  addTab(MakeTable(this, {QStringLiteral("Roughness"), QStringLiteral("Ra"), QStringLiteral("Rq")}),
         QStringLiteral("Roughness(es)"));
  addTab(MakeTable(this, {QStringLiteral("Curve"), QStringLiteral("Length")}), QStringLiteral("Curve(s)"));
  levels_ = new TLevelsToolForm(this);
  addTab(levels_, levels_->windowTitle());
  histogram_ = new THistogram3DToolForm(this);
  addTab(histogram_, histogram_->windowTitle());
  ShowFor(AnalysisMode::None);
}

void TToolPages::ShowFor(AnalysisMode mode) {
  mode_ = mode;
  const bool area = mode == AnalysisMode::Area;
  const bool profile = mode == AnalysisMode::Profile;
  setTabVisible(kPoints, area || profile);
  ShowDeltaTab();
  setTabVisible(kLines, profile);
  setTabVisible(kLinesDelta, false);
  setTabVisible(kCircles, profile);
  setTabVisible(kRoughnesses, profile);
  setTabVisible(kCurves, profile);
  setTabVisible(kLevels, area);
  setTabVisible(kHistogram, area);
  if (area) setCurrentIndex(kHistogram);
  if (profile) setCurrentIndex(kPoints);
}

void TToolPages::ShowPoints(const viewer::TPointExList& points, const DisplayUnits& units) {
  points_->Refresh(points, units);
  pointsDelta_->Refresh(points, units);
  pointCount_ = points.Count();
  ShowDeltaTab();
}

void TToolPages::ShowLevels(const viewer::TLevelList& levels, const DisplayUnits& units) {
  levels_->Refresh(levels, units);
}

void TToolPages::ShowDeltaTab() {
  setTabVisible(kPointsDelta, mode_ != AnalysisMode::None && pointCount_ >= 2);
}

}  // namespace viewer_ui
