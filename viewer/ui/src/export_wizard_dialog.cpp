/*
 * A three-step export wizard: step 1 picks the format and file, step 2 picks what to export, and
 * step 3 shows a summary before Finish writes the file. The formats come from the job, and the
 * preset for the chosen format sets which boxes are ticked and enabled and whether step 2 is
 * skipped. step_ is shared by Next, Back, ShowStep and UpdateButtons. UpdateButtons also enforces
 * the header and raw-bounds rules. Finish expands the file-name masks, asking the user for a
 * string when needed, and exports with the options read back from the boxes.
 */
#include "viewer_ui/export_wizard_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <array>
#include <chrono>

#include "viewer/z_holder.h"
#include "viewer_output/desktop_spreadsheet.h"
#include "viewer_output/export_wizard_rules.h"
#include "viewer_output/file_name_masks.h"
#include "viewer_ui/help_browser.h"
#include "viewer_ui/operator_dialogs.h"

namespace viewer_ui {

namespace {

using viewer_output::ExportFormat;

// Each entry is the flag bit for the box at the same index, so this order must match the order the
// constructor creates the check boxes in.
constexpr std::array<std::uint8_t, 2> kInfoBits{viewer_output::kInfoProperties, viewer_output::kInfoSettings};
constexpr std::array<std::uint8_t, 8> kColumnBits{
    viewer_output::kColumnHeader, viewer_output::kColumnX,     viewer_output::kColumnY,
    viewer_output::kColumnZ,      viewer_output::kColumnSnr,   viewer_output::kColumnTotal,
    viewer_output::kColumnRawA,   viewer_output::kColumnRawB};

// The length is passed explicitly because a string_view need not end in a null character.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// formats_ is filled in the initializer list before the body runs. The body calls
// formats_.front(), so the job must yield at least one format.
TExportWizardDialog::TExportWizardDialog(const jobfile::TJob& job, const viewer::TZHolder& holder,
                                         OperatorDialogs& dialogs, std::filesystem::path exportFolder,
                                         QWidget* parent)
    : QDialog(parent),
      job_(job),
      holder_(holder),
      dialogs_(dialogs),
      exportFolder_(std::move(exportFolder)),
      formats_(viewer_output::WizardFormats(job)) {
  pages_ = new QStackedWidget(this);

  auto* first = new QWidget;
  auto* formatBox = new QGroupBox(tr("Export to"));
  auto* formatLayout = new QVBoxLayout(formatBox);
  formatGroup_ = new QButtonGroup(this);
  // A radio's button id is its index in formats_; the idClicked handler and Format() both read it
  // back that way.
  for (std::size_t i = 0; i < formats_.size(); ++i) {
    auto* radio = new QRadioButton(Text(viewer_output::WizardItemText(formats_[i])));
    formatGroup_->addButton(radio, static_cast<int>(i));
    formatLayout->addWidget(radio);
  }
  fileLabel_ = new QLabel(tr("Export filename:"));
  fileEdit_ = new QLineEdit;
  fileEdit_->setMaxLength(255);
  fileEdit_->setMinimumWidth(360);  // a whole folder and name in view
  fileEdit_->setToolTip(QStringLiteral("Masks:\n   %d - Date\n   %f - Frequency\n   %p - Power\n   %s - User string\n"
                                       "   %t - Time\n   %x - Points X\n   %y - Points Y"));
  browseButton_ = new QPushButton(tr("&Browse..."));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileEdit_);
  fileRow->addWidget(browseButton_);
  auto* firstLayout = new QVBoxLayout(first);
  firstLayout->addWidget(formatBox);
  firstLayout->addWidget(fileLabel_);
  firstLayout->addLayout(fileRow);
  pages_->addWidget(first);

  auto* second = new QWidget;
  dataPanel_ = new QGroupBox(tr("Export what"));
  auto* dataLayout = new QVBoxLayout(dataPanel_);
  for (const char* name : {"Job properties", "Job settings"}) {
    infoBoxes_.push_back(new QCheckBox(tr(name)));
    dataLayout->addWidget(infoBoxes_.back());
  }
  for (const char* name :
       {"Column header", "X data", "Y data", "Z data", "Snr data", "Total data", "Raw A data", "Raw B data"}) {
    columnBoxes_.push_back(new QCheckBox(tr(name)));
    dataLayout->addWidget(columnBoxes_.back());
  }
  rawFirst_ = new QSpinBox;
  rawLast_ = new QSpinBox;
  // Both bounds range over 0 to kRawWords - 1, and the last one starts at the top, so the whole
  // range is chosen by default.
  for (QSpinBox* bound : {rawFirst_, rawLast_}) bound->setRange(0, viewer_output::kRawWords - 1);
  rawLast_->setValue(viewer_output::kRawWords - 1);
  boundsPanel_ = new QWidget;
  auto* boundsRow = new QHBoxLayout(boundsPanel_);
  boundsRow->addWidget(new QLabel(tr("Bounds:")));
  boundsRow->addWidget(rawFirst_);
  boundsRow->addWidget(new QLabel(tr("to")));
  boundsRow->addWidget(rawLast_);
  dataLayout->addWidget(boundsPanel_);
  materialPanel_ = new QGroupBox(tr("Material color"));
  auto* colorButton = new QPushButton(QStringLiteral("..."), materialPanel_);
  (new QHBoxLayout(materialPanel_))->addWidget(colorButton);
  badText_ = new QComboBox;
  badText_->setEditable(true);
  // The list is editable, so any text of up to 6 characters can be typed besides these choices.
  badText_->addItems({QStringLiteral("0"), QStringLiteral("-1E10"), QStringLiteral("-INF"), QStringLiteral("+INF"),
                      QStringLiteral("NAN")});
  badText_->lineEdit()->setMaxLength(6);
  auto* secondLayout = new QVBoxLayout(second);
  secondLayout->addWidget(dataPanel_);
  secondLayout->addWidget(materialPanel_);
  auto* badRow = new QFormLayout;
  badRow->addRow(tr("Z error string:"), badText_);
  secondLayout->addLayout(badRow);
  pages_->addWidget(second);

  auto* third = new QWidget;
  summary_ = new QPlainTextEdit;
  summary_->setReadOnly(true);
  auto* thirdLayout = new QVBoxLayout(third);
  thirdLayout->addWidget(new QLabel(tr("Export configuration:")));
  thirdLayout->addWidget(summary_);
  pages_->addWidget(third);

  backButton_ = new QPushButton(tr("< &Back"));
  nextButton_ = new QPushButton(tr("&Next >"));
  auto* cancel = new QPushButton(tr("Cancel"));
  helpButton_ = new QPushButton(tr("&Help"));
  helpButton_->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(backButton_);
  buttons->addWidget(nextButton_);
  buttons->addWidget(cancel);
  buttons->addWidget(helpButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);

  connect(formatGroup_, &QButtonGroup::idClicked, this, [this](int id) { ChooseFormat(formats_[static_cast<std::size_t>(id)]); });
  connect(fileEdit_, &QLineEdit::textChanged, this, &TExportWizardDialog::UpdateButtons);
  connect(browseButton_, &QPushButton::clicked, this, &TExportWizardDialog::Browse);
  connect(colorButton, &QPushButton::clicked, this, [this] {
    // materialColor_ packs red in the low byte, green in the next and blue in the third; for
    // example, red 255, green 0, blue 0 is 0x0000FF.
    const QColor chosen = QColorDialog::getColor(
        QColor(materialColor_ & 0xFF, (materialColor_ >> 8) & 0xFF, (materialColor_ >> 16) & 0xFF), this);
    if (chosen.isValid())
      materialColor_ = static_cast<std::uint32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
  });
  // Any column toggle re-runs UpdateButtons, which rechecks the header rule and shows or hides the
  // raw bounds.
  for (QCheckBox* box : columnBoxes_) connect(box, &QCheckBox::toggled, this, &TExportWizardDialog::UpdateButtons);
  connect(backButton_, &QPushButton::clicked, this, &TExportWizardDialog::Back);
  connect(nextButton_, &QPushButton::clicked, this, &TExportWizardDialog::Next);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [this] {
    if (help_ != nullptr) help_->ShowTopic(HelpTopic());
  });

  // The first format is checked, which fills the file name, before step 1 is shown; "-1E10" is the
  // initial error text.
  ChooseFormat(formats_.front());
  badText_->setCurrentText(QStringLiteral("-1E10"));
  ShowStep(1);
}

void TExportWizardDialog::SetHelp(THelpBrowser* help) {
  help_ = help;
  helpButton_->setVisible(help != nullptr);
}

// Checking the matching radio here keeps the buttons in step when a format is chosen in code
// rather than by a click.
void TExportWizardDialog::ChooseFormat(ExportFormat format) {
  for (std::size_t i = 0; i < formats_.size(); ++i) {
    if (formats_[i] == format) formatGroup_->button(static_cast<int>(i))->setChecked(true);
  }
  const bool hasFile = format != ExportFormat::ExcelDesktop;
  for (QWidget* widget : std::initializer_list<QWidget*>{fileLabel_, fileEdit_, browseButton_}) widget->setVisible(hasFile);
  // The proposed file is the export folder joined with "<job name>.<extension>"; for example, a
  // folder "out", a job "Run" and the extension "csv" give out/Run.csv.
  const std::filesystem::path file =
      exportFolder_ / (job_.Name + "." + std::string(viewer_output::ExtensionOf(format)));
  // ExcelDesktop has no file, so the text is cleared and the file row is hidden.
  fileEdit_->setText(hasFile ? QFile::decodeName(file.c_str()) : QString());
  UpdateButtons();
}

ExportFormat TExportWizardDialog::Format() const {
  // checkedId is -1 when no radio is checked, so the clamp falls back to the first format.
  return formats_[static_cast<std::size_t>(std::max(formatGroup_->checkedId(), 0))];
}

void TExportWizardDialog::SetFileName(const QString& file) { fileEdit_->setText(file); }
QString TExportWizardDialog::FileName() const { return fileEdit_->text(); }
void TExportWizardDialog::SetBadValueText(const QString& text) { badText_->setCurrentText(text); }
QString TExportWizardDialog::Summary() const { return summary_->toPlainText(); }

// Only a single flag bit matches a box; a mask combining several bits ticks nothing. A change
// emits toggled, which runs UpdateButtons.
void TExportWizardDialog::SetColumnTicked(std::uint8_t column, bool ticked) {
  for (std::size_t i = 0; i < kColumnBits.size(); ++i) {
    if (kColumnBits[i] == column) columnBoxes_[i]->setChecked(ticked);
  }
}

void TExportWizardDialog::Next() {
  const viewer_output::WizardPreset preset = viewer_output::WizardPresetFor(Format(), job_);
  // Leaving step 1 always reapplies the preset, so ticks changed on step 2 are reset after going
  // back to step 1.
  if (step_ == 1) {
    ApplyPreset();
    if (!preset.SkipsOptions) {
      ShowStep(2);
      return;
    }
  }
  // Reached from step 2, or from step 1 when the preset skips the options page.
  if (step_ == 3) {
    Finish();
    return;
  }
  // The summary comes with CRLF line ends and is converted to LF for the text view.
  summary_->setPlainText(Text(viewer_output::WizardSummary(Format(), Options())).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  ShowStep(3);
}

void TExportWizardDialog::Back() {
  const bool skips = viewer_output::WizardPresetFor(Format(), job_).SkipsOptions;
  // From step 3, Back returns to step 2 unless the format skips it; from step 2 it returns to step
  // 1.
  ShowStep(step_ == 3 && !skips ? 2 : 1);
}

void TExportWizardDialog::ShowStep(int step) {
  step_ = step;
  pages_->setCurrentIndex(step - 1);
  setWindowTitle(tr("Export Wizard - Step %1 of %2").arg(step).arg(3));
  backButton_->setEnabled(step > 1);
  nextButton_->setText(step == 3 ? tr("&Finish") : tr("&Next >"));
  UpdateButtons();
}

void TExportWizardDialog::ApplyPreset() {
  const viewer_output::WizardPreset preset = viewer_output::WizardPresetFor(Format(), job_);
  for (std::size_t i = 0; i < kInfoBits.size(); ++i) {
    infoBoxes_[i]->setChecked(preset.InfoTicked & kInfoBits[i]);
    infoBoxes_[i]->setEnabled(preset.InfoEnabled & kInfoBits[i]);
  }
  for (std::size_t i = 0; i < kColumnBits.size(); ++i) {
    // The header's rule looks at all boxes: it runs once they are all set.
    const QSignalBlocker quiet(columnBoxes_[i]);
    columnBoxes_[i]->setChecked(preset.ColumnsTicked & kColumnBits[i]);
    columnBoxes_[i]->setEnabled(preset.ColumnsEnabled & kColumnBits[i]);
  }
  // Formats with a material color show the color chooser in place of the data panel.
  dataPanel_->setVisible(!preset.MaterialColor);
  materialPanel_->setVisible(preset.MaterialColor);
  UpdateButtons();
}

void TExportWizardDialog::Browse() {
  const std::string extension(viewer_output::ExtensionOf(Format()));
  const QString filter = tr("%1 (*.%2);;All files (*)").arg(Text(viewer_output::SummaryName(Format())), Text(extension));
  if (const std::optional<QString> file =
          dialogs_.SaveFileName(tr("Export"), QFile::decodeName(exportFolder_.c_str()), filter))
    fileEdit_->setText(*file);
}

void TExportWizardDialog::UpdateButtons() {
  // Next is gated only on step 1: a file name is required unless the format is ExcelDesktop. On
  // later steps it stays enabled.
  if (step_ == 1) nextButton_->setEnabled(Format() == ExportFormat::ExcelDesktop || !fileEdit_->text().isEmpty());
  // The header means nothing without a data column, and only where columns are chosen.
  bool anyData = false;
  // Indices 1 to 5 are the X, Y, Z, Snr and Total boxes; the header at index 0 and the raw boxes
  // do not count as data.
  for (std::size_t i = 1; i <= 5; ++i) anyData = anyData || columnBoxes_[i]->isChecked();
  const bool headerAllowed =
      anyData && (viewer_output::WizardPresetFor(Format(), job_).ColumnsEnabled & viewer_output::kColumnHeader);
  columnBoxes_[0]->setEnabled(headerAllowed);
  // Whenever the rule fails, the header is also unticked, so a disabled header never reaches
  // Options().
  if (!headerAllowed) columnBoxes_[0]->setChecked(false);
  // Indices 6 and 7 are the raw A and B boxes; the bounds matter only when one of them is ticked.
  const bool raw = columnBoxes_[6]->isChecked() || columnBoxes_[7]->isChecked();
  boundsPanel_->setVisible(raw);
}

viewer_output::ExportOptions TExportWizardDialog::Options() const {
  viewer_output::ExportOptions options;
  options.InfoFlags = 0;
  options.Columns = 0;
  for (std::size_t i = 0; i < kInfoBits.size(); ++i) {
    if (infoBoxes_[i]->isChecked()) options.InfoFlags |= kInfoBits[i];
  }
  for (std::size_t i = 0; i < kColumnBits.size(); ++i) {
    if (columnBoxes_[i]->isChecked()) options.Columns |= kColumnBits[i];
  }
  // The bounds are taken as the spin boxes show them.
  options.Raw = {rawFirst_->value(), rawLast_->value()};
  options.BadValueText = badText_->currentText().toStdString();
  options.MaterialColor = materialColor_;
  options.OpenSpreadsheet = viewer_output::DesktopSpreadsheetOpener();
  return options;
}

void TExportWizardDialog::Finish() {
  // The name is converted to local 8-bit encoding before the masks are applied. The mask values
  // come from the job and the current time. The callback supplies the user string: it returns
  // nullopt when the input box is cancelled.
  const std::string file = viewer_output::ApplyFileNameMasks(
      QFile::encodeName(fileEdit_->text()).toStdString(),
      viewer_output::MaskValuesOf(job_, std::chrono::system_clock::now()), [this]() -> std::optional<std::string> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, tr("Input Box"), tr("User string:"), QLineEdit::Normal,
                                                   QString(), &ok);
        return ok ? std::optional<std::string>(QFile::encodeName(text).toStdString()) : std::nullopt;
      });
  // On failure the message is shown and the dialog stays open, so the user can change the settings
  // and finish again; only success accepts it.
  const std::optional<std::string> failure =
      viewer_output::Export({job_, &holder_.Bitmap(), holder_.LengthX}, file, Format(), Options());
  if (failure) {
    dialogs_.Error(QString::fromStdString(*failure) + QStringLiteral("\r\n\r\nError occurred while exporting job."));
    return;
  }
  accept();
}

}  // namespace viewer_ui
