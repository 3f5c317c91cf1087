#pragma once

#include <QString>
#include <QWidget>

namespace viewer_ui {

// A ruler along the top (horizontal) or the left (vertical) edge of the top
// view. It shows either one label centred on a position and kept inside the
// ruler (the cursor's coordinate), or five labels at 1/6 … 5/6 of its length
// for a range (vertical rulers count from the bottom).
class TRulerControl : public QWidget {
  Q_OBJECT

 public:
  enum class Orientation { Horizontal, Vertical };

  TRulerControl(Orientation orientation, QWidget* parent = nullptr);

  void ShowLabel(const QString& text, int positionPx);
  void ShowRange(const QString (&labels)[5]);
  void Clear();
  QString LabelText() const { return labels_[0]; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Orientation orientation_;
  int mode_ = 0;
  int positionPx_ = -1;
  QString labels_[5];
};

}  // namespace viewer_ui
