// The range bar: the working range drawn as a vertical gradient with the
// marker at the measured level.
#pragma once

#include <QWidget>

namespace probeview_ui {

class RangeBar : public QWidget {
  Q_OBJECT

 public:
  explicit RangeBar(QWidget* parent = nullptr);
  // The marker's top inside the 419-pixel travel of the bar.
  void SetLevel(int topPx);
  int Level() const { return levelPx_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int levelPx_ = 0;
};

}  // namespace probeview_ui
