#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "viewer_ui/processing_rules.h"
#include "viewer_ui/profile_work.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;

namespace viewer_ui {

class OperatorDialogs;
class TAreaMarks;
class THelpBrowser;

// "Processing Add": page "Add Object". OK puts a copy of the chosen object
// into the processing list and closes; a full list is told and the dialog
// stays.
class TProcessingAddDialog : public QDialog {
  Q_OBJECT

 public:
  TProcessingAddDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Lists the work's lines, circles, roughness objects and curves and opens
  // window-modal.
  void ShowFor(const TProfileWork& work);

  // The processing list grew.
  std::function<void()> OnChanged;

  QComboBox* ObjectField() const { return object_; }
  QString HelpTopic() const;

 public slots:
  void Ok();

 private:
  THelpBrowser* help_;
  OperatorDialogs& dialogs_;
  std::optional<TProcessingAddModel> model_;
  QComboBox* object_;
};

// "Processing Calculate": the pages "Area (lines && profile)",
// "Linearity" and "Circularity" over TProcessingCalculateModel. "&Apply"
// writes the page's result into "Output:" and stays open; OK does the same
// and closes.
class TProcessingCalculateDialog : public QDialog {
  Q_OBJECT

 public:
  TProcessingCalculateDialog(THelpBrowser* help, QWidget* parent = nullptr);

  void ShowFor(const TProfileWork& work);

  // The area's triangle points were added to the panel: redraw it.
  std::function<void()> OnChanged;

  QTabWidget* Pages() const { return pages_; }
  QComboBox* AreaLineAField() const { return areaLineA_; }
  QComboBox* AreaLineBField() const { return areaLineB_; }
  QCheckBox* TrianglePointsField() const { return trianglePoints_; }
  QComboBox* LinearityCurveField() const { return linearityCurve_; }
  QComboBox* LinearityLineField() const { return linearityLine_; }
  QComboBox* CircularityCurveField() const { return circularityCurve_; }
  QComboBox* CircularityCircleField() const { return circularityCircle_; }
  QPlainTextEdit* OutputField() const { return output_; }
  QString HelpTopic() const;

 public slots:
  void Apply();
  void Ok();

 private:
  QWidget* MakeAreaPage();
  QWidget* MakeLinearityPage();
  QWidget* MakeCircularityPage();

  THelpBrowser* help_;
  std::optional<TProcessingCalculateModel> model_;
  bool showing_ = false;

  QTabWidget* pages_;
  QComboBox* areaLineA_ = nullptr;
  QComboBox* areaLineB_ = nullptr;
  QCheckBox* trianglePoints_ = nullptr;
  QComboBox* linearityCurve_ = nullptr;
  QComboBox* linearityLine_ = nullptr;
  QComboBox* circularityCurve_ = nullptr;
  QComboBox* circularityCircle_ = nullptr;
  QPlainTextEdit* output_;
};

// "Processing Get": page "Get" with "Result:" "Sphere Center". OK places
// the sphere centre of the processing list's circles as an area point,
// asking first when too few circles make it inaccurate, and closes.
class TProcessingGetDialog : public QDialog {
  Q_OBJECT

 public:
  TProcessingGetDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // `areaMarks` receives the point from its map; it and `processing` must
  // outlive the showing.
  void ShowFor(const viewer::TProcessing& processing, TAreaMarks& areaMarks);

  QComboBox* ResultField() const { return result_; }
  QString HelpTopic() const;

 public slots:
  void Ok();

 private:
  THelpBrowser* help_;
  OperatorDialogs& dialogs_;
  const viewer::TProcessing* processing_ = nullptr;
  TAreaMarks* areaMarks_ = nullptr;
  QComboBox* result_;
};

}  // namespace viewer_ui
