#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "viewer_ui/profile_work.h"
#include "viewer_ui/properties_rules.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace viewer_ui {

class OperatorDialogs;
class THelpBrowser;

// "Object Properties": one page "Properties" over TObjectPropertiesModel.
// "&Apply" renames the chosen object (and sets a line's extension, a
// roughness object's cut-off, refiltering it) and
// stays open with the lists filled again; OK does the same and closes.
class TObjectPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  TObjectPropertiesDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Lists every object of the work with object `objectIndex` (its place in
  // the object list; -1 for the first) chosen, and opens window-modal.
  void ShowFor(const TProfileWork& work, int objectIndex);

  // An object was renamed or a line redrawn: repaint the panel and refresh
  // the object tool forms.
  std::function<void()> OnChanged;

  // Parts, for tests and screenshots.
  QComboBox* ObjectField() const { return object_; }
  QLineEdit* NameField() const { return name_; }
  QLabel* ExtensionLabel() const { return extensionLabel_; }
  QSpinBox* ExtensionField() const { return extension_; }
  QLabel* CutoffLabel() const { return cutoffLabel_; }
  QComboBox* CutoffField() const { return cutoff_; }
  QString HelpTopic() const;

 public slots:
  // True when the dialog may close (nothing refused).
  bool Apply();
  void Ok();

 private:
  void ShowModel();

  THelpBrowser* help_;
  OperatorDialogs& dialogs_;
  std::optional<TObjectPropertiesModel> model_;
  bool showing_ = false;

  QComboBox* object_;
  QLineEdit* name_;
  QLabel* extensionLabel_;
  QSpinBox* extension_;
  QLabel* cutoffLabel_;
  QComboBox* cutoff_;
};

// "Point Properties": one page "Properties" over TPointPropertiesModel.
// "&Apply" renames the chosen profile point and stays open; OK does the
// same and closes.
class TPointPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  TPointPropertiesDialog(THelpBrowser* help, OperatorDialogs& dialogs, QWidget* parent = nullptr);

  // Lists the profile points of the work with point `pointIndex` (-1 for
  // the first) chosen, and opens window-modal.
  void ShowFor(const TProfileWork& work, int pointIndex);

  // A point was renamed: repaint the panel and refresh the point forms.
  std::function<void()> OnChanged;

  QComboBox* PointField() const { return point_; }
  QLineEdit* NameField() const { return name_; }
  QString HelpTopic() const;

 public slots:
  bool Apply();
  void Ok();

 private:
  void ShowModel();

  THelpBrowser* help_;
  OperatorDialogs& dialogs_;
  std::optional<TPointPropertiesModel> model_;
  bool showing_ = false;

  QComboBox* point_;
  QLineEdit* name_;
};

}  // namespace viewer_ui
