#pragma once

#include <QDialog>
#include <array>

#include "viewer_ui/three_point_input.h"

class QLabel;
class QLineEdit;

namespace viewer_ui {

// "Level Through Three Points": X and Y of three points in the display
// unit. "&Level" hands the fields to whoever listens; they check them
// (CheckThreePoints) and either level and close the dialog or show the
// refusal here, with the field to correct selected.
class TThreePointsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TThreePointsDialog(QWidget* parent = nullptr);

  void SetTexts(const ThreePointTexts& texts, const QString& unit);
  ThreePointTexts Texts() const;
  void SetText(int field, const QString& text);
  // Shows why the points were refused; field -1 marks none.
  void ShowRefusal(const QString& text, int field);
  QString RefusalText() const;

 signals:
  void LevelRequested(const viewer_ui::ThreePointTexts& texts);

 public slots:
  void Apply();

 private:
  std::array<QLineEdit*, 6> fields_{};
  std::array<QLabel*, 2> unitLabels_{};
  QLabel* refusal_;
};

}  // namespace viewer_ui
