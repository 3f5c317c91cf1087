#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace viewer_ui {

// The five read-outs of the tool bar: X, Y, Z (value in red), Snr (value
// in blue) and Total, each as label, value and unit.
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

 private:
  QLabel* labels_[kFieldCount];
  QLabel* values_[kFieldCount];
  QLabel* units_[kFieldCount];
};

}  // namespace viewer_ui
