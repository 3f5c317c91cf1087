#pragma once

#include <QImage>
#include <QWidget>
#include <QStringList>
#include <array>
#include <vector>

#include "viewer_ui/axis_ticks.h"
#include "viewer_ui/view_geometry.h"

class QTableWidget;

namespace viewer {
class TZHolder;
struct DisplayUnits;
}

namespace viewer_ui {

using viewer::DisplayUnits;

// The height histogram as 269 columns of 30 holder bins each, with a lower
// cut mark (left button) and an upper one (right button). Columns at or left
// of the lower mark are green, between the marks yellow, right of the upper
// mark red. Under the columns a height axis: ticks at round heights,
// labelled in the job's length unit, the unit at its right end.
class THistogramControl : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBinsPerColumn = 30;

  explicit THistogramControl(QWidget* parent = nullptr);

  void SetHolder(const viewer::TZHolder* holder) { holder_ = holder; }
  void SetUnits(const DisplayUnits* units) { units_ = units; }
  // After a new map: marks unset without a change signal, columns recomputed.
  void Refresh();
  // Both marks unset; emits MarksChanged.
  void Reset();

  // Column of a mark, -1 (lower) or 270 (upper) when unset.
  int LowerColumn() const { return lowerColumn_; }
  int UpperColumn() const { return upperColumn_; }
  // Heights of the marks in mm, -1 when unset.
  double LowerMark() const { return lowerMark_; }
  double UpperMark() const { return upperMark_; }
  // Height in mm at the left edge of a column.
  double HeightOfColumn(int column) const;
  const std::array<std::int64_t, kHistogramWidthPx>& Columns() const { return columns_; }
  // The columns and marks, without the axis.
  const QImage& Image() const { return image_; }
  // The axis' labels as drawn, left to right, with the space each takes.
  QStringList AxisLabels() const;
  std::vector<QRect> AxisLabelRects() const;
  QRect AxisUnitRect() const;

  // What the buttons do, by column; a click on the wrong side of the other
  // mark changes nothing. True when a mark moved.
  bool PlaceLowerMark(int column);
  bool PlaceUpperMark(int column);

 signals:
  void MarksChanged(double lowerMark, double upperMark);
  void CurrentChanged(double height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Redraw();
  void PlaceAxis();
  int AxisHeight() const;

  const viewer::TZHolder* holder_ = nullptr;
  const DisplayUnits* units_ = nullptr;
  std::vector<AxisTick> ticks_;
  std::vector<QString> tickTexts_;
  std::vector<PlacedLabel> placed_;
  QString unitText_;
  std::array<std::int64_t, kHistogramWidthPx> columns_{};
  int lowerColumn_ = -1;
  int upperColumn_ = kHistogramWidthPx + 1;
  double lowerMark_ = -1;
  double upperMark_ = -1;
  int crossX_ = -1;
  QImage image_;
};

// The "Histogram" tool: the control and its Min / Current / Max / Units grid.
class THistogram3DToolForm : public QWidget {
  Q_OBJECT

 public:
  explicit THistogram3DToolForm(QWidget* parent = nullptr);

  THistogramControl* Control() { return control_; }
  void Refresh(const DisplayUnits& units);
  QString Cell(int column) const;
  const QTableWidget* Grid() const { return grid_; }

 private:
  void ShowMarks(double lowerMark, double upperMark);

  THistogramControl* control_;
  QTableWidget* grid_;
  const DisplayUnits* units_ = nullptr;
};

}  // namespace viewer_ui
