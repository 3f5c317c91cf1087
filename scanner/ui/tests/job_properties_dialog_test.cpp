// The job dialog driven through its widgets on the offscreen platform, on
// the settings of the 3000 THK table of the virtual station: edits reach
// the rules and the job, a refused OK keeps the dialog open and the job as
// it was, and questions and file choices go through the scripted operator.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <chrono>

#include "scanner/job_properties.h"
#include "scanner_ui/job_properties_dialog.h"
#include "station_rig.h"

using scanner::BoxKind;
using scanner_ui::TJobPropertiesForm;
using scanner_ui::testing::ScriptedFiles;
using scanner_ui::testing::StationRig;

namespace {

// What the operator does to a field: types the text, then leaves it.
void Type(QLineEdit* edit, const QString& text) {
  // A missing field fails the test here, and QVERIFY returns from Type only.
  QVERIFY(edit != nullptr);
  edit->setFocus();
  // Selecting everything first makes the typed text replace the whole content instead of being
  // inserted at the cursor.
  edit->selectAll();
  QTest::keyClicks(edit, text);
  // The dialog runs a field's rule when the field is left, so the focus-out is sent by hand.
  // Typing alone would not run the rule.
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &leave);
}

}  // namespace

class JobPropertiesDialogTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<StationRig> rig_;
  ScriptedFiles files_;
  std::unique_ptr<TJobPropertiesForm> form_;

  // The job the form is loaded from and written back to on OK. It lives in the rig's factory, so
  // each test gets a new one.
  scanner::TJob& Job() { return rig_->Factory().Job; }
  template <class W>
  W* Find(const char* name) {
    // Looks a widget up by object name and type. The result is null when no such child exists;
    // Click checks for that, the other callers do not.
    return form_->findChild<W*>(QLatin1String(name));
  }
  QLineEdit* EditNamed(const char* name) { return Find<QLineEdit>(name); }
  void Click(const char* name) {
    auto* button = Find<QAbstractButton>(name);
    QVERIFY2(button != nullptr, name);
    button->click();
  }
  // A new job on the station, shown.
  void ShowNewJob() {
    // The old job is closed before a new one is made with the current time, so every test starts
    // from a fresh job.
    Job().Close();
    Job().NewJob(std::chrono::system_clock::now());
    // Boxes shown while the rig came up are dropped, so later checks of Shown() see only what the
    // dialog showed.
    rig_->Operator().ClearShown();
    // Load comes before show, and the checks of the first tab and the focus depend on what Load
    // chose.
    form_->Load(Job(), scanner::PropertiesStationOf(rig_->Factory()));
    form_->show();
    // Waiting for exposure makes the widgets visible, which the isVisible checks below need.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

 private slots:
  void init() {
    // A new rig per test, on the 3000 THK settings, so no test sees another's job or boxes.
    rig_ = std::make_unique<StationRig>("3000-thk.ini");
    QVERIFY2(rig_->Ready(), "the virtual station's 3000 THK settings did not come into service");
    // files_ lives as long as the test object, so its recorded folders and filters pile up across
    // tests. The checks read only the last entries.
    form_ = std::make_unique<TJobPropertiesForm>(rig_->Operator(), files_);
  }
  void cleanup() {
    // The form was built on the rig's operator, so it is destroyed first.
    form_.reset();
    rig_.reset();
  }

  void editsReachTheRulesAndOkTheJob() {
    ShowNewJob();
    QCOMPARE(Find<QTabWidget>("Tabs")->currentIndex(), 0);  // a new job has no name
    Type(EditNamed("NameEdit"), QStringLiteral("Gauge block"));
    Type(EditNamed("FrequencyEdit"), QStringLiteral("150"));
    // Pulse on a new job: Step X is typed, rounded to whole encoder pulses.
    QVERIFY(!Find<QRadioButton>("PointsXRadio")->isEnabled());
    QVERIFY(EditNamed("PointsXEdit")->isReadOnly());
    Type(EditNamed("StepXEdit"), QStringLiteral("2.3"));
    // The job keeps Step X a thousand times smaller than the edit shows. 2.5 here is 0.0025 below,
    // and 2000 points of it give Length X = 2000 × 0.0025 = 5.
    QCOMPARE(EditNamed("StepXEdit")->text(), QStringLiteral("2.5"));
    QCOMPARE(EditNamed("PointsXEdit")->text(), QStringLiteral("2000"));
    Type(EditNamed("WidthYEdit"), QStringLiteral("2"));
    Type(EditNamed("PointsYEdit"), QStringLiteral("5"));
    // Step Y follows from Width Y and Points Y: 2 / (5 − 1) = 0.5, shown as 500.
    QCOMPARE(EditNamed("StepYEdit")->text(), QStringLiteral("500"));
    Click("RawBCheck");
    Find<QTabWidget>("Tabs")->setCurrentIndex(4);
    QVERIFY(!EditNamed("PasswordEdit")->isVisible());
    Find<QComboBox>("ProtectionCombo")->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice the user makes.
    // The signal is invoked by hand to run the dialog's reaction, and the password field appears
    // only after it.
    QMetaObject::invokeMethod(Find<QComboBox>("ProtectionCombo"), "activated", Q_ARG(int, 1));
    QVERIFY(EditNamed("PasswordEdit")->isVisible());
    Type(EditNamed("PasswordEdit"), QStringLiteral("4711"));

    Click("OkButton");
    // On failure, the first box's text becomes the message, showing which rule refused the OK.
    QVERIFY2(rig_->Operator().Shown().empty(),
             rig_->Operator().Shown().empty() ? "" : rig_->Operator().Shown().front().text.c_str());
    QCOMPARE(form_->result(), int(QDialog::Accepted));
    QVERIFY(!form_->isVisible());
    const scanner::TJob& job = Job();
    QCOMPARE(job.Name, std::string("Gauge block"));
    QCOMPARE(job.PointsX, 2000);
    QCOMPARE(job.LengthX, 5.0F);
    QCOMPARE(job.StepX, 0.0025F);
    QCOMPARE(job.PointsY, 5);
    QCOMPARE(job.WidthY, 2.0F);
    QCOMPARE(job.Frequency, 150);
    // Ticking RawBCheck alone sets kRawB and no other raw flag.
    QCOMPARE(job.RawFlags, jobfile::kRawB);
    QCOMPARE(job.Protection, jobfile::kProtectionPassword);
    QCOMPARE(job.Password, 4711);
  }

  void aRefusedOkKeepsTheDialogAndTheJob() {
    ShowNewJob();
    Type(EditNamed("NameEdit"), QStringLiteral("Edge"));
    // 151 lies outside the Start X range of these settings, so OK must be refused with exactly one
    // box.
    Type(EditNamed("StartXEdit"), QStringLiteral("151"));
    Type(EditNamed("CreatedByEdit"), QStringLiteral("Ana"));
    // A snapshot of the job before OK, to prove the refused OK wrote nothing back.
    const jobfile::TJob before = Job();
    Click("OkButton");
    QVERIFY(form_->isVisible());
    QCOMPARE(rig_->Operator().Shown().size(), std::size_t{1});
    QVERIFY(rig_->Operator().Shown()[0].text.find("Start X is out of range") != std::string::npos);
    // Compares only the jobfile::TJob part of the job.
    QVERIFY(static_cast<const jobfile::TJob&>(Job()) == before);
    // Cancel after a refused OK also leaves the job as it was.
    Click("CancelButton");
    QCOMPARE(form_->result(), int(QDialog::Rejected));
    QVERIFY(static_cast<const jobfile::TJob&>(Job()) == before);
  }

  void theHeightsQuestionGoesThroughTheOperator() {
    Job().Close();
    Job().NewJob(std::chrono::system_clock::now());
    // A named job with heights opens on tab 1 with the focus on Start X. Changing Start X then
    // makes OK ask whether the heights may go.
    Job().Name = "Measured";
    Job().DataFlags = jobfile::kDataZ;
    Job().Z.assign(500, 0.25F);
    Job().Frequency = 100;
    form_->Load(Job(), scanner::PropertiesStationOf(rig_->Factory()));
    form_->show();
    QCOMPARE(Find<QTabWidget>("Tabs")->currentIndex(), 1);
    QCOMPARE(form_->focusWidget(), EditNamed("StartXEdit"));
    Type(EditNamed("StartXEdit"), QStringLiteral("12"));
    // No to that question refuses the OK. The dialog stays open, Start X keeps 10 and all 500
    // heights stay.
    rig_->Operator().QueueAnswer(scanner::Answer::No);
    Click("OkButton");
    QVERIFY(form_->isVisible());
    QCOMPARE(Job().StartX, 10.0F);
    QCOMPARE(Job().Z.size(), std::size_t{500});
    // Yes closes the dialog, applies Start X 12, clears the data flags and drops the heights. Both
    // questions are recorded, the second as a Question box.
    rig_->Operator().QueueAnswer(scanner::Answer::Yes);
    Click("OkButton");
    QVERIFY(!form_->isVisible());
    QCOMPARE(rig_->Operator().Shown().size(), std::size_t{2});
    QCOMPARE(rig_->Operator().Shown()[1].kind, BoxKind::Question);
    QCOMPARE(Job().StartX, 12.0F);
    QCOMPARE(Job().DataFlags, std::uint8_t{0});
    QVERIFY(Job().Z.empty());
  }

  void choicesShowAndHideTheirControls() {
    ShowNewJob();
    auto* mode = Find<QComboBox>("ScanModeCombo");
    // Mode index 0 lets Points X be chosen and disables the scan path. activated is invoked
    // because setCurrentIndex does not emit it.
    mode->setCurrentIndex(0);
    QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 0));
    QVERIFY(Find<QRadioButton>("PointsXRadio")->isEnabled());
    QVERIFY(!Find<QComboBox>("ScanPathCombo")->isEnabled());
    QCOMPARE(Find<QLabel>("LengthNote")->text(), QStringLiteral("Length X = (Points X - 1) * Step X"));
    Find<QTabWidget>("Tabs")->setCurrentIndex(2);
    QVERIFY(!Find<QCheckBox>("ChangePowerCheck")->isEnabled());
    // One more scan than the default enables ChangePowerCheck, which is disabled before.
    Find<QSpinBox>("NScansSpin")->stepUp();
    QVERIFY(Find<QCheckBox>("ChangePowerCheck")->isEnabled());
    QVERIFY(!EditNamed("MeasurementFileEdit")->isVisible());
    Click("BestFileRadio");
    QVERIFY(EditNamed("MeasurementFileEdit")->isVisible());
    // The scripted file choice answers Browse, and the dialog must have asked in the working
    // folder's Import folder.
    files_.answer = QStringLiteral("/data/weights.txt");
    Click("BrowseMeasurementButton");
    QCOMPARE(EditNamed("MeasurementFileEdit")->text(), QStringLiteral("/data/weights.txt"));
    QCOMPARE(files_.askedFolders.last(), QString::fromStdString((rig_->WorkingDir() / "Import").string()));
    QVERIFY(Find<QLabel>("PulseNote")->isVisible());

    // On the macro tab, the file field shows only once macros are enabled. Browse asks in Macros
    // with the macro filter.
    Find<QTabWidget>("Tabs")->setCurrentIndex(5);
    QVERIFY(!EditNamed("MacroFileEdit")->isVisible());
    Click("MacroEnabledCheck");
    QVERIFY(EditNamed("MacroFileEdit")->isVisible());
    files_.answer = QStringLiteral("/data/level.mcr");
    Click("BrowseMacroButton");
    QCOMPARE(EditNamed("MacroFileEdit")->text(), QStringLiteral("/data/level.mcr"));
    QCOMPARE(files_.askedFolders.last(), QString::fromStdString((rig_->WorkingDir() / "Macros").string()));
    QCOMPARE(files_.askedFilters.last(), QStringLiteral("Macro files (*.mcr);;All files (*)"));
  }

  // The length changes nothing until a field with a rule is left; leaving
  // Points X unedited then gives the new step. A dialog closed with bad
  // text in a field shows nothing afterwards.
  void leavingAFieldRunsItsRuleEditedOrNot() {
    ShowNewJob();
    Type(EditNamed("FrequencyEdit"), QStringLiteral("100"));
    auto* mode = Find<QComboBox>("ScanModeCombo");
    mode->setCurrentIndex(0);
    QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 0));
    Click("PointsXRadio");
    Type(EditNamed("PointsXEdit"), QStringLiteral("500"));
    // Leaving Length X runs no rule, so Step X still shows the step for the old length.
    Type(EditNamed("LengthXEdit"), QStringLiteral("10"));
    const QString before = EditNamed("StepXEdit")->text();
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    // Leaving Points X, though it was not edited, runs its rule: 10 / (500 − 1) = 0.02004, shown
    // as 20.0401.
    QApplication::sendEvent(EditNamed("PointsXEdit"), &leave);
    QCOMPARE(before, QStringLiteral("10.02"));
    QCOMPARE(EditNamed("StepXEdit")->text(), QStringLiteral("20.0401"));

    // The form is made active so that the focus set next and the Escape key reach it.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    EditNamed("PointsXEdit")->setFocus();
    EditNamed("PointsXEdit")->setText(QStringLiteral("many"));
    rig_->Operator().ClearShown();
    // Escape closes the dialog while Points X holds text that is no number, and no box may appear.
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    QVERIFY(!form_->isVisible());
    QVERIFY2(rig_->Operator().Shown().empty(), rig_->Operator().Shown().empty() ? "" : rig_->Operator().Shown()[0].text.c_str());
  }

  void helpOpensTheTopicOfTheTabOnShow() {
    ShowNewJob();
    QSignalSpy help(form_.get(), &TJobPropertiesForm::HelpRequested);
    // The help topic follows the tab on show: tab 3 gives Job_Properties_Advanced_II.
    Find<QTabWidget>("Tabs")->setCurrentIndex(3);
    Click("HelpButton");
    QCOMPARE(help.size(), 1);
    QCOMPARE(help[0][0].toString(), QStringLiteral("Job_Properties_Advanced_II"));
  }
};

// QTEST_MAIN makes the application and runs the slots, with init before and cleanup after each
// test.
QTEST_MAIN(JobPropertiesDialogTest)
#include "job_properties_dialog_test.moc"
