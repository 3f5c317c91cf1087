// The main window driven through its controls on the offscreen platform and
// the virtual station: the start-up, a job made, run, saved and opened
// again, Stop from the tool bar, what a run refuses, saves that fail, loads
// that fail, the hand-over to other programs and the script's commands.
// The tests run in order on one window, as an operator's session does.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "jobfile/job.h"
#include "scanner/instance_lock.h"
#include "scanner/remote_client.h"
#include "scanner_ui/help_window.h"
#include "scanner_ui/job_properties_dialog.h"
#include "scanner_ui/start_with_dialog.h"
#include "scanner_ui/status_list_view.h"
#include "scanner_ui/window_automation.h"
#include "window_rig.h"

using scanner::BoxKind;
using scanner::SaveChangesAnswer;
using scanner::TaskStatus;
using scanner::WindowCommand;
using scanner_ui::testing::WindowRig;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which differs
// from any content written before.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the operator does to a field of a dialog: types the text, then
// leaves it.
void Type(QWidget* dialog, const char* name, const QString& text) {
  // The field is looked up by object name inside the given dialog. A missing name fails the test
  // with that name as the message.
  auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name));
  QVERIFY2(edit != nullptr, name);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  // The focus-out is sent by hand because the dialog's field rules run when a field is left.
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &leave);
}

void ClickIn(QWidget* dialog, const char* name) {
  auto* button = dialog->findChild<QAbstractButton*>(QLatin1String(name));
  QVERIFY2(button != nullptr, name);
  button->click();
}

// Runs act on the modal dialog the next command opens; a dialog that act
// leaves open is cancelled, so that a refusal fails the test instead of
// hanging it.
template <class Act>
void WhenModal(Act act) {
  // A zero-time single shot fires on the next pass of an event loop, which is the modal dialog's
  // own exec. WhenModal must therefore be called just before the command that opens the dialog.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A failure here returns from the lambda only and marks the running test failed.
    QVERIFY2(dialog != nullptr, "no dialog was opened");
    act(dialog);
    if (dialog->isVisible()) {
      qWarning("the dialog stayed open; cancelled");
      // Rejecting ends the dialog's exec, so the command returns and the test goes on to its
      // checks.
      dialog->reject();
    }
  });
}

// The lines a scan row's progress says are done: "37.5%" of pointsY.
int LinesDone(const scanner::StatusRow& row, int pointsY) {
  // A status that is empty or not a percentage, as before the scan reports progress, counts as no
  // lines.
  if (row.status.empty() || row.status.back() != '%') return 0;
  // For example, 37.5% of 40 lines is 15, and 14.6% of 40 (5.84) rounds to 6.
  return static_cast<int>(std::lround(std::strtod(row.status.c_str(), nullptr) * pointsY / 100.0));
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowRig> rig_;
  std::unique_ptr<scanner_ui::TWindowAutomation> automation_;
  fs::path runtime_;
  fs::path jobPath_;

  scanner_ui::TMainForm& W() { return rig_->Window(); }
  scanner::TJob& Job() { return rig_->Job(); }
  QToolButton* ToolButton(const char* name) { return W().findChild<QToolButton*>(QLatin1String(name)); }
  // A command counts as allowed exactly when its action is enabled.
  bool On(WindowCommand command) { return W().Action(command)->isEnabled(); }
  // Rows and Boxes render the status list and the shown boxes as one line of text, for failure
  // messages.
  QString Rows() {
    QString text;
    for (const scanner::StatusRow& row : rig_->Factory().StatusList.Rows()) {
      text += QString::fromStdString(" [" + row.task + " | " + row.information + " | " + row.timeLeft + " | " +
                                     row.status + "]");
    }
    return text;
  }
  QString Boxes() {
    QString text;
    for (const scanner::ShownBox& box : rig_->Operator().Shown()) text += QStringLiteral(" [%1]").arg(QString::fromStdString(box.text));
    return text;
  }
  // Searches from the end, so the newest scan row is found when several runs have added rows.
  // rfind at position 0 tests for the "Scanning" prefix.
  const scanner::StatusRow* ScanRow() {
    const auto& rows = rig_->Factory().StatusList.Rows();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      if (row->task.rfind("Scanning", 0) == 0) return &*row;
    }
    return nullptr;
  }
  // A job of pointsY lines of 40 points over 4 mm, as the window made it.
  void DefineJob(int pointsY) {
    Job().LengthX = 4;
    Job().SetPointsX(40);
    // Lines lie 0.1 mm apart, so 40 lines give Width Y = 0.1 × 39 = 3.9.
    Job().WidthY = 0.1F * static_cast<float>(pointsY - 1);
    Job().SetPointsY(pointsY);
  }
  // A job that is open and not saved, with a file on disk holding "before".
  void UnsavedJobOverFile(const fs::path& path) {
    // The temporary stream is closed at the end of the statement, so the file holds "before" by
    // the next line.
    std::ofstream(path, std::ios::binary) << "before";
    Job().FileName = path.string();
    Job().Saved = false;
  }

 private slots:
  void initTestCase() {
    rig_ = std::make_unique<WindowRig>();
    QVERIFY2(rig_->Bound(), rig_->Error().c_str());
    // The port's lock and the script's socket live in a runtime folder of
    // this test's own.
    runtime_ = fs::temp_directory_path() / ("scanner-window-runtime-" + std::to_string(::getpid()));
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // The automation keeps a reference to the window and installs its port claim on it.
    automation_ = std::make_unique<scanner_ui::TWindowAutomation>(W());
    W().show();
    QVERIFY(QTest::qWaitForWindowExposed(&W()));
  }
  void cleanupTestCase() {
    // The automation goes first because it refers to the window the rig owns.
    automation_.reset();
    rig_.reset();
    fs::remove_all(runtime_);
  }

  // Another scanner holds the probe port: this one says so and goes no
  // further than the settings.
  void aSecondScannerOnTheSamePortIsRefused() {
    std::string refusal;
    // Both ports are held, so whichever one the station's probe uses already belongs to another
    // scanner.
    std::optional<scanner::TInstanceLock> other1 = scanner::TInstanceLock::Take(1, refusal);
    std::optional<scanner::TInstanceLock> other2 = scanner::TInstanceLock::Take(2, refusal);
    QVERIFY(other1 && other2);
    // StartUp fails before any status row is added and leaves New disabled.
    QVERIFY(!W().StartUp({}));
    QVERIFY(rig_->Factory().StatusList.Rows().empty());
    const auto& shown = rig_->Operator().Shown();
    QVERIFY(!shown.empty());
    // The message must start with the LPT wording and contain " port."; the port number itself is
    // not checked.
    QVERIFY2(shown.back().text.rfind("Scanner application is already running on the LPT", 0) == 0 &&
                 shown.back().text.find(" port.") != std::string::npos,
             shown.back().text.c_str());
    QVERIFY(!On(WindowCommand::New));
    // The boxes are cleared so the next test starts with none.
    rig_->Operator().ClearShown();
  }

  void startUpCompletesEveryRowAndFillsTheLensBox() {
    QVERIFY(!On(WindowCommand::New));
    // With the ports free again, the same window starts up. Every row ends Completed and the lens
    // box lists every lens.
    QVERIFY(W().StartUp({}));
    const auto& rows = rig_->Factory().StatusList.Rows();
    QVERIFY2(rows.size() >= 3, qPrintable(Rows()));
    for (const scanner::StatusRow& row : rows) {
      QVERIFY2(row.image == TaskStatus::Completed && row.status == "Completed", qPrintable(Rows()));
    }
    QCOMPARE(W().StatusView()->topLevelItemCount(), static_cast<int>(rows.size()));
    QCOMPARE(W().StatusView()->topLevelItem(0)->text(3), QStringLiteral("Completed"));
    QVERIFY(!rig_->Factory().Lenses.empty());
    QCOMPARE(W().LensBox()->count(), static_cast<int>(rig_->Factory().Lenses.size()));
    // ActiveLens counts from 1 and the box from 0.
    QCOMPARE(W().LensBox()->currentIndex(), rig_->Factory().ActiveLens - 1);
    QCOMPARE(W().LensBox()->itemText(0), QStringLiteral("Default"));
    QVERIFY(W().LensBox()->isEnabled());
    // No job on the command line: the operator is asked how to start.
    QCOMPARE(rig_->Dialogs().startWithShown, 1);
    QVERIFY(On(WindowCommand::New) && On(WindowCommand::Open));
    QVERIFY(!On(WindowCommand::Save) && !On(WindowCommand::Run) && !On(WindowCommand::Stop));
    // These two tool buttons are shown but disabled, and their tooltip names a later version.
    for (const char* later : {"ConfigurationToolButton", "PreferencesToolButton"}) {
      QToolButton* button = ToolButton(later);
      QVERIFY2(button != nullptr && !button->isEnabled(), later);
      QVERIFY2(button->toolTip().contains(QStringLiteral("later version")), later);
    }
    QCOMPARE(W().windowTitle(), QStringLiteral("Scanner"));
    QCOMPARE(W().width(), 785);
  }

  void aLensChosenInTheBoxBecomesTheProbesLens() {
    if (W().LensBox()->count() < 2) QSKIP("the station's probe has one lens");
    // Whichever lens is current, the other of the first two is chosen.
    const int other = W().LensBox()->currentIndex() == 0 ? 1 : 0;
    W().LensBox()->setCurrentIndex(other);
    // activated is emitted by hand because setCurrentIndex does not emit it.
    emit W().LensBox()->activated(other);
    QCOMPARE(static_cast<int>(rig_->Factory().ActiveLens), other + 1);
  }

  void aNewJobCancelledLeavesNothingToSave() {
    // Cancel in the dialog that New opens makes no job, so Close has nothing to save and nothing
    // to ask.
    WhenModal([](QWidget* dialog) { ClickIn(dialog, "CancelButton"); });
    ToolButton("NewToolButton")->click();
    QVERIFY(!On(WindowCommand::Save));
    QVERIFY(W().CloseCommand());
    QVERIFY2(rig_->Dialogs().questions.isEmpty(), "a cancelled new job asked to be saved");
  }

  void aJobMadeRunSavedAndOpenedAgainIsTheSameJob() {
    WhenModal([](QWidget* dialog) {
      Type(dialog, "NameEdit", QStringLiteral("window session"));
      Type(dialog, "PointsXEdit", QStringLiteral("40"));
      Type(dialog, "PointsYEdit", QStringLiteral("3"));
      Type(dialog, "WidthYEdit", QStringLiteral("0.2"));
      Type(dialog, "FrequencyEdit", QStringLiteral("240"));
      ClickIn(dialog, "OkButton");
    });
    ToolButton("NewToolButton")->click();
    // If OK made no job, the failure message lists the boxes that say why.
    QVERIFY2(On(WindowCommand::Run), qPrintable(QStringLiteral("the properties dialog's OK made no job:") + Boxes()));
    QCOMPARE(Job().Name, std::string("window session"));
    QCOMPARE(Job().PointsY, 3);

    ToolButton("RunToolButton")->click();
    // The run completes and leaves heights in the job. It does not save the job, since the save
    // preference is off here.
    QCOMPARE(Job().RunOutcome, TaskStatus::Completed);
    QVERIFY2(ScanRow() != nullptr && ScanRow()->image == TaskStatus::Completed, qPrintable(Rows()));
    QVERIFY(Job().DataFlags & jobfile::kDataZ);
    QVERIFY2(!Job().Saved, "a run without the save preference saved the job");
    QVERIFY(On(WindowCommand::Run) && !On(WindowCommand::Stop));

    jobPath_ = rig_->JobsFolder() / "session.job";
    // The scripted Save As answer has no extension. The window must add .job and store the
    // absolute path.
    rig_->Dialogs().saveAs = QString::fromStdString((rig_->JobsFolder() / "session").string());
    ToolButton("SaveToolButton")->click();
    QVERIFY2(Job().Saved, qPrintable(QString::fromStdString(rig_->Operator().Shown().empty()
                                                                ? std::string()
                                                                : rig_->Operator().Shown().back().text)));
    QCOMPARE(Job().FileName, fs::absolute(jobPath_).string());
    QCOMPARE(W().windowTitle(), QStringLiteral("Scanner - session.job"));
    // The suggested name is the job's name inside the Jobs folder.
    QVERIFY(rig_->Dialogs().suggestedNames.back().endsWith(QStringLiteral("Jobs/window session")));

    // A copy of the saved job, compared below with what Open reads back.
    jobfile::TJob saved = Job();
    QVERIFY(W().CloseCommand());
    QVERIFY(!On(WindowCommand::Save));
    QCOMPARE(W().windowTitle(), QStringLiteral("Scanner"));
    // The scripted file answer makes Open read session.job.
    rig_->Files().answer = QString::fromStdString(jobPath_.string());
    ToolButton("OpenToolButton")->click();
    QVERIFY(On(WindowCommand::Save));
    // The probe's serial text is made by the reader from the number.
    saved.ProbeSNText = Job().ProbeSNText;
    QVERIFY2(static_cast<const jobfile::TJob&>(Job()) == saved, "the job opened again differs from the one saved");
  }

  // Stop from the tool bar while the scan runs: the run ends "Stopped"
  // within one line, and meanwhile the window refuses to close, the lens
  // box is disabled and a script's commands are refused.
  void stopFromTheToolBarEndsTheScanWithinALine() {
    // AutoSaveJob stays on through the failed-run test, which turns it off again.
    rig_->Factory().Preferences.AutoSaveJob = true;
    DefineJob(40);
    // The file from the previous test, which a stopped run must leave byte for byte.
    const std::string before = Slurp(jobPath_);
    Job().Saved = false;
    // The lambda runs on each timer tick while the run lets events through. The Run click returns
    // only when the run ends.
    int linesAtStop = -1;
    int linesAfterStop = -1;
    bool closeRefused = false;
    bool lensLocked = false;
    std::int64_t remoteOpen = -1;
    std::int64_t remoteRun = -1;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
      const scanner::StatusRow* row = ScanRow();
      if (row == nullptr) return;
      const int lines = LinesDone(*row, Job().PointsY);
      // After Stop, the watcher only tracks how far the scan still went.
      if (linesAtStop >= 0) {
        linesAfterStop = std::max(linesAfterStop, lines);
        return;
      }
      if (lines < 3) return;
      lensLocked = !W().LensBox()->isEnabled() && !On(WindowCommand::Open) && !On(WindowCommand::Run);
      closeRefused = !W().close() && W().isVisible();
      remoteOpen = W().OpenJob(jobPath_.string());
      remoteRun = W().RunJob();
      QToolButton* stop = ToolButton("StopToolButton");
      QVERIFY(stop->isEnabled());
      linesAtStop = lines;
      linesAfterStop = lines;
      // linesAtStop is set before the click, so every later tick goes to the tracking branch.
      stop->click();
    });
    watch.start();
    ToolButton("RunToolButton")->click();
    watch.stop();

    QVERIFY2(linesAtStop >= 3, qPrintable(Rows()));
    QCOMPARE(Job().RunOutcome, TaskStatus::Stopped);
    QVERIFY2(ScanRow()->image == TaskStatus::Stopped, qPrintable(Rows()));
    // At most one more line may finish after Stop.
    QVERIFY2(linesAfterStop - linesAtStop <= 1,
             qPrintable(QStringLiteral("stopped at line %1, the scan went on to line %2").arg(linesAtStop).arg(linesAfterStop)));
    QVERIFY(lensLocked);
    QVERIFY(closeRefused);
    // The refused close did not shut the program down.
    QCOMPARE(rig_->shutDowns, 0);
    QCOMPARE(remoteOpen, std::int64_t{0});
    QCOMPARE(remoteRun, std::int64_t{0});
    const auto& shown = rig_->Operator().Shown();
    QVERIFY(std::any_of(shown.begin(), shown.end(), [](const scanner::ShownBox& box) {
      return box.kind == BoxKind::Warning && box.text.find("Stop it before closing") != std::string::npos;
    }));
    // A stopped run is not saved on its own: the operator was asked and
    // the default No keeps the file as it was.
    QVERIFY(std::any_of(shown.begin(), shown.end(), [](const scanner::ShownBox& box) {
      return box.kind == BoxKind::Question && box.text.find("was stopped") != std::string::npos;
    }));
    QCOMPARE(Slurp(jobPath_), before);
    QVERIFY(!Job().Saved);
    QVERIFY(On(WindowCommand::Run) && W().LensBox()->isEnabled());

    rig_->Operator().ClearShown();
    // After the stopped run, the viewer command launches nothing and asks for a scan.
    W().ViewerCommand();
    QVERIFY(rig_->launched.empty());
    QCOMPARE(rig_->Operator().Shown().back().text,
             std::string("Please perform a scan in order to complete this operation."));
  }

  // A script's Stop, through the socket, while the scan runs: served from
  // inside the run and ending it "Stopped" within one line.
  void stopFromTheSocketEndsTheScanWithinALine() {
    // The path is set only when the automation's listening succeeded; on failure Claim leaves it
    // empty.
    QVERIFY(!W().AutomationSocket.empty());
    QVERIFY(fs::exists(W().AutomationSocket));
    DefineJob(40);
    int linesAtStop = -1;
    int linesAfterStop = -1;
    std::thread script;
    scanner::RemoteExchange answer;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
      const scanner::StatusRow* row = ScanRow();
      if (row == nullptr) return;
      const int lines = LinesDone(*row, Job().PointsY);
      if (linesAtStop >= 0) {
        linesAfterStop = std::max(linesAfterStop, lines);
        return;
      }
      if (lines < 3) return;
      linesAtStop = lines;
      linesAfterStop = lines;
      // The path is copied before the thread starts, so the thread reads no member of the window.
      const fs::path socket = W().AutomationSocket;
      // The request blocks until the window answers, so it runs on its own thread while the run
      // goes on in the GUI thread.
      script = std::thread([socket, &answer] {
        answer = scanner::SendRemoteRequest(socket, {scanner::RemoteMessage::StopJob, 0, {}}, 20000);
      });
    });
    watch.start();
    ToolButton("RunToolButton")->click();
    watch.stop();
    if (script.joinable()) script.join();

    QVERIFY2(linesAtStop >= 3, qPrintable(Rows()));
    QVERIFY2(answer.reply.has_value(), answer.error.c_str());
    QVERIFY(!answer.reply->refused);
    // An accepted StopJob answers 1.
    QCOMPARE(answer.reply->result, std::int64_t{1});
    QCOMPARE(Job().RunOutcome, TaskStatus::Stopped);
    QVERIFY2(linesAfterStop - linesAtStop <= 1,
             qPrintable(QStringLiteral("stopped at line %1, the scan went on to line %2").arg(linesAtStop).arg(linesAfterStop)));
    rig_->Operator().ClearShown();
  }

  // A run that fails (the probe refuses the power and the operator does
  // not go on) is not saved on its own either.
  void aFailedRunLeavesTheFileAsItWas() {
    DefineJob(2);
    // The probe refuses a power of 4000, and the queued No declines to go on.
    Job().Power = 4000;
    rig_->Operator().QueueAnswer(scanner::Answer::No);
    const std::string before = Slurp(jobPath_);
    rig_->Operator().ClearShown();
    ToolButton("RunToolButton")->click();
    // The run ends Failed and, despite AutoSaveJob, leaves both the file and the unsaved state as
    // they were.
    QVERIFY2(Job().RunOutcome == TaskStatus::Failed, qPrintable(Rows()));
    QCOMPARE(Slurp(jobPath_), before);
    QVERIFY(!Job().Saved);
    const auto& shown = rig_->Operator().Shown();
    QVERIFY(std::any_of(shown.begin(), shown.end(), [](const scanner::ShownBox& box) {
      return box.kind == BoxKind::Question && box.text.find("failed") != std::string::npos;
    }));
    // AutoSaveJob goes off again for the tests that follow.
    rig_->Factory().Preferences.AutoSaveJob = false;
  }

  // A save that fails keeps the job open and unsaved and the old file as it
  // was, and neither Close nor closing the window then throws the job away.
  void aFailedSaveKeepsTheJobAndTheOldFile() {
    const fs::path path = rig_->JobsFolder() / "kept.job";
    UnsavedJobOverFile(path);
    Job().DataFlags |= jobfile::kDataSnr;  // no SNR values behind the flag: the writer refuses
    Job().Snr.clear();
    rig_->Operator().ClearShown();
    // The save fails with a single error box and changes neither the job's state nor the file.
    QVERIFY(!W().SaveCommand());
    QCOMPARE(rig_->Operator().Shown().size(), std::size_t{1});
    QCOMPARE(rig_->Operator().Shown()[0].kind, BoxKind::Error);
    QVERIFY(!Job().Saved);
    QVERIFY(On(WindowCommand::Save));
    QCOMPARE(Slurp(path), std::string("before"));

    struct Case {
      const char* how;
      SaveChangesAnswer answer;
    };
    // Yes tries the failing save again, so Close must still refuse; Cancel refuses outright.
    for (const Case& c : {Case{"Close, Yes", SaveChangesAnswer::Yes}, Case{"Close, Cancel", SaveChangesAnswer::Cancel}}) {
      rig_->Dialogs().answers = {c.answer};
      QVERIFY2(!W().CloseCommand(), c.how);
      QVERIFY2(On(WindowCommand::Save) && !Job().Saved, c.how);
    }
    // The same two answers when the window itself is closed: it stays open with the job.
    for (const Case& c : {Case{"window, Yes", SaveChangesAnswer::Yes}, Case{"window, Cancel", SaveChangesAnswer::Cancel}}) {
      rig_->Dialogs().answers = {c.answer};
      QVERIFY2(!W().close(), c.how);
      QVERIFY2(W().isVisible() && On(WindowCommand::Save), c.how);
    }
    QCOMPARE(rig_->shutDowns, 0);
    QCOMPARE(Slurp(path), std::string("before"));
    QCOMPARE(rig_->Dialogs().questions.back(), QStringLiteral("Save changes to this job?"));
    // The SNR flag is cleared again so that later saves succeed.
    Job().DataFlags &= static_cast<std::uint8_t>(~jobfile::kDataSnr);
  }

  // Opening a file that is no job asks about the unsaved job first and
  // then leaves it as it was.
  void aFailedOpenLeavesThePreviousJob() {
    const fs::path bogus = rig_->JobsFolder() / "notes.job";
    // A file with a job's extension that holds text the reader does not accept.
    std::ofstream(bogus) << "not a job";
    Job().Saved = false;
    const std::string name = Job().Name;
    const std::vector<float> heights = Job().Z;
    const qsizetype asked = rig_->Dialogs().questions.size();
    // No to the save question lets Open go on to read the bad file.
    rig_->Dialogs().answers = {SaveChangesAnswer::No};
    rig_->Files().answer = QString::fromStdString(bogus.string());
    rig_->Operator().ClearShown();
    ToolButton("OpenToolButton")->click();
    // Exactly one question and one error box; the name, heights and unsaved state are still the
    // previous job's.
    QCOMPARE(rig_->Dialogs().questions.size(), asked + 1);
    QCOMPARE(rig_->Operator().Shown().size(), std::size_t{1});
    QCOMPARE(rig_->Operator().Shown()[0].kind, BoxKind::Error);
    QCOMPARE(Job().Name, name);
    QVERIFY(Job().Z == heights);
    QVERIFY(!Job().Saved);
    QVERIFY(On(WindowCommand::Save));
  }

  void theViewerAndPointMasterGetTheScannedJob() {
    // The unsaved job is thrown away and session.job, which holds heights from the first run, is
    // opened.
    rig_->Dialogs().answers = {SaveChangesAnswer::No};
    rig_->Files().answer = QString::fromStdString(jobPath_.string());
    ToolButton("OpenToolButton")->click();
    QVERIFY(Job().DataFlags & jobfile::kDataZ);
    QVERIFY(On(WindowCommand::PointMaster));
    rig_->launched.clear();
    rig_->Operator().ClearShown();

    ToolButton("ViewerToolButton")->click();
    QCOMPARE(rig_->launched.size(), std::size_t{1});
    // The viewer gets the job's file as its only argument.
    QCOMPARE(rig_->launched[0].program, fs::path("/opt/station/bin/viewer"));
    QCOMPARE(rig_->launched[0].arguments, std::vector<std::string>{Job().FileName});

    ToolButton("PointMasterToolButton")->click();
    // Without a PointMaster path in the scanner settings, the button only tells the operator.
    QCOMPARE(rig_->Operator().Shown().back().text, std::string("PointMaster software is not installed on this machine."));
    // With a path set, PMaster in that folder is launched on a heights file written to
    // data/temp.sct.
    rig_->Factory().ScannerIni->WriteString("PointMaster", "Path", "/opt/pmaster");
    ToolButton("PointMasterToolButton")->click();
    QCOMPARE(rig_->launched.size(), std::size_t{2});
    const fs::path heights = rig_->Folder() / "data" / "temp.sct";
    QCOMPARE(rig_->launched[1].program, fs::path("/opt/pmaster/PMaster"));
    QCOMPARE(rig_->launched[1].arguments, std::vector<std::string>{heights.string()});
    // The file grows by two bytes for each point of the job.
    QCOMPARE(static_cast<long>(fs::file_size(heights)),
             static_cast<long>(88 + 2 * Job().Points));

    // A launch that fails is reported as "could not be started", and launching is turned back on
    // afterwards.
    rig_->launchWorks = false;
    rig_->Operator().ClearShown();
    ToolButton("ViewerToolButton")->click();
    QVERIFY(rig_->Operator().Shown().back().text.find("could not be started") != std::string::npos);
    rig_->launchWorks = true;
  }

  void aScriptsCommandsKeepTheWindowsRules() {
    // The rig's launches end with this exit code, which RunViewer hands back. Its text is passed
    // as one argument after the job's file.
    rig_->exitCode = 7;
    rig_->launched.clear();
    QCOMPARE(W().RunViewer("--render out.png"), std::int64_t{7});
    QCOMPARE(rig_->launched.back().arguments, (std::vector<std::string>{Job().FileName, "--render out.png"}));
    // With no run going, StopJob answers 0. CloseJob closes the job and answers 1, after which
    // SaveJob and RunViewer answer 0 and launch nothing.
    QCOMPARE(W().StopJob(), std::int64_t{0});
    QCOMPARE(W().CloseJob(), std::int64_t{1});
    QCOMPARE(W().SaveJob(), std::int64_t{0});
    rig_->launched.clear();
    QCOMPARE(W().RunViewer("x"), std::int64_t{0});
    QVERIFY(rig_->launched.empty());
    // OpenJob opens the file again, answers 1, and the title names the file.
    QCOMPARE(W().OpenJob(jobPath_.string()), std::int64_t{1});
    QCOMPARE(W().windowTitle(), QStringLiteral("Scanner - session.job"));
    // ShowWindow(false) hides the window and answers 0.
    QCOMPARE(W().ShowWindow(false), std::int64_t{0});
    QVERIFY(!W().isVisible());
    W().ShowWindow(true);
    QVERIFY(W().isVisible());
  }

  void theStartWithDialogRecordsTheChosenEntry() {
    struct Case {
      const char* how;
      int row;
      bool doubleClick;
      scanner_ui::StartChoice choice;
    };
    // Row 0 gives NewJob and row 1 OpenJob, and a double click accepts as OK does.
    for (const Case& c : {Case{"OK on the first", 0, false, scanner_ui::StartChoice::NewJob},
                          Case{"OK on the second", 1, false, scanner_ui::StartChoice::OpenJob},
                          Case{"double click on the second", 1, true, scanner_ui::StartChoice::OpenJob}}) {
      scanner_ui::TStartWithForm form(&W());
      auto* list = form.findChild<QListWidget*>(QStringLiteral("StartList"));
      // Each new form starts on the first row.
      QCOMPARE(list->currentRow(), 0);
      list->setCurrentRow(c.row);
      if (c.doubleClick) {
        emit list->itemDoubleClicked(list->item(c.row));
      } else {
        ClickIn(&form, "OkButton");
      }
      QVERIFY2(form.result() == QDialog::Accepted, c.how);
      QVERIFY2(form.Choice() == c.choice, c.how);
    }
    scanner_ui::TStartWithForm form(&W());
    QSignalSpy help(&form, &scanner_ui::TStartWithForm::HelpRequested);
    ClickIn(&form, "HelpButton");
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.front().front().toString(), QStringLiteral("Start_With"));
    // The help window can show the topic the dialog asks for.
    QVERIFY(W().Help().ShowTopic(QStringLiteral("Start_With")));
    W().Help().close();
  }

  void helpAndToggles() {
    // Help opens on the Contents topic.
    W().Action(WindowCommand::Help)->trigger();
    QCOMPARE(W().Help().CurrentTopic(), QStringLiteral("Contents"));
    QVERIFY2(W().Help().PageText().contains(QStringLiteral("Scanner Help")), qPrintable(W().Help().PageText()));
    W().Help().close();
    // The Toolbar action toggles the tool bar between hidden and shown.
    W().Action(WindowCommand::Toolbar)->trigger();
    QVERIFY(!W().findChild<QToolBar*>(QStringLiteral("ToolBar"))->isVisible());
    W().Action(WindowCommand::Toolbar)->trigger();
    QVERIFY(W().findChild<QToolBar*>(QStringLiteral("ToolBar"))->isVisible());
  }

  // Started with a job and "-r", the window runs it at once and never
  // asks how to start.
  void aJobOnTheCommandLineWithDashRRunsAtOnce() {
    const int shownBefore = rig_->Dialogs().startWithShown;
    // The job is closed and a new window is made for a second start-up.
    QVERIFY(W().CloseCommand());
    rig_->MakeWindow();
    W().show();
    // Given a job path and -r, the window opens the job by its absolute path and runs it, without
    // showing the start dialog.
    QVERIFY(W().StartUp({jobPath_.string(), "-r"}));
    QCOMPARE(rig_->Dialogs().startWithShown, shownBefore);
    QCOMPARE(Job().FileName, fs::absolute(jobPath_).string());
    QVERIFY2(ScanRow() != nullptr && ScanRow()->image == TaskStatus::Completed, qPrintable(Rows()));
    QCOMPARE(Job().RunOutcome, TaskStatus::Completed);
  }
};

// QTEST_MAIN makes the application; initTestCase runs once before all tests and cleanupTestCase
// once after.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
