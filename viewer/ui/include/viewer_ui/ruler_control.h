#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "viewer_ui/axis_ticks.h"
#include "viewer_ui/value_format.h"

namespace viewer_ui {

// A ruler along the top (horizontal) or the left (vertical) edge of the top
// view. It shows the coordinates as the job stores them: labelled ticks at
// round values, and at its end the coordinate's name, unit and an arrow
// towards growing values, because a job's X may well fall from left to
// right. Over that, the cursor's coordinate in a box centred on the cursor
// and kept inside the ruler. Vertical rulers read from the bottom.
class TRulerControl : public QWidget {
  Q_OBJECT

 public:
  enum class Orientation { Horizontal, Vertical };

  TRulerControl(Orientation orientation, QWidget* parent = nullptr);

  // The coordinate `name` reads valueAtFirstMm at the ruler's left (top)
  // pixel edge and valueAtLastMm at its right (bottom) one.
  void ShowAxis(const QString& name, double valueAtFirstMm, double valueAtLastMm, const DisplayUnits& units);
  void ShowLabel(const QString& text, int positionPx);
  // No axis and no cursor label.
  void Clear();
  // Thick enough for a line of the ruler's font and its ticks.
  int Thickness() const;

  QString LabelText() const { return cursorText_; }
  QString Title() const { return title_; }
  // The tick labels drawn, in the order of the ruler's own frame (left to
  // right, bottom to top), and the space each takes along it.
  QStringList ShownLabels() const;
  std::vector<QRect> ShownLabelRects() const;
  QRect TitleRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Length() const;
  void Place();
  // Where the cursor's coordinate goes, in the ruler's own frame; none
  // without a cursor.
  QRect CursorBox() const;

  Orientation orientation_;
  QString name_;
  double startValue_ = 0;  // display units at the start of the ruler's own frame
  double endValue_ = 0;
  bool hasAxis_ = false;
  QString unit_;
  QString title_;
  std::vector<AxisTick> ticks_;
  std::vector<QString> tickTexts_;
  std::vector<PlacedLabel> placed_;
  QString cursorText_;
  int cursorPx_ = -1;
};

}  // namespace viewer_ui
