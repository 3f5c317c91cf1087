// The viewer's window under the offscreen platform: opening jobs, the
// analysis decision, colours and read-outs of the top view, filters with
// undo, refused files and help pages.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>
#include <functional>
#include <memory>

#include "jobfile/job_io.h"
#include "jobfile/messages.h"
#include "scripted_dialogs.h"
#include "test_jobs.h"
#include "test_viewer.h"
#include "viewer/z_holder.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/color_bar_control.h"
#include "viewer_ui/filter_dialog.h"
#include "viewer_ui/help_browser.h"
#include "viewer_ui/histogram_control.h"
#include "viewer_ui/main_window.h"
#include "viewer_ui/preview_control.h"
#include "viewer_ui/profile_chart.h"
#include "viewer_ui/readout_bar.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/ruler_control.h"
#include "viewer_ui/thumbnail_control.h"
#include "viewer_ui/tool_boxes.h"
#include "viewer_ui/tool_pages.h"
#include "viewer_ui/value_format.h"
#include "viewer_ui/viewer_factory.h"

using namespace viewer_ui;
using namespace viewer_ui::testing;

namespace {

// Sends a move with no button pressed, synchronously through sendEvent, so the read-outs are
// already updated when it returns.
void MoveMouse(QWidget* widget, QPoint position, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                    modifiers);
  QCoreApplication::sendEvent(widget, &event);
}

// Sets a full alpha byte, so a holder colour compares with what QImage::pixel returns.
QRgb Opaque(std::uint32_t pixel) { return static_cast<QRgb>(pixel | 0xFF000000u); }

}  // namespace

// Each slot builds its own Viewer on the temporary folder; only the job files written by
// initTestCase are shared.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir temp_;
  QString areaJob_;     // 10 x 10, a bad point at (2, 7), a peak at (6, 3)
  QString secondJob_;   // 12 x 8 plain ramp
  QString lineJob_;     // one line of kind 2
  QString oneLineAreaJob_;  // kind 3 with one line
  QString spikeJob_;    // 9 x 9 flat with one spike in the middle
  QString micronJob_;   // 5 x 4, heights shown in µm

  // Path of a file inside the temporary folder.
  QString Path(const char* name) const { return temp_.filePath(QString::fromLatin1(name)); }

 private slots:
  void initTestCase() {
    QVERIFY(temp_.isValid());
    // Apart from the bad point and the peak, heights are 0.1 + 0.01 x (column + line), so cell (0,
    // 0) holds 0.1.
    areaJob_ = WriteJob(MakeGridJob(10, 10, [](int c, int l) {
                          if (c == 2 && l == 7) return jobfile::kBadZ;
                          if (c == 6 && l == 3) return 0.9f;
                          return 0.1f + 0.01f * static_cast<float>(c + l);
                        }),
                        Path("area.job"));
    secondJob_ = WriteJob(MakeGridJob(12, 8, [](int c, int) { return 0.05f * static_cast<float>(c); }),
                          Path("second.job"));
    // 50 columns whose heights repeat every 7 columns, from 0 to 0.06.
    lineJob_ = WriteJob(MakeGridJob(50, 1, [](int c, int) { return 0.01f * static_cast<float>(c % 7); }),
                        Path("line.job"));
    jobfile::TJob oneLine = MakeGridJob(20, 1, [](int c, int) { return 0.02f * static_cast<float>(c); });
    // The table is of the two-axis kind although it has only one line, and it must still open in
    // Profile mode.
    oneLine.ScanTableKind = jobfile::kKindTwoAxes;
    oneLineAreaJob_ = WriteJob(oneLine, Path("one_line_area.job"));
    spikeJob_ = WriteJob(MakeGridJob(9, 9, [](int c, int l) { return c == 4 && l == 4 ? 5.0f : 0.2f; }),
                         Path("spike.job"));
    // For example, cell (3, 2) holds 0.012345 + 0.006 = 0.018345 mm.
    micronJob_ = WriteJob(MakeGridJob(5, 4, [](int c, int l) { return 0.012345f + 0.001f * static_cast<float>(c * l); },
                                      jobfile::kUnitsMicrometres),
                          Path("micron.job"));
  }

  void commandLineOpensAnAreaJob() {
    Viewer viewer(temp_.path());
    // The same as a start with the job's path as the only argument.
    viewer.window.HandleCommandLine({areaJob_});
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Area);
    // The title names the job's absolute path.
    QCOMPARE(viewer.window.windowTitle(), QStringLiteral("Viewer - ") + QFileInfo(areaJob_).absoluteFilePath());
    QVERIFY(viewer.dialogs.errors.isEmpty());
    QVERIFY(viewer.dialogs.informations.isEmpty());
    QVERIFY(viewer.window.Action("close")->isEnabled());
    // An area job shows the histogram form and hides the lines form.
    QVERIFY(viewer.window.ToolPages()->IsFormVisible(TToolPages::kHistogram));
    QVERIFY(!viewer.window.ToolPages()->IsFormVisible(TToolPages::kLines));
  }

  // The start-up path reads and builds on a worker thread; what the window
  // shows must be what an open from the menu shows.
  void preloadedJobOpensAsTheMenuDoes_data() {
    QTest::addColumn<QString>("job");
    QTest::newRow("area") << areaJob_;
    QTest::newRow("line table") << lineJob_;
    QTest::newRow("heights in µm") << micronJob_;
    // For a missing file both paths must fail alike, with the same errors, mode and title.
    QTest::newRow("missing file") << Path("missing.job");
  }

  void preloadedJobOpensAsTheMenuDoes() {
    QFETCH(QString, job);
    Viewer plain(temp_.path());
    // Kept so the images are compared below only when opening worked.
    const bool opened = plain.window.OpenJob(job);
    Viewer preloaded(temp_.path());
    // PreloadJob reads and builds the job before the window takes it.
    preloaded.window.HandleCommandLine({job}, TMainWindow::PreloadJob(job));
    QCOMPARE(preloaded.window.Mode(), plain.window.Mode());
    QCOMPARE(preloaded.window.windowTitle(), plain.window.windowTitle());
    QCOMPARE(preloaded.dialogs.errors, plain.dialogs.errors);
    const viewer::TZHolder& expected = plain.factory.Holder();
    const viewer::TZHolder& holder = preloaded.factory.Holder();
    QCOMPARE(holder.Points, expected.Points);
    QCOMPARE(holder.MinZ, expected.MinZ);
    QCOMPARE(holder.StartX, expected.StartX);
    QVERIFY(holder.Colors == expected.Colors);
    QVERIFY(holder.Bitmap().Pixels == expected.Bitmap().Pixels);
    // The holder's heights are the job's own storage, not a copy: both data pointers are the same.
    QCOMPARE(holder.Z().data(), preloaded.factory.Job().Z.data());
    if (opened) QCOMPARE(preloaded.window.Area()->TopView()->Image(), plain.window.Area()->TopView()->Image());
  }

  void macroArgumentIsReportedAndTheJobStaysOpen() {
    Viewer viewer(temp_.path());
    // The second argument is a macro file that does not exist.
    viewer.window.HandleCommandLine({areaJob_, Path("missing.mcr")});
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Area);
    // One information message names the macro's path, and the job stays open in Area mode.
    QCOMPARE(viewer.dialogs.informations.size(), 1);
    QVERIFY2(viewer.dialogs.informations.front().contains(Path("missing.mcr")),
             qPrintable(viewer.dialogs.informations.front()));
  }

  void menuOpensTheChosenJobAndStartsInTheJobsFolder() {
    Viewer viewer(temp_.path());
    // Scripted answer for the first file dialog.
    viewer.dialogs.fileAnswers = {secondJob_};
    viewer.window.Action("open")->trigger();
    // The dialog starts in the Jobs folder under the viewer's folder.
    QCOMPARE(viewer.dialogs.askedFolders.front(), QDir(temp_.path()).filePath("Jobs"));
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Area);
    QCOMPARE(viewer.factory.Job().PointsX, 12);
    // A cancelled dialog changes nothing.
    viewer.window.Action("open")->trigger();
    QCOMPARE(viewer.factory.Job().PointsX, 12);
  }

  void analysisModeFollowsTheJob_data() {
    QTest::addColumn<QString>("job");
    // Modes are stored as int, so the enum need not be a registered metatype for QFETCH.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("thumbnailShown");
    QTest::newRow("area") << areaJob_ << static_cast<int>(AnalysisMode::Area) << true;
    QTest::newRow("line table") << lineJob_ << static_cast<int>(AnalysisMode::Profile) << false;
    QTest::newRow("one line of an area table") << oneLineAreaJob_ << static_cast<int>(AnalysisMode::Profile) << false;
  }

  void analysisModeFollowsTheJob() {
    QFETCH(QString, job);
    QFETCH(int, mode);
    QFETCH(bool, thumbnailShown);
    Viewer viewer(temp_.path());
    // The window is shown so that isVisible reflects the layout; in a hidden window every child
    // reports false.
    viewer.window.show();
    QVERIFY(viewer.window.OpenJob(job));
    QCOMPARE(static_cast<int>(viewer.window.Mode()), mode);
    QCOMPARE(viewer.window.Thumbnail()->isVisible(), thumbnailShown);
    QCOMPARE(viewer.window.Area()->isVisible(), thumbnailShown);
    QCOMPARE(viewer.window.ProfileChart()->isVisible(), !thumbnailShown);
    // A line job has no map to preview.
    QVERIFY(!viewer.window.Preview()->isVisible());
    // In Profile mode the chart holds one point per column.
    if (!thumbnailShown) QCOMPARE(viewer.window.ProfileChart()->PointCount(), viewer.factory.Job().PointsX);
  }

  void knownHeightsHaveTheirColoursAtKnownPixels() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    // 10 x 10 points fill the 400-pixel view: 40 pixels per cell, line 9 on top.
    const QImage& image = viewer.window.Area()->TopView()->Image();
    const auto pixelOf = [](int column, int line) { return QPoint(column * 40 + 20, (9 - line) * 40 + 20); };
    const viewer::TZHolder& holder = viewer.factory.Holder();
    // The bad point has the fixed bad colour, not a height colour.
    QCOMPARE(image.pixel(pixelOf(2, 7)), Opaque(viewer::kBadPointColor));
    const QRgb peak = image.pixel(pixelOf(6, 3));
    // Colours are indexed line x 10 + column, which gives 36 for the peak.
    QCOMPARE(peak, Opaque(holder.Colors[3 * 10 + 6]));
    QCOMPARE(image.pixel(pixelOf(0, 0)), Opaque(holder.Colors[0]));
    QVERIFY(peak != image.pixel(pixelOf(0, 0)));
    // The cell's edges keep its colour: no smoothing between cells.
    QCOMPARE(image.pixel(6 * 40, (9 - 3) * 40), peak);
    QCOMPARE(image.pixel(6 * 40 + 39, (9 - 3) * 40 + 39), peak);
  }

  void crossHairReadOutsUseTheSharedFormat() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(micronJob_));
    // At 100 % a cell is 100 pixels wide.
    viewer.window.Thumbnail()->SetZoom(kHundredPercentIndex);
    // The window starts at the map's first column.
    viewer.window.Thumbnail()->MoveSquareTo({0, 0});
    TRenderControl* topView = viewer.window.Area()->TopView();
    const MapWindow& window = topView->Window();
    QCOMPARE(window.VisibleColumns, 4);  // 4 x 4 of the 5 x 4 map at 100 %
    // Cell (column 3, line 2): 100 pixels per cell, line 3 on top.
    MoveMouse(topView, QPoint(3 * 100 + 50, (3 - 2) * 100 + 50));
    QVERIFY(topView->HasCross());
    TReadoutBar* readouts = viewer.window.Readouts();
    const DisplayUnits units = UnitsFor(jobfile::kUnitsMicrometres);
    const auto& holder = viewer.factory.Holder();
    // The X read-out uses the shared FormatValue with six characters in µm: column 3 at 0.1 mm
    // steps is 0.3 mm, shown as 300.
    QCOMPARE(readouts->Value(TReadoutBar::X), QString::fromStdString(FormatValue(6, static_cast<double>(holder.X()[3]), units)));
    QCOMPARE(readouts->Value(TReadoutBar::X), QStringLiteral("300"));
    QCOMPARE(readouts->Value(TReadoutBar::Y), QStringLiteral("200"));
    QCOMPARE(readouts->Value(TReadoutBar::Z), QStringLiteral("18.345"));  // (0.012345 + 0.006) mm
    // SNR 5 and total 1003 are column + line and 1000 + column for cell (3, 2).
    QCOMPARE(readouts->Value(TReadoutBar::Snr), QStringLiteral("5"));
    QCOMPARE(readouts->Value(TReadoutBar::Total), QStringLiteral("1003"));
    // Heights are shown in µm and SNR in percent.
    QCOMPARE(readouts->Unit(TReadoutBar::Z), QStringLiteral("µm"));
    QCOMPARE(readouts->Unit(TReadoutBar::Snr), QStringLiteral("%"));
    // The last pixel column reads the window's last column, never beyond.
    MoveMouse(topView, QPoint(460, 50));
    QCOMPARE(readouts->Value(TReadoutBar::X), QStringLiteral("300"));
  }

  // Large values in micrometres fill the whole six-character field: never a
  // cut exponent ("1.5e+0" for 150000).
  void largeValuesReadInFull() {
    // Column 2 holds 150 mm, that is 150000 µm, which fills all six characters of the field.
    jobfile::TJob job = MakeGridJob(3, 3, [](int c, int) { return c == 2 ? 150.0f : 0.5f; },
                                    jobfile::kUnitsMicrometres);
    job.LengthX = 300;  // time mode: steps of 150 mm
    // Recomputes the X step after the length change.
    job.UpdateStepX();
    const QString path = WriteJob(job, Path("large-micrometres.job"));
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(path));
    TRenderControl* topView = viewer.window.Area()->TopView();
    const MapWindow& window = topView->Window();
    const PixelPoint at = CentreOfCell(window, 3, {1, 1});
    MoveMouse(topView, QPoint(at.X, at.Y));
    // Column 1 at 150 mm steps lies at 150 mm, shown as 150000 µm.
    QCOMPARE(viewer.window.Readouts()->Value(TReadoutBar::X), QStringLiteral("150000"));
    QCOMPARE(viewer.window.Area()->RulerX()->LabelText(), QStringLiteral("150000 µm"));
    const PixelPoint last = CentreOfCell(window, 3, {2, 1});
    MoveMouse(topView, QPoint(last.X, last.Y));
    // Column 2 lies at 300 mm and holds the 150 mm height.
    QCOMPARE(viewer.window.Readouts()->Value(TReadoutBar::X), QStringLiteral("300000"));
    QCOMPARE(viewer.window.Readouts()->Value(TReadoutBar::Z), QStringLiteral("150000"));
    for (const QString& label : viewer.window.Area()->RulerX()->ShownLabels()) {
      // An exponent, where there is one, is whole.
      QVERIFY2(!label.contains(QLatin1Char('e')) || QRegularExpression(QStringLiteral("e[+-]\\d\\d$")).match(label).hasMatch(),
               qPrintable(label));
      bool number = false;
      const double value = label.toDouble(&number);
      // Every label must parse as a number within the map's X range, 0 to 300000.
      QVERIFY2(number && value >= 0 && value <= 300000, qPrintable(label));
    }
  }

  void filtersThenOneUndoRestoreTheView() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(spikeJob_));
    // Heights before any filter, to compare with after Undo.
    const std::vector<float> before = viewer.factory.Holder().Z();
    // A detached copy, so later redraws cannot change the reference.
    const QImage viewBefore = viewer.window.Area()->TopView()->Image().copy();
    // A newly opened job has nothing to undo.
    QVERIFY(!viewer.window.Action("undo")->isEnabled());

    TFilterDialog* dialog = viewer.window.Filter3D();
    dialog->show();
    dialog->SetPage(TFilterDialog::kMedian);
    dialog->Apply();
    // Apply runs to completion before it returns, so the progress already shows 100.
    QCOMPARE(dialog->ProgressValue(), 100);
    // The median brings the spike at (4, 4) down to the 0.2 of its flat neighbours.
    QCOMPARE(viewer.factory.Holder().Z()[4 * 9 + 4], 0.2f);  // the spike is gone
    QVERIFY(viewer.window.Area()->TopView()->Image() != viewBefore);
    QVERIFY(viewer.window.Action("undo")->isEnabled());
    dialog->SetPage(TFilterDialog::kAverage);
    dialog->SetPasses(TFilterDialog::kAverage, 2);
    dialog->Apply();
    dialog->SetPage(TFilterDialog::kSnr);
    // Cells whose SNR lies outside 3..100 become bad.
    dialog->SetSnrRange(3, 100);
    dialog->Apply();
    QVERIFY(viewer.factory.Holder().BadPoints > 0);

    // One Undo takes back all three filters applied during this showing of the dialog.
    viewer.window.Action("undo")->trigger();
    QVERIFY(viewer.factory.Holder().Z() == before);
    QCOMPARE(viewer.factory.Holder().BadPoints, 0);
    QCOMPARE(viewer.window.Area()->TopView()->Image(), viewBefore);
    QVERIFY(!viewer.window.Action("undo")->isEnabled());
  }

  void profileFilterRedrawsTheChartAndUndoes() {
    const QString job = WriteJob(MakeGridJob(30, 1, [](int c, int) { return c == 15 ? 3.0f : 0.5f; }),
                                 Path("profile_spike.job"));
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(job));
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Profile);
    QCustomPlot* plot = viewer.window.ProfileChart()->Plot();
    // Before filtering, the 3.0 spike pushes the axis above 3.
    QCOMPARE(plot->yAxis->range().upper > 3.0, true);
    TFilterDialog* dialog = viewer.window.Filter2D();
    dialog->show();
    dialog->SetPage(TFilterDialog::kMedian);
    dialog->Apply();
    // The chart follows the filtered heights: the spike no longer sets the range.
    // A flat line keeps a range of its own instead of the spike's.
    QVERIFY2(plot->yAxis->range().upper < 1.0, qPrintable(QString::number(plot->yAxis->range().upper)));
    QVERIFY(plot->yAxis->range().contains(0.5));
    // Undo brings the spike back, and the chart's range with it.
    viewer.window.Undo();
    QCOMPARE(viewer.factory.Holder().Z()[15], 3.0f);
    QVERIFY(plot->yAxis->range().upper > 3.0);
  }

  void reopenedDialogTakesAFreshUndoCopy() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(spikeJob_));
    TFilterDialog* dialog = viewer.window.Filter3D();
    dialog->show();
    dialog->SetPage(TFilterDialog::kMedian);
    dialog->Apply();
    // Hiding ends the first showing; showing the dialog again takes the heights after the median
    // as the new undo copy.
    dialog->hide();
    const std::vector<float> afterFirstShowing = viewer.factory.Holder().Z();
    dialog->show();
    dialog->SetPage(TFilterDialog::kTotal);
    dialog->SetTotalRange(1004, 20000);  // columns 0..3 become bad
    dialog->Apply();
    // Undo goes back to the median's result, not to the job as it was opened.
    viewer.window.Undo();
    QVERIFY(viewer.factory.Holder().Z() == afterFirstShowing);
  }

  void damagedJobKeepsThePreviousJobOpen_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Text that is not a job at all.
    QTest::newRow("not a job") << QByteArray("Hello, this is text.\n");
    QFile good(areaJob_);
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray whole = good.readAll();
    // The good area job with its last 150 bytes cut off.
    QTest::newRow("cut in the heights") << whole.left(whole.size() - 150);
  }

  void damagedJobKeepsThePreviousJobOpen() {
    QFETCH(QByteArray, bytes);
    const QString damaged = Path("damaged.job");
    QFile file(damaged);
    // Truncate, so a longer file left by an earlier row leaves no tail behind.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(secondJob_));
    const QString title = viewer.window.windowTitle();
    // OpenJob fails and reports exactly one error.
    QVERIFY(!viewer.window.OpenJob(damaged));
    QCOMPARE(viewer.dialogs.errors.size(), 1);
    QCOMPARE(viewer.dialogs.errors.front(), QString::fromUtf8(jobfile::kNotJobFileMessage.data(),
                                                              static_cast<qsizetype>(jobfile::kNotJobFileMessage.size())));
    // The previous 12 x 8 job stays open, with its title, holder and image.
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Area);
    QCOMPARE(viewer.window.windowTitle(), title);
    QCOMPARE(viewer.factory.Job().PointsX, 12);
    QCOMPARE(viewer.factory.Holder().Points, 12 * 8);
    QVERIFY(!viewer.window.Area()->TopView()->Image().isNull());
  }

  void closeReturnsToNoAnalysis() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    // Close returns to no analysis, with Save and Undo disabled.
    viewer.window.Action("close")->trigger();
    QCOMPARE(viewer.window.Mode(), AnalysisMode::None);
    QCOMPARE(viewer.window.windowTitle(), QStringLiteral("Viewer"));
    QVERIFY(!viewer.window.Action("save")->isEnabled());
    QVERIFY(!viewer.window.Action("undo")->isEnabled());
  }

  // The view shows heights times the Z factor; Save and Save As write the
  // file's own heights, so no cycle multiplies them again.
  void savesKeepTheFilesHeights() {
    jobfile::TJob job = MakeGridJob(6, 5, [](int c, int l) {
      return c == 1 && l == 2 ? jobfile::kBadZ : 0.1f * static_cast<float>(c) - 0.037f * static_cast<float>(l);
    });
    // Heights on screen are twice those stored in the file.
    job.ZFactor = 2;
    const QString original = WriteJob(job, Path("zfactor-original.job"));
    const QString saved = Path("zfactor-saved.job");
    const QString savedAs = Path("zfactor-saved-as.job");
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is removed
    // first.
    QFile::remove(saved);
    QVERIFY(QFile::copy(original, saved));
    // Reads the 6 x 5 heights as 4-byte values right after the header and extension, or gives an
    // empty array if the file cannot be read, which fails the comparisons.
    const auto zBlock = [](const QString& path) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return QByteArray();
      return file.readAll().mid(static_cast<int>(jobfile::kHeaderBytes + jobfile::kExtensionBytes), 6 * 5 * 4);
    };

    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(saved));
    const float shownMax = viewer.factory.Holder().MaxZ;
    // Save writes back to the same file.
    viewer.window.Action("save")->trigger();
    // Reopening shows the same maximum, so the saved heights were not multiplied again.
    QVERIFY(viewer.window.OpenJob(saved));
    QCOMPARE(viewer.factory.Holder().MaxZ, shownMax);
    // Answer for the Save As file dialog.
    viewer.dialogs.fileAnswers.push_back(savedAs);
    viewer.window.Action("saveAs")->trigger();
    QVERIFY(viewer.window.OpenJob(savedAs));
    QCOMPARE(viewer.factory.Holder().MaxZ, shownMax);
    QVERIFY(viewer.dialogs.errors.isEmpty());

    QCOMPARE(zBlock(original).size(), 6 * 5 * 4);
    QCOMPARE(zBlock(saved), zBlock(original));
    QCOMPARE(zBlock(savedAs), zBlock(original));
    QCOMPARE(viewer.factory.Job().ZFactor, 2.0f);
  }

  // ToolBox 2D belongs to the profile analysis: its tool keys act only while
  // it is shown.
  void toolBox2DChoosesToolsOnlyWhileShown() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    // The window must be active so the Ctrl shortcuts reach it.
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    TToolBox2D* toolBox = viewer.window.ToolBox2D();
    QList<int> chosen;
    // With this as the context object every chosen tool is recorded until the test object goes
    // away.
    connect(toolBox, &TToolBox2D::ToolChosen, this, [&chosen](int tool) { chosen << tool; });

    QVERIFY(viewer.window.OpenJob(areaJob_));
    QVERIFY(!toolBox->isVisible());
    // Ctrl+3 while the tool box is hidden chooses nothing, and the tool stays Point.
    QTest::keyClick(&viewer.window, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(toolBox->CurrentTool(), static_cast<int>(TToolBox2D::kPoint));

    QVERIFY(viewer.window.OpenJob(lineJob_));
    QVERIFY(toolBox->isVisible());
    QTest::keyClick(&viewer.window, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(toolBox->CurrentTool(), static_cast<int>(TToolBox2D::kLineObject));
    // Only the second press, made while the tool box was shown, emitted ToolChosen.
    QCOMPARE(chosen, (QList<int>{TToolBox2D::kLineObject}));
    // The tooltip ends with the tool's key in brackets.
    QCOMPARE(toolBox->ToolAction(TToolBox2D::kCircleObject)->toolTip(), QStringLiteral("Circle Object [Ctrl+4]"));

    QCOMPARE(toolBox->CurrentScale(), static_cast<int>(TToolBox2D::kScaleFit));
    QCOMPARE(toolBox->CurrentZoom(), static_cast<int>(TToolBox2D::kZoom100));
    QVERIFY(toolBox->SourceProfileAction()->isChecked());
    QVERIFY(toolBox->ScaleButton()->isEnabled());
    QVERIFY(toolBox->ZoomButton()->isEnabled());
    QVERIFY(toolBox->CompareProfileAction()->isEnabled());
    QVERIFY(!toolBox->BackTo3DAction()->isEnabled());  // the line job came from no top view
    // The filter action opens the 2D filter dialog.
    toolBox->FilterAction()->trigger();
    QVERIFY(viewer.window.Filter2D()->isVisible());
  }

  void histogramMarksStayOnTheirSide() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    THistogramControl* histogram = viewer.window.ToolPages()->Histogram()->Control();
    // Positions are histogram columns; the upper mark is placed first so the lower one has room
    // below it.
    QVERIFY(histogram->PlaceUpperMark(200));
    QVERIFY(histogram->PlaceLowerMark(50));
    QVERIFY(!histogram->PlaceLowerMark(220));  // right of the upper mark
    QVERIFY(!histogram->PlaceUpperMark(40));   // left of the lower mark
    // Refused placements leave both marks where they were.
    QCOMPARE(histogram->LowerColumn(), 50);
    QCOMPARE(histogram->UpperColumn(), 200);
    // Placing marks turns cut levels on; Reset turns them off and empties the read-out cell.
    QVERIFY(viewer.factory.Holder().CutLevels);
    QCOMPARE(viewer.window.ToolPages()->Histogram()->Cell(0),
             QString::fromStdString(FormatValue(6, histogram->LowerMark(), viewer.factory.Units())));
    histogram->Reset();
    QVERIFY(!viewer.factory.Holder().CutLevels);
    QVERIFY(viewer.window.ToolPages()->Histogram()->Cell(0).isEmpty());
  }

  void zoomMovesTheWindowAndDisablesWhatDoesNotFit() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    TThumbNailControl* thumbnail = viewer.window.Thumbnail();
    thumbnail->SetZoom(4);  // 200 %: half the map
    QCOMPARE(viewer.window.Area()->TopView()->Window().VisibleColumns, 5);
    thumbnail->MoveSquareTo({286, 286});  // dragged to the bottom-right corner
    const MapWindow& window = viewer.window.Area()->TopView()->Window();
    // The 5 visible columns of 10 start at column 5 and end at the last one.
    QCOMPARE(window.FirstColumn, 5);
    QCOMPARE(window.BottomLine(10), 0);
  }

  // Equalize shades the window by its own heights (with the map's cut
  // levels): every cell shows the colour a holder of the window's heights
  // gives it.
  void equalizeSpreadsTheShadesOverTheWindow() {
    // Each case uses a fresh viewer, once without cut levels and once with them.
    for (const bool cut : {false, true}) {
      Viewer viewer(temp_.path());
      QVERIFY(viewer.window.OpenJob(areaJob_));
      viewer.window.Thumbnail()->SetZoom(4);
      viewer.window.Thumbnail()->MoveSquareTo({286, 286});  // columns 5..9, lines 0..4
      viewer::TZHolder& main = viewer.factory.Holder();
      // Cut marks at 0.2 and 0.3, set before Equalize.
      if (cut) main.SetCutMarks(0.2f, 0.3f);
      TRenderControl* topView = viewer.window.Area()->TopView();
      topView->Equalize();

      // A reference holder with the window's 5 x 5 heights, line by line, from columns 5 to 9.
      viewer::TZHolder window;
      for (int line = 0; line < 5; ++line) {
        for (int column = 5; column < 10; ++column) {
          window.Own().Z.push_back(main.Z()[static_cast<std::size_t>(line * 10 + column)]);
        }
      }
      window.PointsX = 5;
      window.PointsY = 5;
      window.UpperCut = main.UpperCut;
      window.LowerCut = main.LowerCut;
      // The reference colours are made by building first, then setting CutLevels, then
      // UpdateColors.
      window.Build(viewer::kAlongX);
      window.CutLevels = cut;
      window.UpdateColors();
      const QImage& image = topView->Image();
      for (int line = 0; line < 5; ++line) {
        for (int column = 0; column < 5; ++column) {
          QCOMPARE(image.pixel(column * 80 + 40, (4 - line) * 80 + 40),
                   Opaque(window.Colors[static_cast<std::size_t>(line * 5 + column)]));
        }
      }
      QCOMPARE(image.pixel(40, 4 * 80 + 40), Opaque(0));  // the window's lowest point: black
    }
  }

  void previewTickCrossesTheProfileLine_data() {
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QPoint>("tickFrom");
    QTest::addColumn<QPoint>("tickTo");
    // Columns and lines of the 10 x 10 map; ticks relative to their centre.
    QTest::newRow("along X") << QPointF(0, 5) << QPointF(9, 5) << QPoint(0, -5) << QPoint(0, 6);
    QTest::newRow("along Y") << QPointF(4, 0) << QPointF(4, 9) << QPoint(-5, 0) << QPoint(6, 0);
    QTest::newRow("diagonal") << QPointF(0, 0) << QPointF(9, 9) << QPoint(-4, -4) << QPoint(4, 4);
  }

  void previewTickCrossesTheProfileLine() {
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QPoint, tickFrom);
    QFETCH(QPoint, tickTo);
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    TPreViewControl* preview = viewer.window.Preview();
    // The ends are given as columns and lines of the map.
    preview->SetLine(start.x(), start.y(), end.x(), end.y());
    QCOMPARE(preview->TickFrom(), tickFrom);
    QCOMPARE(preview->TickTo(), tickTo);
    // Pixel centres of the end cells, lines counted from the bottom.
    QCOMPARE(preview->LineStart(), QPoint(Nearest((start.x() + 0.5) / 10 * 286), Nearest((9.5 - start.y()) / 10 * 286)));
    // Position 1 puts the tick's centre on the line's end.
    preview->SetPosition(1);
    QCOMPARE(preview->TickCentre(), preview->LineEnd());
  }

  void flipsAndRotationsRedrawTheViews() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    TToolBox3D* toolBox = viewer.window.ToolBox3D();
    const QImage before = viewer.window.Area()->TopView()->Image().copy();
    // Horizontal flip.
    emit toolBox->FlipChosen(static_cast<int>(viewer::FlipKind::Horizontal));
    const QImage flipped = viewer.window.Area()->TopView()->Image();
    // 40 pixels per cell: the first column now shows what the last showed.
    QCOMPARE(flipped.pixel(20, 20), before.pixel(9 * 40 + 20, 20));
    // The bad point's column 2 now shows what column 9 - 2 = 7 showed on the same line.
    QCOMPARE(flipped.pixel(2 * 40 + 20, (9 - 7) * 40 + 20), before.pixel(7 * 40 + 20, (9 - 7) * 40 + 20));

    Viewer wide(temp_.path());
    QVERIFY(wide.window.OpenJob(secondJob_));  // 12 x 8 points, wider than deep
    QVERIFY(wide.window.Thumbnail()->PictureSize().Width > wide.window.Thumbnail()->PictureSize().Height);
    // A quarter turn makes the 12 x 8 map 8 x 12.
    emit wide.window.ToolBox3D()->RotateChosen(static_cast<int>(viewer::RotateKind::Quarter));
    QCOMPARE(wide.factory.Holder().PointsX, 8);
    QCOMPARE(wide.factory.Holder().PointsY, 12);
    QVERIFY(wide.window.Thumbnail()->PictureSize().Width < wide.window.Thumbnail()->PictureSize().Height);
    const MapWindow& window = wide.window.Area()->TopView()->Window();
    // The window stays inside the turned map.
    QVERIFY(window.FirstColumn + window.VisibleColumns <= 8);
    QVERIFY(window.FirstLine + window.VisibleLines <= 12);
  }

  // The colour map chosen in the View menu colours the views at once and
  // is what the next viewer of the same user starts with.
  void colourMapChoiceRecoloursAndIsKeptForTheNextStart() {
    QTemporaryDir home;
    // Settings are written under the home folder given to the viewer.
    const QString settingsFile = home.filePath(QStringLiteral("settings/viewer.ini"));
    {
      Viewer viewer(home.path());
      // Shading is the default colour map.
      QVERIFY(viewer.window.Action("colorMapShading")->isChecked());
      QVERIFY(viewer.window.OpenJob(areaJob_));
      const QImage shaded = viewer.window.Area()->TopView()->Image().copy();
      viewer.window.Action("colorMapViridis")->trigger();
      QCOMPARE(viewer.factory.Holder().ColorMap, viewer::ColorMap::Viridis);
      QVERIFY(viewer.window.Area()->TopView()->Image() != shaded);
      // The peak's pixel shows the holder's new colour.
      QCOMPARE(viewer.window.Area()->TopView()->Image().pixel(6 * 40 + 20, (9 - 3) * 40 + 20),
               Opaque(viewer.factory.Holder().Colors[3 * 10 + 6]));
      QVERIFY(QFile::exists(settingsFile));
    }
    Viewer next(home.path());
    QVERIFY(next.window.Action("colorMapViridis")->isChecked());
    // The tool box's entry 2 is Viridis and is checked as well.
    QVERIFY(next.window.ToolBox3D()->ColorMapAction(2)->isChecked());
    QVERIFY(next.window.OpenJob(areaJob_));
    QCOMPARE(next.factory.Holder().ColorMap, viewer::ColorMap::Viridis);
    // The tool box's View Mode menu chooses the same way and both menus agree.
    next.window.ToolBox3D()->ColorMapAction(1)->trigger();
    // Entry 1 is Grey; choosing it in the tool box also checks it in the window's menu.
    QCOMPARE(next.factory.Holder().ColorMap, viewer::ColorMap::Grey);
    QVERIFY(next.window.Action("colorMapGrey")->isChecked());
  }

  // The colour scale always stands for the colours the top view shows:
  // after a new colour map, cut marks, a view mode, and for the window's
  // own shading after Equalize.
  void colourBarFollowsEveryChangeOfColouring() {
    QTemporaryDir home;
    Viewer viewer(home.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    TColorBarControl* bar = viewer.window.Area()->ColorBar();
    const viewer::TZHolder& holder = viewer.factory.Holder();
    // The bar the holder gives for its current colouring, the reference for every step.
    const auto holderBar = [&] {
      return viewer::BuildColorBar(holder, TColorBarControl::kCells, TColorBarControl::kTicks).Cells;
    };
    QVERIFY(!bar->Bar().Empty());
    QVERIFY(bar->Bar().Cells == holderBar());
    const std::vector<std::uint32_t> shading = bar->Bar().Cells;

    // Each step carries a name for the failure message.
    struct Step {
      const char* name;
      std::function<void()> act;
    };
    const Step steps[] = {
        {"colour map", [&] { viewer.window.Action("colorMapGrey")->trigger(); }},
        {"view mode", [&] { emit viewer.window.ToolBox3D()->ViewModeChosen(1); }},
        {"cut marks", [&] { viewer.window.ToolPages()->Histogram()->Control()->PlaceUpperMark(150); }},
        {"invert", [&] { emit viewer.window.ToolBox3D()->InvertColorChosen(true); }},
    };
    std::vector<std::uint32_t> before = shading;
    // Each step must change the bar and still match the holder's bar.
    for (const Step& step : steps) {
      step.act();
      QVERIFY2(bar->Bar().Cells == holderBar(), step.name);
      QVERIFY2(bar->Bar().Cells != before, step.name);
      before = bar->Bar().Cells;
    }

    // 200 %, so the window shows only part of the map.
    viewer.window.Thumbnail()->SetZoom(4);
    const std::vector<std::uint32_t> whole = bar->Bar().Cells;
    // Equalize shades the bar by the window's heights, which lie at or above the map's minimum.
    emit viewer.window.ToolBox3D()->EqualizeChosen();
    QVERIFY(bar->Bar().Cells != whole);
    QVERIFY(bar->Bar().Ticks.front().HeightMm >= holder.MinZ);
    // Refresh goes back to the whole map's colouring.
    viewer.window.Area()->Refresh();
    QVERIFY(bar->Bar().Cells == whole);
  }

  // A ruler's labels stand over the cells whose coordinates they name, for
  // a job whose X falls from left to right as a scanned one does, at "Fit"
  // and zoomed in.
  void rulerLabelsStandOverTheirCoordinates() {
    // 40 x 30 points, with X falling from 3.9 at column 0 to 0 at column 39.
    jobfile::TJob job = MakeGridJob(40, 30, [](int c, int l) { return 0.01f * static_cast<float>(c + l); });
    job.X.resize(job.Z.size());
    for (std::size_t i = 0; i < job.X.size(); ++i) job.X[i] = 3.9f - 0.1f * static_cast<float>(i % 40);
    // The flag makes the job keep its own X values.
    job.DataFlags |= jobfile::kDataX;
    const QString path = WriteJob(job, Path("falling_x.job"));
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(path));
    // Checked at Fit and at zoom index 5.
    for (const int zoom : {kFitZoomIndex, 5}) {
      viewer.window.Thumbnail()->SetZoom(zoom);
      TRulerControl* ruler = viewer.window.Area()->RulerX();
      // The title's arrow points left, the way X grows.
      QVERIFY2(ruler->Title().startsWith(QStringLiteral("\u2190 X")), qPrintable(ruler->Title()));
      const QStringList labels = ruler->ShownLabels();
      const std::vector<QRect> rects = ruler->ShownLabelRects();
      QVERIFY(labels.size() >= 2);
      // Labels fall from left to right.
      QVERIFY(labels.first().toDouble() > labels.last().toDouble());
      const MapWindow& window = viewer.window.Area()->TopView()->Window();
      for (int i = 0; i < labels.size(); ++i) {
        // Labels at the ends slide inward; the others are centred on their tick.
        if (rects[static_cast<std::size_t>(i)].left() == 0) continue;
        const int centre = rects[static_cast<std::size_t>(i)].center().x();
        // X = 3.9 - 0.1 * column, and a column's centre is half a cell
        // into it: where the label's value lies, within rounding.
        const double column = (3.9 - labels[i].toDouble()) / 0.1;
        // For example, the label 2.9 stands for column 10, whose centre lies 10.5 columns into a
        // window that starts at column 0.
        const double expectedPx = (column - window.FirstColumn + 0.5) * window.PixelsPerColumn;
        QVERIFY2(std::abs(centre - expectedPx) <= 2.0,
                 qPrintable(labels[i]));
      }
    }
  }

  // A new job opens at "Fit": the whole map at its own aspect, and the
  // zoom menu offers "Fit" whatever the map's size.
  void newJobOpensAtFitWithTheMapsAspect() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(secondJob_));  // 12 x 8 points, 1.1 x 0.7 mm
    QVERIFY(viewer.window.Thumbnail()->IsFit());
    QVERIFY(viewer.window.ToolBox3D()->ZoomAction(kFitZoomIndex)->isChecked());
    QVERIFY(viewer.window.ToolBox3D()->ZoomAction(kFitZoomIndex)->isEnabled());
    TRenderControl* topView = viewer.window.Area()->TopView();
    // Fit shows all 12 columns and all 8 lines.
    QCOMPARE(topView->Window().VisibleColumns, 12);
    QCOMPARE(topView->Window().VisibleLines, 8);
    const double aspect = static_cast<double>(topView->width()) / topView->height();
    // 12 and 8 points at 0.1 mm steps span 1.1 mm and 0.7 mm.
    QVERIFY2(std::abs(aspect - 1.1 / 0.7) < 0.01, qPrintable(QString::number(aspect)));
    // At 100 % the view is square.
    emit viewer.window.ToolBox3D()->ZoomChosen(kHundredPercentIndex);
    QCOMPARE(topView->width(), topView->height());
    emit viewer.window.ToolBox3D()->ZoomChosen(kFitZoomIndex);
    QCOMPARE(topView->Window().VisibleColumns, 12);
  }

  void everyHelpButtonHasItsPage() {
    Viewer viewer(temp_.path());
    TFilterDialog* dialog = viewer.window.Filter3D();
    THelpBrowser* help = viewer.window.Help();
    // Goes through every filter page from Average to Total; each page's help topic must exist and
    // have text.
    for (int page = TFilterDialog::kAverage; page <= TFilterDialog::kTotal; ++page) {
      dialog->SetPage(static_cast<TFilterDialog::Page>(page));
      QVERIFY2(help->ShowTopic(dialog->HelpTopic()), qPrintable(dialog->HelpTopic()));
      QVERIFY(!help->PageText().isEmpty());
    }
    // Topics that belong to no filter page.
    for (const char* topic : {"Contents", "Index", "How_To_Use_Help", "Job_Properties_Dialog"}) {
      QVERIFY2(help->ShowTopic(QString::fromLatin1(topic)), topic);
    }
    // An unknown topic is reported as not shown.
    QVERIFY(!help->ShowTopic(QStringLiteral("No_Such_Topic")));
  }
};

// QTEST_MAIN runs every private slot in order; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
