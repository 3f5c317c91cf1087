#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "viewer_ui/transformation_rules.h"

class QComboBox;
class QLabel;
class QTabWidget;

namespace viewer_ui {

class THelpBrowser;

// "Transformation": the pages "Move" and "Rotate" over
// TTransformationModel. OK applies the page's move or rotation and keeps the
// dialog open for the next one; one showing is one undo step.
class TTransformationDialog : public QDialog {
  Q_OBJECT

 public:
  TTransformationDialog(THelpBrowser* help, QWidget* parent = nullptr);

  // Starts a showing on `profile`, which must outlive it.
  void Prepare(viewer::TProfile& profile, TransformChoices choices);

  // The profile was moved or turned: redraw it (and offer Undo).
  std::function<void()> OnChanged;

  QTabWidget* Pages() const { return pages_; }
  QComboBox* MovePointAField() const { return moveA_; }
  QComboBox* MovePointBField() const { return moveB_; }
  QComboBox* MethodField() const { return method_; }
  QComboBox* RotatePointField() const { return rotatePoint_; }
  QComboBox* LineAField() const { return lineA_; }
  QComboBox* LineBField() const { return lineB_; }
  QLabel* NoteField() const { return note_; }
  QString HelpTopic() const;

 public slots:
  void Ok();

 private:
  QWidget* MakeMovePage();
  QWidget* MakeRotatePage();

  THelpBrowser* help_;
  std::optional<TTransformationModel> model_;
  bool showing_ = false;

  QTabWidget* pages_;
  QComboBox* moveA_ = nullptr;
  QComboBox* moveB_ = nullptr;
  QComboBox* method_ = nullptr;
  QComboBox* rotatePoint_ = nullptr;
  QComboBox* lineA_ = nullptr;
  QComboBox* lineB_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace viewer_ui
