#pragma once

#include <QString>
#include <QWidget>

class QCustomPlot;

namespace viewer {
class TZHolder;
struct DisplayUnits;
}

namespace viewer_ui {

using viewer::DisplayUnits;

// The chart of a profile job: the heights of the line over X in display
// units, bad points left out as gaps. The profile tools (objects, points,
// compare profile, zoom steps) build on this panel.
class TProfileChart : public QWidget {
  Q_OBJECT

 public:
  explicit TProfileChart(QWidget* parent = nullptr);

  // Draws the holder's heights over its abscissae (X; Y for a profile
  // along Y, direction 1; L, the distance along a free one, direction 2);
  // `title` is shown above the chart.
  void ShowProfile(const viewer::TZHolder& holder, const DisplayUnits& units, const QString& title,
                   int direction = 0);
  void Clear();
  QCustomPlot* Plot() { return plot_; }
  int PointCount() const;
  // The title as shown: shortened in the middle (the job's folder) when the
  // chart is too narrow for all of it, so that its ends stay readable.
  QString ShownTitle() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowTitle();

  QCustomPlot* plot_;
  QString title_;
};

}  // namespace viewer_ui
