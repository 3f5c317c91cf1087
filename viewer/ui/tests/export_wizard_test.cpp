// The Export Wizard on the offscreen platform: the steps each format takes,
// an export through Finish, a refusal that keeps the wizard open, and
// pictures of its three steps.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "scripted_dialogs.h"
#include "test_jobs.h"
#include "viewer/z_holder.h"
#include "viewer_ui/export_wizard_dialog.h"

namespace viewer_ui {

using viewer_output::ExportFormat;

// init runs before every slot, so each slot gets a new 6 x 4 job with heights 0.01 x (column +
// line) and a holder attached to it.
class ExportWizardTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    job_ = testing::MakeGridJob(6, 4, [](int column, int line) { return 0.01f * static_cast<float>(column + line); });
    // The name becomes the default file name, part.bmp in the folder given.
    job_.Name = "part";
    holder_ = std::make_unique<viewer::TZHolder>();
    holder_->AttachJob(job_, false);
  }

  void StepsOfEachFormat() {
    testing::ScriptedDialogs dialogs;
    TExportWizardDialog wizard(job_, *holder_, dialogs, "/export");
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Export Wizard - Step 1 of 3"));
    QCOMPARE(wizard.FileName(), QStringLiteral("/export/part.bmp"));
    wizard.Next();
    QCOMPARE(wizard.Step(), 3);  // a picture has nothing to choose
    wizard.Back();
    QCOMPARE(wizard.Step(), 1);
    // Changing the format changes the file name's extension along with it.
    wizard.ChooseFormat(ExportFormat::Vrml);
    QCOMPARE(wizard.FileName(), QStringLiteral("/export/part.wrl"));
    wizard.Next();
    QCOMPARE(wizard.Step(), 2);
    wizard.Next();
    QCOMPARE(wizard.Step(), 3);
    QVERIFY(wizard.Summary().contains(QStringLiteral("Red: 255 Green: 255 Blue: 255")));
    wizard.Back();
    QCOMPARE(wizard.Step(), 2);
  }

  void FinishExportsTheChosenColumns() {
    QTemporaryDir folder;
    testing::ScriptedDialogs dialogs;
    TExportWizardDialog wizard(job_, *holder_, dialogs, folder.path().toStdString());
    wizard.ChooseFormat(ExportFormat::Text);
    // %x and %y become the point counts, 6 and 4, which gives grid_6_4.txt.
    wizard.SetFileName(folder.filePath(QStringLiteral("grid_%x_%y.txt")));
    wizard.Next();
    // Unticks X, Y and SNR, so Z is the only data column left.
    for (const std::uint8_t column : {viewer_output::kColumnX, viewer_output::kColumnY, viewer_output::kColumnSnr})
      wizard.SetColumnTicked(column, false);
    wizard.Next();
    QVERIFY2(wizard.Summary().contains(QStringLiteral("Export what:\n      Job properties\n      Job settings\n"
                                                      "      Column header\n      Z\n")),
             qPrintable(wizard.Summary()));
    // On step 3 Next finishes: it exports and accepts the dialog.
    wizard.Next();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QFile file(folder.filePath(QStringLiteral("grid_6_4.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first heights in stored order, cells (0, 0), (1, 0) and (2, 0), each followed by a tab
    // and CRLF.
    QVERIFY(file.readAll().contains("Z:\t\r\n0\t\r\n0.01\t\r\n0.02\t\r\n"));
  }

  void ARefusalKeepsTheWizardOnItsLastStep() {
    testing::ScriptedDialogs dialogs;
    // This folder does not exist, so the export cannot succeed.
    TExportWizardDialog wizard(job_, *holder_, dialogs, "/nonexistent-folder");
    wizard.ChooseFormat(ExportFormat::Gsf);
    wizard.Next();
    wizard.Next();
    QCOMPARE(wizard.Step(), 3);
    QCOMPARE(dialogs.errors.size(), 1);
    // The one error message ends with the export failure line, after a blank line.
    QVERIFY(dialogs.errors.front().endsWith(QStringLiteral("\r\n\r\nError occurred while exporting job.")));
    QVERIFY(wizard.result() != int(QDialog::Accepted));
  }

  // At the size the dialog opens with, and shrunk as far as its layout lets
  // a user shrink it.
  void PicturesOfTheSteps_data() {
    QTest::addColumn<bool>("smallest");
    QTest::newRow("as opened") << false;
    QTest::newRow("smallest") << true;
  }

  void PicturesOfTheSteps() {
    QFETCH(bool, smallest);
    testing::ScriptedDialogs dialogs;
    TExportWizardDialog wizard(job_, *holder_, dialogs, "/home/operator/Export");
    wizard.ChooseFormat(ExportFormat::Text);
    wizard.show();
    // Shrinks the dialog to the smallest size its layout allows.
    if (smallest) wizard.resize(wizard.minimumSizeHint());
    const QDir screenshots(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(screenshots.mkpath(QStringLiteral(".")));
    for (int step = 1; step <= 3; ++step) {
      QCOMPARE(wizard.Step(), step);
      // Gives names such as export-wizard-step1.png or export-wizard-smallest-step3.png.
      const QString name = QStringLiteral("export-wizard%1-step%2.png").arg(smallest ? "-smallest" : "").arg(step);
      QVERIFY(wizard.grab().save(screenshots.filePath(name)));
      // No Next is pressed after step 3, so nothing is exported.
      if (step < 3) wizard.Next();
    }
  }

 private:
  jobfile::TJob job_;
  // Rebuilt by init for each slot.
  std::unique_ptr<viewer::TZHolder> holder_;
};

}  // namespace viewer_ui

// QTEST_MAIN runs every private slot, with init before each; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(viewer_ui::ExportWizardTest)
#include "export_wizard_test.moc"
