#pragma once

#include <QDialog>
#include <filesystem>
#include <vector>

#include "viewer_output/export.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace viewer { class TZHolder; }

namespace viewer_ui {

class OperatorDialogs;
class THelpBrowser;

// "Export Wizard": step 1 the format and the file, step 2 what to write,
// step 3 the summary; Finish exports and closes, or shows the refusal and
// stays on step 3. What each format offers and presets comes from
// viewer_output's wizard rules; the dialog only shows them.
class TExportWizardDialog : public QDialog {
  Q_OBJECT

 public:
  TExportWizardDialog(const jobfile::TJob& job, const viewer::TZHolder& holder, OperatorDialogs& dialogs,
                      std::filesystem::path exportFolder, QWidget* parent = nullptr);

  // Shows the "&Help" button, which opens the wizard's page in `help`.
  void SetHelp(THelpBrowser* help);
  // The help page of the step shown.
  QString HelpTopic() const { return QStringLiteral("Export_Wizard_Dialog_Step_%1").arg(step_); }

  int Step() const { return step_; }
  void ChooseFormat(viewer_output::ExportFormat format);
  viewer_output::ExportFormat Format() const;
  void SetFileName(const QString& file);
  QString FileName() const;
  void SetBadValueText(const QString& text);
  void SetColumnTicked(std::uint8_t column, bool ticked);
  QString Summary() const;

 public slots:
  void Next();
  void Back();

 private:
  void ShowStep(int step);
  void ApplyPreset();
  void Browse();
  void UpdateButtons();
  viewer_output::ExportOptions Options() const;
  void Finish();

  const jobfile::TJob& job_;
  const viewer::TZHolder& holder_;
  OperatorDialogs& dialogs_;
  std::filesystem::path exportFolder_;
  std::vector<viewer_output::ExportFormat> formats_;
  int step_ = 1;
  std::uint32_t materialColor_ = 0xFFFFFF;

  QStackedWidget* pages_;
  QButtonGroup* formatGroup_;
  QLabel* fileLabel_;
  QLineEdit* fileEdit_;
  QPushButton* browseButton_;
  std::vector<QCheckBox*> infoBoxes_;    // properties, settings
  std::vector<QCheckBox*> columnBoxes_;  // header, X, Y, Z, Snr, Total, raw A, raw B
  QWidget* dataPanel_;
  QWidget* materialPanel_;
  QWidget* boundsPanel_;
  QSpinBox* rawFirst_;
  QSpinBox* rawLast_;
  QComboBox* badText_;
  QPlainTextEdit* summary_;
  QPushButton* backButton_;
  QPushButton* nextButton_;
  QPushButton* helpButton_;
  THelpBrowser* help_ = nullptr;
};

}  // namespace viewer_ui
