#pragma once

#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace viewer_ui {

// The five read-outs above the analysis: X, Y, Z (value in red), Snr (value
// in blue) and Total, each as label, value and unit. They go side by side
// when the window is wide enough and wrap into rows when it is not, so that
// none is ever cut or hidden.
class TReadoutBar : public QWidget {
  Q_OBJECT

 public:
  enum Field { X = 0, Y, Z, Snr, Total, kFieldCount };

  explicit TReadoutBar(QWidget* parent = nullptr);

  void SetValue(Field field, const QString& text);
  void SetUnit(Field field, const QString& text);
  // Label of the first read-out: "X", or "L" along a free-direction profile.
  void SetFirstLabel(const QString& text);
  void ClearValues();

  QString Value(Field field) const;
  QString Unit(Field field) const;
  QString Label(Field field) const;
  // The value box of a field, for checks that it shows.
  const QLabel* ValueBox(Field field) const { return values_[field]; }
  int PerRow() const { return perRow_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int FieldWidth() const;
  int RowHeight() const;
  // Fields side by side for `width`, and the bar as tall as its rows.
  void Arrange(int width);

  QGridLayout* grid_;
  QLabel* labels_[kFieldCount];
  QLabel* values_[kFieldCount];
  QLabel* units_[kFieldCount];
  int perRow_ = 0;
};

}  // namespace viewer_ui
