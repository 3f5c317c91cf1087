#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "viewer_ui/add_object_rules.h"
#include "viewer_ui/profile_work.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;

namespace viewer_ui {

class OperatorDialogs;
class THelpBrowser;

// "Add Object": the pages "Join", "Effective Radius" and "Line (through
// points)" over TAddObjectModel. OK makes the page's object and closes; a
// page whose choice is incomplete closes without one. An area that is no
// positive number is refused with a message and the dialog stays open.
class TAddObjectDialog : public QDialog {
  Q_OBJECT

 public:
  TAddObjectDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Lists the work's curves, lines and points and opens window-modal.
  void ShowFor(const TProfileWork& work);

  // Objects were made (or joined curves deleted): redraw the panel and
  // refresh the object tool forms.
  std::function<void()> OnChanged;

  // Parts, for tests and screenshots.
  QTabWidget* Pages() const { return pages_; }
  QListWidget* CurvesField() const { return curves_; }
  QComboBox* FinalObjectField() const { return finalObject_; }
  QCheckBox* DeleteCurvesField() const { return deleteCurves_; }
  QComboBox* LineAField() const { return lineA_; }
  QComboBox* LineBField() const { return lineB_; }
  QLineEdit* AreaField() const { return area_; }
  QLabel* AreaUnitField() const { return areaUnit_; }
  QToolButton* CalculateAreaButton() const { return calculateArea_; }
  QComboBox* TypeField() const { return type_; }
  QComboBox* PointAField() const { return pointA_; }
  QComboBox* PointBField() const { return pointB_; }
  QString HelpTopic() const;

 public slots:
  void Ok();
  // The "..." button.
  void CalculateArea();

 private:
  QWidget* MakeJoinPage();
  QWidget* MakeEffectiveRadiusPage();
  QWidget* MakeLinePage();

  THelpBrowser* help_;
  OperatorDialogs& dialogs_;
  std::optional<TAddObjectModel> model_;
  bool showing_ = false;  // widgets are being filled from the model

  QTabWidget* pages_;
  QListWidget* curves_ = nullptr;
  QComboBox* finalObject_ = nullptr;
  QCheckBox* deleteCurves_ = nullptr;
  QComboBox* lineA_ = nullptr;
  QComboBox* lineB_ = nullptr;
  QLineEdit* area_ = nullptr;
  QLabel* areaUnit_ = nullptr;
  QToolButton* calculateArea_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* pointA_ = nullptr;
  QComboBox* pointB_ = nullptr;
};

}  // namespace viewer_ui
