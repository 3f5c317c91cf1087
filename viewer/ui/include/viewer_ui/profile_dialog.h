#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "viewer/area_points.h"
#include "viewer/profile_cut.h"
#include "viewer_ui/profile_dialog_rules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace viewer_ui {

class THelpBrowser;

// "Profile": the pages "X", "Y", "Through Point" and "Diagonal" over
// TProfileDialogModel. OK hands an accepted cut to OnCut and closes, shows
// a refused cut's reason through OnRefusal and stays, and closes without a
// profile when the page's choice is missing.
class TProfileDialog : public QDialog {
  Q_OBJECT

 public:
  TProfileDialog(THelpBrowser* help, QWidget* parent = nullptr);

  // Fills the pages for one showing; the map must outlive the showing.
  void Prepare(const viewer::TZHolder& map, const DisplayUnits& units, GridCell cursor,
               std::vector<viewer::TPointEx> points);

  std::function<void(viewer::TProfileCut cut)> OnCut;
  std::function<void(const QString& reason)> OnRefusal;

  // Parts, for tests and screenshots.
  QTabWidget* Pages() const { return pages_; }
  QSpinBox* LineField() const { return line_; }
  QLineEdit* LineYField() const { return lineY_; }
  QSpinBox* ColumnField() const { return column_; }
  QLineEdit* ColumnXField() const { return columnX_; }
  QComboBox* ThroughPointField() const { return throughPoint_; }
  QComboBox* OrientationField() const { return orientation_; }
  QLineEdit* AngleField() const { return angle_; }
  QComboBox* PointAField() const { return pointA_; }
  QComboBox* PointBField() const { return pointB_; }
  QComboBox* InterpolationField() const { return interpolation_; }
  QCheckBox* BadPointField() const { return badPoint_; }
  QString HelpTopic() const;

 public slots:
  void Ok();

 private:
  QWidget* MakeAlongPage(QSpinBox*& spin, QLineEdit*& value, const QString& spinLabel, const QString& valueLabel);
  QWidget* MakeThroughPointPage();
  QWidget* MakeDiagonalPage();
  QWidget* MakeAngleField();
  void StepAngle(int step);
  void ShowModel();

  THelpBrowser* help_;
  std::optional<TProfileDialogModel> model_;
  bool showing_ = false;  // widgets are being filled from the model

  QTabWidget* pages_;
  QSpinBox* line_ = nullptr;
  QLineEdit* lineY_ = nullptr;
  QSpinBox* column_ = nullptr;
  QLineEdit* columnX_ = nullptr;
  QComboBox* throughPoint_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QLineEdit* angle_ = nullptr;
  QToolButton* angleUp_ = nullptr;
  QToolButton* angleDown_ = nullptr;
  QComboBox* pointA_ = nullptr;
  QComboBox* pointB_ = nullptr;
  QComboBox* interpolation_ = nullptr;
  QCheckBox* badPoint_ = nullptr;
};

}  // namespace viewer_ui
