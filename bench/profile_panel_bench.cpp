// The profile panel's redraw of a 4096-point profile, as a ratio measured in
// one run, offscreen:
//
//   redraw ratio   the panel's redraw after a scale change (heights over the
//                  shown range, the drawn pieces with their gaps, the axes,
//                  the replot of every series and the cursor's layer) over
//                  one replot of a plain chart of the same size holding one
//                  4096-point graph (goal: at most 1.5)
//   click ratio    the second click of the line tool, a tenth of the
//                  profile after the first: the fit, the chart drawn again
//                  with the object and its labels, and the "Line(s)" form's
//                  rows refreshed, over the same plain replot (goal: at
//                  most 2)
//
// --points=N changes the profile's length (quick checks).
#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "median_time.h"
#include "jobfile/job.h"
#include "viewer/value_format.h"
#include "viewer/z_holder.h"
#include "viewer_ui/object_tool_forms.h"
#include "viewer_ui/profile_chart.h"
#include "viewer_ui/tool_form_rules.h"

namespace {

// A measured-looking line: a slow wave, fine roughness and a few runs of
// bad points, as a scan over an edge leaves them.
void FillProfile(viewer::TZHolder& holder, int points) {
  viewer::THolderArrays& own = holder.Own();
  const auto n = static_cast<std::size_t>(points);
  own.X.resize(n);
  own.Y.assign(n, 0.0f);
  own.Z.resize(n);
  own.Snr.assign(n, 80);
  own.Total.assign(n, 1500);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 0.005 * static_cast<double>(i);
    own.X[i] = static_cast<float>(x);
    own.Z[i] = static_cast<float>(0.2 * std::sin(x) + 0.002 * std::sin(37.0 * x));
    if (i % 700 >= 690) own.Z[i] = jobfile::kBadZ;
  }
  holder.PointsX = points;
  holder.PointsY = 1;
  holder.StepX = 0.005f;
  holder.LengthX = 0.005f * static_cast<float>(points - 1);
  holder.Build(viewer::kAlongX);
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

int main(int argc, char** argv) {
  int points = 4096;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0) points = std::max(2, std::atoi(argv[i] + 9));
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  viewer::TZHolder holder;
  FillProfile(holder, points);
  viewer_ui::TProfileChart panel;
  panel.resize(800, 560);
  panel.show();
  panel.ShowProfile(holder, viewer::kAlongX, viewer::UnitsFor(0), QStringLiteral("Bench profile"));
  QApplication::processEvents();

  QCustomPlot plain;
  plain.resize(panel.Plot()->size());
  plain.show();
  QVector<double> keys(points);
  QVector<double> values(points);
  for (int i = 0; i < points; ++i) {
    keys[i] = static_cast<double>(holder.X()[static_cast<std::size_t>(i)]);
    const float z = holder.Z()[static_cast<std::size_t>(i)];
    values[i] = jobfile::IsBadZ(z) ? std::nan("") : static_cast<double>(z);
  }
  plain.addGraph()->setData(keys, values, true);
  plain.rescaleAxes();
  QApplication::processEvents();

  constexpr int kRepetitions = 41;
  int scale = 0;
  // Alternating scales, so that every redraw has new ranges to draw.
  const double panelMs = MedianMs(kRepetitions, [&] {
    panel.SetScale(scale == 0 ? 4 : 0);
    scale ^= 1;
  });
  const double plainMs = MedianMs(kRepetitions, [&] { plain.replot(); });

  // The form the main window refreshes when the list says lines changed.
  panel.SetScale(4);
  const viewer::DisplayUnits units = viewer::UnitsFor(0);
  QStringList columns;
  for (const std::string& column : viewer_ui::ObjectFormColumns(viewer_ui::ListForm::Lines, units.FineUnit)) {
    columns << QString::fromStdString(column);
  }
  viewer_ui::TObjectToolForm lines(viewer_ui::ListForm::Lines, QStringLiteral("Line(s)"), columns);
  lines.show();
  QObject::connect(&panel, &viewer_ui::TProfileChart::ObjectsChanged, &lines, [&](viewer::ObjectKinds) {
    const viewer::TProfileObjectList& objects = panel.Marks().Objects();
    const auto rows = viewer_ui::ObjectRows(objects, viewer_ui::ListForm::Lines, units);
    lines.ShowObjects(rows, viewer_ui::ObjectFormRedColumn(viewer_ui::ListForm::Lines),
                      viewer_ui::HiddenObjectColumns(viewer_ui::ListForm::Lines, rows),
                      viewer_ui::ObjectRowNotes(objects, viewer_ui::ListForm::Lines));
  });
  panel.SetTool(static_cast<int>(viewer::ProfileTool::Line));
  const double firstMm = static_cast<double>(holder.X()[static_cast<std::size_t>(points / 20)]);
  const double lastMm = static_cast<double>(holder.X()[static_cast<std::size_t>(points / 20 + points / 10)]);
  const QPoint first = panel.PixelOfAbscissa(firstMm);
  const QPoint last = panel.PixelOfAbscissa(lastMm);
  int made = 0;
  std::vector<double> clickTimes;
  for (int round = 0; round < kRepetitions; ++round) {
    // The last round's line goes and the first end is marked outside the
    // time: the second click is the one that makes the object.
    panel.ClearObjects(viewer::kAllKinds);
    Click(panel.Plot(), first);
    const double start = NowMs();
    Click(panel.Plot(), last);
    clickTimes.push_back(NowMs() - start);
    made += panel.Marks().ObjectCount();
  }
  std::sort(clickTimes.begin(), clickTimes.end());
  const double clickMs = clickTimes[clickTimes.size() / 2];
  if (made != kRepetitions) {
    std::fprintf(stderr, "bench_profile_panel: the clicks made %d lines in %d rounds\n", made, kRepetitions);
    return 1;
  }
  std::printf("profile of %d points, panel %dx%d px\n", points, panel.Plot()->width(), panel.Plot()->height());
  std::printf("panel redraw      %8.3f ms\n", panelMs);
  std::printf("plain replot      %8.3f ms\n", plainMs);
  std::printf("redraw ratio      %8.2f   (goal: at most 1.5)\n", panelMs / plainMs);
  std::printf("click to object   %8.3f ms  (line over %d points, Line(s) rows refreshed)\n", clickMs, points / 10 + 1);
  std::printf("click ratio       %8.2f   (goal: at most 2)\n", clickMs / plainMs);
  return 0;
}
