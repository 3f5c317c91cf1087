#include "viewer_ui/tool_pages.h"

#include <QHeaderView>
#include <QTableWidget>

#include "viewer_ui/histogram_control.h"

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
  const QStringList pointColumns = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                                    QStringLiteral("Snr"), QStringLiteral("Total")};
  addTab(MakeTable(this, pointColumns), QStringLiteral("Point(s)"));
  addTab(MakeTable(this, {QStringLiteral("dX"), QStringLiteral("dY"), QStringLiteral("dZ")}),
         QStringLiteral("Point(s) Delta"));
  addTab(MakeTable(this, {QStringLiteral("Line"), QStringLiteral("Angle"), QStringLiteral("Deviation")}),
         QStringLiteral("Line(s)"));
  addTab(MakeTable(this, {QStringLiteral("Lines"), QStringLiteral("Distance"), QStringLiteral("Angle")}),
         QStringLiteral("Line(s) Delta"));
  addTab(MakeTable(this, {QStringLiteral("Circle"), QStringLiteral("Radius"), QStringLiteral("Deviation")}),
         QStringLiteral("Circle(s)"));
  addTab(MakeTable(this, {QStringLiteral("Roughness"), QStringLiteral("Ra"), QStringLiteral("Rq")}),
         QStringLiteral("Roughness(es)"));
  addTab(MakeTable(this, {QStringLiteral("Curve"), QStringLiteral("Length")}), QStringLiteral("Curve(s)"));
  addTab(MakeTable(this, {QStringLiteral("Level"), QStringLiteral("Z"), QStringLiteral("Points")}),
         QStringLiteral("Level(s)"));
  histogram_ = new THistogram3DToolForm(this);
  addTab(histogram_, histogram_->windowTitle());
  ShowFor(AnalysisMode::None);
}

void TToolPages::ShowFor(AnalysisMode mode) {
  const bool area = mode == AnalysisMode::Area;
  const bool profile = mode == AnalysisMode::Profile;
  setTabVisible(kPoints, area || profile);
  setTabVisible(kPointsDelta, false);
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

}  // namespace viewer_ui
