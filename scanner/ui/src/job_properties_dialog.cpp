/*
 * Builds the job-properties dialog's six tabs and keeps them in step with a TJobProperties model
 * that holds every rule. Load hands the model a job and draws the model's fields. After that, each
 * operator action goes through Forward, which copies every widget into model_.Fields (Collect),
 * runs one model method, and writes the fields and layout flags back (Refresh). Text fields run
 * their rule when left or on Enter through an event filter; radios, combos, spin boxes and check
 * boxes run theirs from their signals. OK collects once more and closes only when the model
 * accepts the job.
 */
#include "scanner_ui/job_properties_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace scanner_ui {
namespace {

using scanner::JobPropertiesFields;
using scanner::JobPropertiesLayout;
using scanner::PropertiesFocus;
using scanner::PropertiesTab;
using scanner::TJobProperties;

// Name, Created by, Last modified by and Application take at most 32 characters as typed; the
// description box has no such limit, so Collect cuts its text to 128 characters instead.
constexpr int kTextLength = 32;
constexpr int kDescriptionLength = 128;

// Q and S convert between std::string and QString through Qt's standard-string conversions; every
// value crossing between model and widget passes through them.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// 32767 is QLineEdit's own default, so an edit made without a length keeps the usual limit.
QLineEdit* Edit(const char* name, int maxLength = 32767) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(name));
  edit->setMaxLength(maxLength);
  return edit;
}

QLineEdit* NumberEdit(const char* name) {
  QLineEdit* edit = Edit(name);
  // The minimum width is eleven zeros in the edit's own font, so a long number fits without
  // scrolling at any font size.
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")));
  return edit;
}

QComboBox* Combo(const char* name, const QStringList& items) {
  auto* combo = new QComboBox;
  combo->setObjectName(QLatin1String(name));
  combo->addItems(items);
  return combo;
}

QSpinBox* Spin(const char* name, int low, int high) {
  auto* spin = new QSpinBox;
  spin->setObjectName(QLatin1String(name));
  spin->setRange(low, high);
  return spin;
}

// Names the widget and hands back the same pointer with its own type, so a widget can be made,
// named and stored in one expression; the names let findChild locate the widgets.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Read-only fields are grey, as the operator cannot type into them.
void SetTypable(QLineEdit* edit, bool typable) {
  edit->setReadOnly(!typable);
  QPalette palette = edit->palette();
  // The base colour comes from the style's standard palette, not from the edit's current one;
  // otherwise an edit greyed by an earlier call would read back grey and never turn white again.
  palette.setColor(QPalette::Base, typable ? edit->style()->standardPalette().color(QPalette::Base)
                                           : edit->style()->standardPalette().color(QPalette::Window));
  edit->setPalette(palette);
}

// Writing only a changed text leaves the cursor, selection and undo history of an unchanged field
// alone; setText would reset them on every Refresh, and Refresh runs after every forwarded action.
void SetText(QLineEdit* edit, const std::string& text) {
  if (edit->text() != Q(text)) edit->setText(Q(text));
}

}  // namespace

// Raw pointers to every widget the form reads or writes. The widgets belong to their Qt parents
// once placed in a tab; Controls only finds them again. The Build methods fill the pointers and
// Connect fills leaveRules.
struct TJobPropertiesForm::Controls {
  QTabWidget* tabs = nullptr;
  std::vector<QLabel*> headers;
  // General.
  QLineEdit *name, *time, *date, *createdBy, *lastModifiedBy, *application, *lens, *probeSn;
  QPlainTextEdit* description;
  // Settings.
  QGroupBox *timeGroup, *regionGroup, *scanGroup;
  QRadioButton *timePointsRadio, *scanTimeRadio;
  QLineEdit *timePoints, *timeScanTime;
  QComboBox* timeScanMode;
  QLineEdit *startX, *lengthX, *startY, *widthY;
  std::vector<QLabel*> lengthUnits;
  QLabel *startYLabel, *widthYLabel, *startYUnit, *widthYUnit;
  QRadioButton *pointsXRadio, *stepXRadio, *pointsYRadio, *stepYRadio;
  QLineEdit *pointsX, *stepX, *pointsY, *stepY, *scanTime;
  QLabel *stepXUnit, *stepYUnit;
  QComboBox* scanMode;
  QLabel* velocityRateLabel;
  QSpinBox* velocityRate;
  QLabel *lengthNote, *widthNote;
  // Advanced I.
  QSpinBox *power, *finePower, *nScans, *powerGradient;
  QLineEdit* frequency;
  QCheckBox* changePower;
  QLabel *fromLabel, *toLabel;
  QLineEdit *powerFrom, *powerTo;
  QLabel* bestLabel;
  QRadioButton *bestSnr, *bestAverage, *bestFile;
  QLineEdit* measurementFile;
  QPushButton* browseMeasurement;
  QLabel* pulseNote;
  // Advanced II.
  QCheckBox *rawA, *rawB;
  QComboBox *deliveryMode, *scanPath;
  QLabel* scanPathLabel;
  // Security.
  QComboBox* protection;
  QLabel* passwordLabel;
  QLineEdit* password;
  // Macro.
  QCheckBox* macroEnabled;
  QLabel* macroFileLabel;
  QLineEdit* macroFile;
  QPushButton* browseMacro;
  // The fields whose rule runs on leaving them.
  std::vector<std::pair<QLineEdit*, void (TJobProperties::*)()>> leaveRules;
};

// The tab index is read as a PropertiesTab by Help and written from one by Load, so the Build
// calls must add the tabs in that enum's order.
TJobPropertiesForm::TJobPropertiesForm(scanner::OperatorMessages& messages, FileBrowser& files, QWidget* parent)
    : QDialog(parent), files_(files), model_(scanner::PropertiesStation{}, messages), c_(std::make_unique<Controls>()) {
  setWindowTitle(QStringLiteral("Job Properties"));
  setObjectName(QStringLiteral("JobPropertiesForm"));
  c_->tabs = Named(new QTabWidget, "Tabs");
  // Every tab's caption stays in view, whatever the font.
  c_->tabs->setUsesScrollButtons(false);
  BuildGeneral();
  BuildSettings();
  BuildAdvancedI();
  BuildAdvancedII();
  BuildSecurity();
  BuildMacro();

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
  QPushButton* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
  help->setObjectName(QStringLiteral("HelpButton"));
  // accepted goes to this class's accept, which runs the model's checks; a plain QDialog::accept
  // would close without them.
  connect(buttons, &QDialogButtonBox::accepted, this, &TJobPropertiesForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TJobPropertiesForm::reject);
  connect(help, &QPushButton::clicked, this, [this] {
    // The help topic follows the tab on view at the moment Help is clicked.
    emit HelpRequested(QLatin1String(scanner::HelpTopicOf(static_cast<PropertiesTab>(c_->tabs->currentIndex()))));
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(c_->tabs);
  layout->addWidget(buttons);
  // Connect comes last because it takes the pointers the Build methods have just filled.
  Connect();
}

TJobPropertiesForm::~TJobPropertiesForm() {
  // Closing takes the focus from a field, which would run its rule on
  // controls already gone.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    edit->disconnect(this);
    edit->removeEventFilter(this);
  }
}

// The job must stay alive while the dialog is open, since accept hands it to the model through
// job_. Show fills the model's fields from the job and says which field gets the focus, and
// Refresh draws them before the tab is chosen. Example: a focus of TimePoints opens Settings at
// the time-points edit, while any other focus that is not Name lands on Start X.
void TJobPropertiesForm::Load(scanner::TJob& job, const scanner::PropertiesStation& station) {
  job_ = &job;
  model_.SetStation(station);
  const PropertiesFocus focus = model_.Show(job);
  Refresh();
  if (focus == PropertiesFocus::Name) {
    c_->tabs->setCurrentIndex(static_cast<int>(PropertiesTab::General));
    c_->name->setFocus();
  } else {
    c_->tabs->setCurrentIndex(static_cast<int>(PropertiesTab::Settings));
    (focus == PropertiesFocus::TimePoints ? c_->timePoints : c_->startX)->setFocus();
  }
}

void TJobPropertiesForm::done(int result) {
  // Closing takes the focus from the field being edited; its rule then has
  // nothing left to show.
  closing_ = true;
  QDialog::done(result);
  // Cleared once closing is over, so the same dialog shown again by Load runs its leave rules as
  // before.
  closing_ = false;
}

void TJobPropertiesForm::accept() {
  // Before Load there is no job, and OK leaves the dialog open without doing anything.
  if (job_ == nullptr) return;
  // The widgets are copied into the fields first, because the last edit may not have been
  // forwarded yet; when the model refuses the job, the dialog stays open for the operator to
  // correct it.
  Collect();
  if (model_.Accept(*job_)) QDialog::accept();
}

// Each tab starts with the job's name.
static QWidget* TabPage(std::vector<QLabel*>& headers, QLayout* contents) {
  // The header labels are gathered so Refresh can write the job's name into all of them; the final
  // stretch keeps each tab's contents at the top.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* header = new QLabel;
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  headers.push_back(header);
  layout->addWidget(header);
  layout->addLayout(contents);
  layout->addStretch();
  return page;
}

void TJobPropertiesForm::BuildGeneral() {
  Controls& c = *c_;
  auto* grid = new QGridLayout;
  c.name = Edit("NameEdit", kTextLength);
  c.time = Edit("TimeEdit");
  c.date = Edit("DateEdit");
  c.createdBy = Edit("CreatedByEdit", kTextLength);
  c.lastModifiedBy = Edit("LastModifiedByEdit", kTextLength);
  c.application = Edit("ApplicationEdit", kTextLength);
  c.lens = Edit("LensEdit");
  c.probeSn = Edit("ProbeSnEdit");
  c.description = Named(new QPlainTextEdit, "DescriptionMemo");
  // Tab moves on to the next control instead of typing a tab character into the description.
  c.description->setTabChangesFocus(true);
  // Four text lines plus 12 pixels for the frame and margins.
  c.description->setFixedHeight(c.description->fontMetrics().lineSpacing() * 4 + 12);
  const std::pair<const char*, QWidget*> rows[] = {
      {"Name:", c.name}, {"Time:", c.time}, {"Date:", c.date}, {"Created by:", c.createdBy},
      {"Last modified by:", c.lastModifiedBy}, {"Application:", c.application}, {"Lens:", c.lens},
      {"Probe SN:", c.probeSn}, {"Description:", c.description}};
  int row = 0;
  for (auto [label, field] : rows) {
    // The description's label sits at the top of its taller field; the other labels are centred on
    // their rows.
    grid->addWidget(new QLabel(QLatin1String(label)), row, 0, field == c.description ? Qt::AlignTop : Qt::AlignVCenter);
    grid->addWidget(field, row++, 1);
  }
  // Time, date, lens and probe serial are shown grey and cannot be typed into; Collect never reads
  // them, so only the model sets them.
  for (QLineEdit* readOnly : {c.time, c.date, c.lens, c.probeSn}) SetTypable(readOnly, false);
  c.tabs->addTab(TabPage(c.headers, grid), QStringLiteral("General"));
}

void TJobPropertiesForm::BuildSettings() {
  Controls& c = *c_;
  // Both scan-mode combos share these entries, and the chosen index is the scan-mode number the
  // model gets; Refresh sets both combos from the same f.ScanMode.
  const QStringList modes{QStringLiteral("Time"), QStringLiteral("Pulse"), QStringLiteral("Time-Trigger")};

  c.timeGroup = Named(new QGroupBox(QStringLiteral("Time")), "TimeGroup");
  auto* timeGrid = new QGridLayout(c.timeGroup);
  c.timePointsRadio = Named(new QRadioButton(QStringLiteral("Points:")), "TimePointsRadio");
  c.scanTimeRadio = Named(new QRadioButton(QStringLiteral("Scan time:")), "TimeScanTimeRadio");
  // Each QButtonGroup makes its two radios exclusive, and the group box owns it.
  auto* timeChoice = new QButtonGroup(c.timeGroup);
  timeChoice->addButton(c.timePointsRadio);
  timeChoice->addButton(c.scanTimeRadio);
  c.timePoints = NumberEdit("TimePointsEdit");
  c.timeScanTime = NumberEdit("TimeScanTimeEdit");
  c.timeScanMode = Combo("TimeScanModeCombo", modes);
  timeGrid->addWidget(c.timePointsRadio, 0, 0);
  timeGrid->addWidget(c.timePoints, 0, 1);
  timeGrid->addWidget(c.scanTimeRadio, 1, 0);
  timeGrid->addWidget(c.timeScanTime, 1, 1);
  timeGrid->addWidget(new QLabel(QStringLiteral("s")), 1, 2);
  timeGrid->addWidget(new QLabel(QStringLiteral("Scan mode:")), 2, 0);
  timeGrid->addWidget(c.timeScanMode, 2, 1);

  c.regionGroup = Named(new QGroupBox(QStringLiteral("Region of Interest")), "RegionGroup");
  auto* regionGrid = new QGridLayout(c.regionGroup);
  c.startX = NumberEdit("StartXEdit");
  c.lengthX = NumberEdit("LengthXEdit");
  c.startY = NumberEdit("StartYEdit");
  c.widthY = NumberEdit("WidthYEdit");
  const std::pair<const char*, QLineEdit*> regionRows[] = {
      {"Start X:", c.startX}, {"Length X:", c.lengthX}, {"Start Y:", c.startY}, {"Width Y:", c.widthY}};
  int row = 0;
  for (auto [label, edit] : regionRows) {
    auto* name = new QLabel(QLatin1String(label));
    auto* unit = new QLabel;
    // Units are kept in row order, and Refresh gives every row the model's LengthUnit.
    c.lengthUnits.push_back(unit);
    regionGrid->addWidget(name, row, 0);
    regionGrid->addWidget(edit, row, 1);
    regionGrid->addWidget(unit, row++, 2);
    // The Y rows' label and unit are kept so Refresh can hide each whole row when the layout has
    // no Y fields.
    if (edit == c.startY) c.startYLabel = name, c.startYUnit = unit;
    if (edit == c.widthY) c.widthYLabel = name, c.widthYUnit = unit;
  }

  c.scanGroup = Named(new QGroupBox(QStringLiteral("Scan")), "ScanGroup");
  auto* scanGrid = new QGridLayout(c.scanGroup);
  c.pointsXRadio = Named(new QRadioButton(QStringLiteral("Points X:")), "PointsXRadio");
  c.stepXRadio = Named(new QRadioButton(QStringLiteral("Step X:")), "StepXRadio");
  c.pointsYRadio = Named(new QRadioButton(QStringLiteral("Points Y:")), "PointsYRadio");
  c.stepYRadio = Named(new QRadioButton(QStringLiteral("Step Y:")), "StepYRadio");
  // One exclusive pair per axis: points or step is chosen for X, and separately for Y.
  for (auto [first, second] : {std::pair{c.pointsXRadio, c.stepXRadio}, std::pair{c.pointsYRadio, c.stepYRadio}}) {
    auto* choice = new QButtonGroup(c.scanGroup);
    choice->addButton(first);
    choice->addButton(second);
  }
  c.pointsX = NumberEdit("PointsXEdit");
  c.stepX = NumberEdit("StepXEdit");
  c.pointsY = NumberEdit("PointsYEdit");
  c.stepY = NumberEdit("StepYEdit");
  c.scanTime = NumberEdit("ScanTimeEdit");
  // The Scan group's scan time is the model's result and cannot be typed; the time panel has its
  // own scan-time edit that can be.
  SetTypable(c.scanTime, false);
  c.stepXUnit = new QLabel;
  c.stepYUnit = new QLabel;
  c.scanMode = Combo("ScanModeCombo", modes);
  c.velocityRateLabel = new QLabel(QStringLiteral("Velocity rate:"));
  // The spin box itself keeps the velocity rate between 50 and 250.
  c.velocityRate = Spin("VelocityRateSpin", 50, 250);
  c.lengthNote = Named(new QLabel, "LengthNote");
  c.widthNote = Named(new QLabel(QStringLiteral("Width Y = (Points Y - 1) * Step Y")), "WidthNote");
  scanGrid->addWidget(c.pointsXRadio, 0, 0);
  scanGrid->addWidget(c.pointsX, 0, 1);
  scanGrid->addWidget(c.stepXRadio, 1, 0);
  scanGrid->addWidget(c.stepX, 1, 1);
  scanGrid->addWidget(c.stepXUnit, 1, 2);
  scanGrid->addWidget(c.pointsYRadio, 2, 0);
  scanGrid->addWidget(c.pointsY, 2, 1);
  scanGrid->addWidget(c.stepYRadio, 3, 0);
  scanGrid->addWidget(c.stepY, 3, 1);
  scanGrid->addWidget(c.stepYUnit, 3, 2);
  scanGrid->addWidget(new QLabel(QStringLiteral("Scan time:")), 4, 0);
  scanGrid->addWidget(c.scanTime, 4, 1);
  scanGrid->addWidget(new QLabel(QStringLiteral("s")), 4, 2);
  scanGrid->addWidget(new QLabel(QStringLiteral("Scan mode:")), 5, 0);
  scanGrid->addWidget(c.scanMode, 5, 1);
  scanGrid->addWidget(c.velocityRateLabel, 6, 0);
  scanGrid->addWidget(c.velocityRate, 6, 1);
  scanGrid->addWidget(c.lengthNote, 7, 0, 1, 3);
  scanGrid->addWidget(c.widthNote, 8, 0, 1, 3);

  auto* groups = new QHBoxLayout;
  groups->addWidget(c.timeGroup);
  groups->addWidget(c.regionGroup, 0, Qt::AlignTop);
  groups->addWidget(c.scanGroup, 0, Qt::AlignTop);
  c.tabs->addTab(TabPage(c.headers, groups), QStringLiteral("Settings"));
}

void TJobPropertiesForm::BuildAdvancedI() {
  Controls& c = *c_;
  auto* grid = new QGridLayout;
  // Power and fine power both range from 0 to 63.
  c.power = Spin("PowerSpin", 0, 63);
  c.finePower = Spin("FinePowerSpin", 0, 63);
  c.frequency = NumberEdit("FrequencyEdit");
  c.frequency->setStyleSheet(QStringLiteral("color: red"));
  c.nScans = Spin("NScansSpin", 1, 100);
  // Only the arrows change the number of scans.
  c.nScans->findChild<QLineEdit*>()->setReadOnly(true);
  c.powerGradient = Spin("PowerGradientSpin", 1, 63);
  c.changePower = Named(new QCheckBox(QStringLiteral("Change power")), "ChangePowerCheck");
  c.fromLabel = new QLabel(QStringLiteral("from:"));
  c.toLabel = new QLabel(QStringLiteral("to:"));
  c.powerFrom = NumberEdit("PowerFromEdit");
  c.powerTo = NumberEdit("PowerToEdit");
  // From and to are read-only; Refresh writes the model's PowerFrom and PowerTo into them as
  // numbers.
  SetTypable(c.powerFrom, false);
  SetTypable(c.powerTo, false);
  grid->addWidget(new QLabel(QStringLiteral("Power:")), 0, 0);
  grid->addWidget(c.power, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Fine power:")), 1, 0);
  grid->addWidget(c.finePower, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("%")), 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Frequency:")), 2, 0);
  grid->addWidget(c.frequency, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Hz")), 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("No. scans:")), 3, 0);
  grid->addWidget(c.nScans, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Power gradient:")), 4, 0);
  grid->addWidget(c.powerGradient, 4, 1);
  auto* range = new QHBoxLayout;
  range->addWidget(c.changePower);
  range->addWidget(c.fromLabel);
  range->addWidget(c.powerFrom);
  range->addWidget(c.toLabel);
  range->addWidget(c.powerTo);
  range->addStretch();
  grid->addLayout(range, 5, 0, 1, 4);

  c.bestLabel = new QLabel(QStringLiteral("Choose the best measurement by:"));
  c.bestSnr = Named(new QRadioButton(QStringLiteral("Snr")), "BestSnrRadio");
  c.bestAverage = Named(new QRadioButton(QStringLiteral("Average")), "BestAverageRadio");
  c.bestFile = Named(new QRadioButton(QStringLiteral("File")), "BestFileRadio");
  // The three best-measurement radios are made exclusive by a group owned by the form.
  auto* bestChoice = new QButtonGroup(this);
  for (QRadioButton* radio : {c.bestSnr, c.bestAverage, c.bestFile}) bestChoice->addButton(radio);
  c.measurementFile = Edit("MeasurementFileEdit");
  c.browseMeasurement = Named(new QPushButton(QStringLiteral("&Browse...")), "BrowseMeasurementButton");
  auto* best = new QHBoxLayout;
  best->addWidget(c.bestSnr);
  best->addWidget(c.bestAverage);
  best->addWidget(c.bestFile);
  best->addStretch();
  auto* file = new QHBoxLayout;
  file->addWidget(c.measurementFile, 1);
  file->addWidget(c.browseMeasurement);
  grid->addWidget(c.bestLabel, 6, 0, 1, 4);
  grid->addLayout(best, 7, 0, 1, 4);
  grid->addLayout(file, 8, 0, 1, 4);
  c.pulseNote = Named(new QLabel(QStringLiteral("In pulse mode, the motorised stage may cause the\n"
                                                "KestraProbe to miss measurements at high frequencies.")),
                      "PulseNote");
  grid->addWidget(c.pulseNote, 9, 0, 1, 4);
  // Column 3 takes the spare width, so the fields keep their size when the dialog grows.
  grid->setColumnStretch(3, 1);
  c.tabs->addTab(TabPage(c.headers, grid), QStringLiteral("Advanced I"));
}

void TJobPropertiesForm::BuildAdvancedII() {
  Controls& c = *c_;
  auto* grid = new QGridLayout;
  c.rawA = Named(new QCheckBox(QStringLiteral("Raw A")), "RawACheck");
  c.rawB = Named(new QCheckBox(QStringLiteral("Raw B")), "RawBCheck");
  // The combo indices are the DeliveryMode and ScanPath values that Collect stores.
  c.deliveryMode = Combo("DeliveryModeCombo", {QStringLiteral("Buffer"), QStringLiteral("Stream")});
  c.scanPath = Combo("ScanPathCombo", {QStringLiteral("Saw"), QStringLiteral("Snake")});
  c.scanPathLabel = new QLabel(QStringLiteral("Scan path:"));
  grid->addWidget(new QLabel(QStringLiteral("Save signal:")), 0, 0);
  grid->addWidget(c.rawA, 0, 1);
  grid->addWidget(c.rawB, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Save signal requires a single measurement mode.")), 1, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Working in a single measurement mode may take a lot of time.")), 2, 0,
                  1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Delivery mode:")), 3, 0);
  grid->addWidget(c.deliveryMode, 3, 1, 1, 2);
  grid->addWidget(c.scanPathLabel, 4, 0);
  grid->addWidget(c.scanPath, 4, 1, 1, 2);
  grid->setColumnStretch(3, 1);
  c.tabs->addTab(TabPage(c.headers, grid), QStringLiteral("Advanced II"));
}

void TJobPropertiesForm::BuildSecurity() {
  Controls& c = *c_;
  auto* grid = new QGridLayout;
  // Index 0 is no protection and 1 is password; the index is stored as Protection, and Refresh
  // shows the password row only when the layout asks for it.
  c.protection = Combo("ProtectionCombo", {QStringLiteral("None"), QStringLiteral("Password")});
  c.passwordLabel = new QLabel(QStringLiteral("Password:"));
  // A number edit is used here only for its width; the password echo mode hides the characters
  // typed.
  c.password = NumberEdit("PasswordEdit");
  c.password->setEchoMode(QLineEdit::Password);
  grid->addWidget(new QLabel(QStringLiteral("Protection:")), 0, 0);
  grid->addWidget(c.protection, 0, 1);
  grid->addWidget(c.passwordLabel, 1, 0);
  grid->addWidget(c.password, 1, 1);
  grid->setColumnStretch(2, 1);
  c.tabs->addTab(TabPage(c.headers, grid), QStringLiteral("Security"));
}

void TJobPropertiesForm::BuildMacro() {
  Controls& c = *c_;
  auto* grid = new QGridLayout;
  c.macroEnabled = Named(new QCheckBox(QStringLiteral("Enabled / Disabled")), "MacroEnabledCheck");
  c.macroFileLabel = new QLabel(QStringLiteral("Filename:"));
  c.macroFile = Edit("MacroFileEdit");
  c.browseMacro = Named(new QPushButton(QStringLiteral("...")), "BrowseMacroButton");
  grid->addWidget(new QLabel(QStringLiteral("Macro:")), 0, 0);
  grid->addWidget(c.macroEnabled, 0, 1, 1, 2);
  grid->addWidget(c.macroFileLabel, 1, 0);
  grid->addWidget(c.macroFile, 1, 1);
  grid->addWidget(c.browseMacro, 1, 2);
  grid->setColumnStretch(1, 1);
  c.tabs->addTab(TabPage(c.headers, grid), QStringLiteral("Macro"));
}

// On FocusOut of a registered edit, its leave rule runs through Forward. Nothing runs once c_ is
// empty or while the dialog is closing, and the event then goes on to QDialog's own filter.
bool TJobPropertiesForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && c_ && !closing_) {
    for (auto [edit, rule] : c_->leaveRules) {
      // rule is copied into the capture because C++17 does not allow a structured binding to be
      // captured by name.
      if (edit == watched) Forward([rule = rule](TJobProperties& m) { (m.*rule)(); });
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Every action runs in three steps: Collect copies all widgets into model_.Fields, the handler
// runs one model method, and Refresh writes the fields and layout back. refreshing_ stops the
// signals Refresh itself raises. For example, its setValue on the power spin emits valueChanged,
// which would otherwise start another Forward halfway through drawing and collect half-updated
// widgets.
template <class Handler>
void TJobPropertiesForm::Forward(Handler handler) {
  // A message box from one handler takes the focus and ends the editing of
  // another field; that field's rule waits for the operator's next edit.
  if (refreshing_ || forwarding_) return;
  forwarding_ = true;
  Collect();
  handler(model_);
  Refresh();
  forwarding_ = false;
}

void TJobPropertiesForm::Connect() {
  Controls& c = *c_;
  // A field's rule runs whenever the operator leaves it, edited or not
  // (the length or the frequency may have changed meanwhile), and on Enter.
  const auto onLeave = [this](QLineEdit* edit, void (TJobProperties::*rule)()) {
    c_->leaveRules.emplace_back(edit, rule);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::returnPressed, this, [this, rule] { Forward([rule](TJobProperties& m) { (m.*rule)(); }); });
  };
  onLeave(c.pointsX, &TJobProperties::LeavePointsX);
  onLeave(c.stepX, &TJobProperties::LeaveStepX);
  onLeave(c.pointsY, &TJobProperties::LeavePointsY);
  // Leaving Width Y runs the same rule as leaving Points Y.
  onLeave(c.widthY, &TJobProperties::LeavePointsY);
  onLeave(c.stepY, &TJobProperties::LeaveStepY);
  onLeave(c.timePoints, &TJobProperties::LeaveTimePoints);
  onLeave(c.timeScanTime, &TJobProperties::LeaveScanTime);
  // Both radios of a pair call the same choose method: true for the first choice and false for the
  // other.
  const auto onChoose = [this](QRadioButton* radio, void (TJobProperties::*choose)(bool), bool value) {
    connect(radio, &QRadioButton::clicked, this,
            [this, choose, value] { Forward([choose, value](TJobProperties& m) { (m.*choose)(value); }); });
  };
  onChoose(c.pointsXRadio, &TJobProperties::ChoosePointsX, true);
  onChoose(c.stepXRadio, &TJobProperties::ChoosePointsX, false);
  onChoose(c.pointsYRadio, &TJobProperties::ChoosePointsY, true);
  onChoose(c.stepYRadio, &TJobProperties::ChoosePointsY, false);
  onChoose(c.timePointsRadio, &TJobProperties::ChooseTimePoints, true);
  onChoose(c.scanTimeRadio, &TJobProperties::ChooseTimePoints, false);
  for (QComboBox* combo : {c.scanMode, c.timeScanMode}) {
    // activated fires only on the operator's pick, not when Refresh sets the index, so each pick
    // is forwarded once; the index becomes the scan-mode number.
    connect(combo, &QComboBox::activated, this, [this](int index) {
      Forward([index](TJobProperties& m) { m.ChangeScanMode(static_cast<std::uint8_t>(index)); });
    });
  }
  // valueChanged also fires on Refresh's setValue; those calls stop at once in Forward because
  // refreshing_ is set.
  connect(c.power, &QSpinBox::valueChanged, this,
          [this](int value) { Forward([value](TJobProperties& m) { m.ChangePower(value); }); });
  connect(c.nScans, &QSpinBox::valueChanged, this,
          [this](int value) { Forward([value](TJobProperties& m) { m.ChangeNScans(value); }); });
  connect(c.powerGradient, &QSpinBox::valueChanged, this,
          [this](int value) { Forward([value](TJobProperties& m) { m.ChangePowerGradient(value); }); });
  connect(c.macroEnabled, &QCheckBox::clicked, this,
          [this](bool on) { Forward([on](TJobProperties& m) { m.ChangeMacroEnabled(on); }); });
  // Choices whose only effect is what is shown.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(c.changePower), static_cast<QAbstractButton*>(c.bestSnr),
                                  static_cast<QAbstractButton*>(c.bestAverage), static_cast<QAbstractButton*>(c.bestFile)}) {
    // The empty handler still collects and refreshes, so the layout flags are worked out again
    // from the new state of the widgets.
    connect(button, &QAbstractButton::clicked, this, [this] { Forward([](TJobProperties&) {}); });
  }
  // Choosing a protection refreshes the layout for the new choice.
  connect(c.protection, &QComboBox::activated, this, [this] { Forward([](TJobProperties&) {}); });
  connect(c.browseMeasurement, &QPushButton::clicked, this, &TJobPropertiesForm::BrowseMeasurementFile);
  connect(c.browseMacro, &QPushButton::clicked, this, &TJobPropertiesForm::BrowseMacro);
}

// The browser starts in the model's import folder; cancelling leaves the fields as they were.
void TJobPropertiesForm::BrowseMeasurementFile() {
  const std::optional<QString> chosen =
      files_.OpenFileName(QStringLiteral("Measurement file"), QString::fromStdString(model_.ImportFolder().string()),
                          QStringLiteral("Text files (*.txt);;All files (*)"));
  // Forward collects before the handler runs, so the chosen path is set after the edit's old text
  // has been copied and is not overwritten; Refresh then shows it in the edit.
  if (chosen) Forward([&chosen](TJobProperties& m) { m.Fields.MeasurementFile = S(*chosen); });
}

void TJobPropertiesForm::BrowseMacro() {
  const std::optional<QString> chosen =
      files_.OpenFileName(QStringLiteral("Macro file"), QString::fromStdString(model_.MacroFolder().string()),
                          QStringLiteral("Macro files (*.mcr);;All files (*)"));
  if (chosen) Forward([&chosen](TJobProperties& m) { m.Fields.MacroFileName = S(*chosen); });
}

// Copies every widget the operator can change into model_.Fields; shown-only values such as time,
// date, lens, probe serial and the power range are left to the model.
void TJobPropertiesForm::Collect() {
  const Controls& c = *c_;
  JobPropertiesFields& f = model_.Fields;
  f.Name = S(c.name->text());
  f.CreatedBy = S(c.createdBy->text());
  f.LastModifiedBy = S(c.lastModifiedBy->text());
  f.Application = S(c.application->text());
  // The description is cut to 128 characters here, because the text box itself has no limit.
  f.Description = S(c.description->toPlainText().left(kDescriptionLength));
  f.TimePoints = S(c.timePoints->text());
  f.StartX = S(c.startX->text());
  f.LengthX = S(c.lengthX->text());
  f.StartY = S(c.startY->text());
  f.WidthY = S(c.widthY->text());
  f.PointsX = S(c.pointsX->text());
  f.StepX = S(c.stepX->text());
  f.PointsY = S(c.pointsY->text());
  f.StepY = S(c.stepY->text());
  // ScanTime is read from the scan-time field on show: the time panel's own edit when TimePanel is
  // set, otherwise the Scan group's.
  f.ScanTime = S((model_.Layout().TimePanel ? c.timeScanTime : c.scanTime)->text());
  f.VelocityRate = c.velocityRate->value();
  f.Power = c.power->value();
  f.FinePower = c.finePower->value();
  f.Frequency = S(c.frequency->text());
  f.NScans = c.nScans->value();
  f.PowerGradient = c.powerGradient->value();
  f.ChangePower = c.changePower->isChecked();
  // With no best-measurement radio checked, the field keeps its previous value.
  if (c.bestSnr->isChecked()) f.BestMeasurement = jobfile::kBestSnr;
  if (c.bestAverage->isChecked()) f.BestMeasurement = jobfile::kBestAverage;
  if (c.bestFile->isChecked()) f.BestMeasurement = jobfile::kBestFile;
  f.MeasurementFile = S(c.measurementFile->text());
  f.RawA = c.rawA->isChecked();
  f.RawB = c.rawB->isChecked();
  f.DeliveryMode = static_cast<std::uint8_t>(c.deliveryMode->currentIndex());
  f.ScanPath = static_cast<std::uint8_t>(c.scanPath->currentIndex());
  f.Protection = static_cast<std::uint8_t>(c.protection->currentIndex());
  f.Password = S(c.password->text());
  f.MacroEnabled = c.macroEnabled->isChecked();
  f.MacroFileName = S(c.macroFile->text());
}

void TJobPropertiesForm::Refresh() {
  // refreshing_ stays set for the whole method, so signals raised by the setters below do not
  // forward back into the model.
  refreshing_ = true;
  const Controls& c = *c_;
  const JobPropertiesFields& f = model_.Fields;
  const JobPropertiesLayout layout = model_.Layout();
  // Every tab's header shows HeaderName.
  for (QLabel* header : c.headers) header->setText(Q(f.HeaderName));

  SetText(c.name, f.Name);
  SetText(c.time, f.TimeText);
  SetText(c.date, f.DateText);
  SetText(c.createdBy, f.CreatedBy);
  SetText(c.lastModifiedBy, f.LastModifiedBy);
  SetText(c.application, f.Application);
  SetText(c.lens, f.Lens);
  SetText(c.probeSn, f.ProbeSN);
  if (c.description->toPlainText() != Q(f.Description)) c.description->setPlainText(Q(f.Description));

  // Only one side is on show at a time: either the time panel, or the region and scan groups.
  c.timeGroup->setVisible(layout.TimePanel);
  c.regionGroup->setVisible(!layout.TimePanel);
  c.scanGroup->setVisible(!layout.TimePanel);
  c.timePointsRadio->setChecked(f.TimePointsChosen);
  c.scanTimeRadio->setChecked(!f.TimePointsChosen);
  SetText(c.timePoints, f.TimePoints);
  SetText(c.timeScanTime, f.ScanTime);
  SetTypable(c.timePoints, layout.TimePointsEditable);
  SetTypable(c.timeScanTime, layout.ScanTimeEditable);
  // Both scan-mode combos show the same f.ScanMode.
  c.timeScanMode->setCurrentIndex(f.ScanMode);

  SetText(c.startX, f.StartX);
  SetText(c.lengthX, f.LengthX);
  SetText(c.startY, f.StartY);
  SetText(c.widthY, f.WidthY);
  for (QLabel* unit : c.lengthUnits) unit->setText(Q(layout.LengthUnit));
  // Every Y widget, from start and width to points, step, their units and the width note, follows
  // layout.YFields.
  for (QWidget* yWidget : std::initializer_list<QWidget*>{c.startYLabel, c.startY, c.startYUnit, c.widthYLabel, c.widthY,
                                                          c.widthYUnit, c.pointsYRadio, c.pointsY, c.stepYRadio, c.stepY,
                                                          c.stepYUnit, c.widthNote}) {
    yWidget->setVisible(layout.YFields);
  }
  c.pointsXRadio->setChecked(f.PointsXChosen);
  c.stepXRadio->setChecked(!f.PointsXChosen);
  // Only the points-X radio can be disabled; Refresh never changes the step-X radio's enabled
  // state.
  c.pointsXRadio->setEnabled(layout.PointsXRadioEnabled);
  c.pointsYRadio->setChecked(f.PointsYChosen);
  c.stepYRadio->setChecked(!f.PointsYChosen);
  SetText(c.pointsX, f.PointsX);
  SetText(c.stepX, f.StepX);
  SetText(c.pointsY, f.PointsY);
  SetText(c.stepY, f.StepY);
  SetText(c.scanTime, f.ScanTime);
  SetTypable(c.pointsX, layout.PointsXEditable);
  SetTypable(c.stepX, layout.StepXEditable);
  SetTypable(c.pointsY, layout.PointsYEditable);
  SetTypable(c.stepY, layout.StepYEditable);
  c.stepXUnit->setText(Q(layout.StepUnit));
  c.stepYUnit->setText(Q(layout.StepUnit));
  c.scanMode->setCurrentIndex(f.ScanMode);
  c.velocityRate->setValue(f.VelocityRate);
  c.velocityRateLabel->setVisible(layout.VelocityRate);
  c.velocityRate->setVisible(layout.VelocityRate);
  c.lengthNote->setText(Q(layout.LengthNote));

  c.power->setValue(f.Power);
  c.finePower->setValue(f.FinePower);
  SetText(c.frequency, f.Frequency);
  c.nScans->setValue(f.NScans);
  c.powerGradient->setValue(f.PowerGradient);
  c.changePower->setChecked(f.ChangePower);
  c.changePower->setEnabled(layout.MultiScanChoices);
  // The power range is shown as plain integers.
  SetText(c.powerFrom, std::to_string(f.PowerFrom));
  SetText(c.powerTo, std::to_string(f.PowerTo));
  for (QWidget* range : std::initializer_list<QWidget*>{c.fromLabel, c.powerFrom, c.toLabel, c.powerTo}) {
    range->setEnabled(layout.PowerRangeEnabled);
  }
  c.bestSnr->setChecked(f.BestMeasurement == jobfile::kBestSnr);
  c.bestAverage->setChecked(f.BestMeasurement == jobfile::kBestAverage);
  c.bestFile->setChecked(f.BestMeasurement == jobfile::kBestFile);
  SetText(c.measurementFile, f.MeasurementFile);
  // The best-measurement choices and the file controls are enabled only when the layout allows
  // multi-scan choices, like the change-power box.
  for (QWidget* best : std::initializer_list<QWidget*>{c.bestLabel, c.bestSnr, c.bestAverage, c.bestFile,
                                                       c.measurementFile, c.browseMeasurement}) {
    best->setEnabled(layout.MultiScanChoices);
  }
  // Apart from being enabled, the file edit and its Browse button can also be hidden.
  c.measurementFile->setVisible(layout.MeasurementFileShown);
  c.browseMeasurement->setVisible(layout.MeasurementFileShown);
  c.pulseNote->setVisible(layout.PulseNote);

  c.rawA->setChecked(f.RawA);
  c.rawB->setChecked(f.RawB);
  c.deliveryMode->setCurrentIndex(f.DeliveryMode);
  c.scanPath->setCurrentIndex(f.ScanPath);
  c.scanPath->setEnabled(layout.ScanPathEnabled);
  c.scanPathLabel->setVisible(layout.ScanPathShown);
  c.scanPath->setVisible(layout.ScanPathShown);

  c.protection->setCurrentIndex(f.Protection);
  SetText(c.password, f.Password);
  c.passwordLabel->setVisible(layout.PasswordShown);
  c.password->setVisible(layout.PasswordShown);

  c.macroEnabled->setChecked(f.MacroEnabled);
  SetText(c.macroFile, f.MacroFileName);
  for (QWidget* macro : std::initializer_list<QWidget*>{c.macroFileLabel, c.macroFile, c.browseMacro}) {
    macro->setVisible(layout.MacroFileShown);
  }
  // Cleared at the end, so operator actions forward again.
  refreshing_ = false;
}

}  // namespace scanner_ui
