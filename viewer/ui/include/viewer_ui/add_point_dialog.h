#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "viewer_ui/add_point_rules.h"
#include "viewer_ui/profile_work.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;

namespace viewer_ui {

class OperatorDialogs;
class THelpBrowser;

// "Add Point": the pages "Linear", "Linear (relative)", "Lines
// (intersection)", "Radial" and "Custom" over TAddPointModel, each with its
// read-only note. OK adds the page's point and closes; an incomplete page
// closes without one; a construction the objects do not allow is told
// through the operator dialogs.
class TAddPointDialog : public QDialog {
  Q_OBJECT

 public:
  TAddPointDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Lists the work's points, lines, circles and curves and opens
  // window-modal.
  void ShowFor(const TProfileWork& work);

  // Points were added (or a line lengthened to a crossing): redraw the
  // panel and refresh the point tool forms.
  std::function<void()> OnChanged;

  // Parts, for tests and screenshots.
  QTabWidget* Pages() const { return pages_; }
  QComboBox* FootPointField() const { return footPoint_; }
  QComboBox* FootLineField() const { return footLine_; }
  QComboBox* RelativeLineField() const { return relativeLine_; }
  QComboBox* RelativeMethodField() const { return relativeMethod_; }
  QComboBox* CrossLineAField() const { return crossLineA_; }
  QComboBox* CrossLineBField() const { return crossLineB_; }
  QCheckBox* ExtendAField() const { return extendA_; }
  QCheckBox* ExtendBField() const { return extendB_; }
  QComboBox* RadialPointField() const { return radialPoint_; }
  QComboBox* RadialCircleField() const { return radialCircle_; }
  QComboBox* CurveField() const { return curve_; }
  QComboBox* ExtremeMethodField() const { return extremeMethod_; }
  // The note of page `page`.
  QLabel* NoteField(AddPointPage page) const;
  QString HelpTopic() const;

 public slots:
  void Ok();

 private:
  QWidget* MakeLinearPage();
  QWidget* MakeRelativePage();
  QWidget* MakeIntersectionPage();
  QWidget* MakeRadialPage();
  QWidget* MakeCustomPage();
  void ShowModel();

  THelpBrowser* help_;
  OperatorDialogs& dialogs_;
  std::optional<TAddPointModel> model_;
  bool showing_ = false;  // widgets are being filled from the model

  QTabWidget* pages_;
  QComboBox* footPoint_ = nullptr;
  QComboBox* footLine_ = nullptr;
  QComboBox* relativeLine_ = nullptr;
  QComboBox* relativeMethod_ = nullptr;
  QComboBox* crossLineA_ = nullptr;
  QComboBox* crossLineB_ = nullptr;
  QCheckBox* extendA_ = nullptr;
  QCheckBox* extendB_ = nullptr;
  QComboBox* radialPoint_ = nullptr;
  QComboBox* radialCircle_ = nullptr;
  QComboBox* curve_ = nullptr;
  QComboBox* extremeMethod_ = nullptr;
  QLabel* notes_[kAddPointPageCount] = {};
};

}  // namespace viewer_ui
