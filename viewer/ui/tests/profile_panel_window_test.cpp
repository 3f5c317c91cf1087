// The profile panel in the main window, offscreen: line jobs and cuts from
// a map shown as the source profile, the cursor's read-outs, ToolBox 2D's
// scales and zooms, the mouse zoom, the click tools, a compare profile,
// the exports, and pictures of the panel for a person to look at.
#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

#include "jobfile/job_io.h"
#include "test_jobs.h"
#include "test_viewer.h"
#include "viewer/profile_cut.h"
#include "viewer/profile_panel.h"
#include "viewer/value_format.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/filter_dialog.h"
#include "viewer_ui/help_browser.h"
#include "viewer_ui/mark_tool_forms.h"
#include "viewer_ui/preview_control.h"
#include "viewer_ui/profile_chart.h"
#include "viewer_ui/readout_bar.h"
#include "viewer_ui/tool_boxes.h"
#include "viewer_ui/tool_pages.h"
#include "viewer_ui/transformation_dialog.h"

using namespace viewer_ui;
using namespace viewer_ui::testing;

namespace {

// Sixty samples on a single line; at the 0.1 mm step that is 5.9 mm long.
constexpr int kLinePoints = 60;
constexpr int kBadFrom = 20;  // columns 20..23 of the line job are bad
constexpr int kBadTo = 23;

// Outside the bad run the height follows a sine of amplitude 0.15 around 0.2, so it stays between
// 0.05 and 0.35.
float LineHeight(int column) {
  if (column >= kBadFrom && column <= kBadTo) return jobfile::kBadZ;
  return 0.2f + 0.15f * std::sin(static_cast<float>(column) * 0.2f);
}

// Heights rise by 0.05 per line, with a cosine ripple of 0.1 along the columns.
float MapHeight(int column, int line) {
  return 0.05f * static_cast<float>(line) + 0.1f * std::cos(static_cast<float>(column) * 0.3f);
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The event carries both the widget-local and the global position, as a real event would.
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
}

// The move comes first so that hover-based cursor state matches the press position.
void Click(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Two moves with the left button held, one at the midpoint and one at the end, give the chart
// motion between the press and the release.
void Drag(QWidget* widget, QPoint from, QPoint to) {
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The expected read-out text, built with viewer::FormatValue from a value in mm and the job's
// display units, so the checks do not hard-code the format.
QString Shared(double valueMm, const viewer::DisplayUnits& units) {
  return QString::fromStdString(viewer::FormatValue(6, valueMm, units));
}

}  // namespace

class ProfilePanelWindowTest : public QObject {
  Q_OBJECT

 private:
  // Holds the two shared jobs and every file the tests write.
  QTemporaryDir temp_;
  QString lineJob_;
  QString mapJob_;

  QString Path(const QString& name) const { return temp_.filePath(name); }

  // The map job open and the profile along its line `line` shown.
  static void CutLine(Viewer& viewer, std::int32_t line) {
    // The cut is taken from the holder of the open map job.
    viewer::TCutResult cut = viewer::XProfile(viewer.factory.Holder(), line);
    QVERIFY(cut.Cut);
    viewer.window.ShowCutProfile(std::move(*cut.Cut));
  }

  // Maps a sample index to its abscissa in the chart's current direction, then to a pixel on the
  // plot, so clicks and moves land on that exact sample.
  static QPoint PixelOfIndex(TProfileChart* chart, std::int32_t index) {
    const viewer::TZHolder* holder = chart->CurrentHolder();
    return chart->PixelOfAbscissa(
        static_cast<double>(viewer::AbscissaeOf(*holder, chart->Direction())[static_cast<std::size_t>(index)]));
  }

  static void Save(QWidget& window, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    // Creates the picture folder if needed, then writes the widget's grab there.
    QVERIFY(window.grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name)));
  }

 private slots:
  void initTestCase() {
    QVERIFY(temp_.isValid());
    // The line job has no units argument, so its axes read in mm.
    lineJob_ = WriteJob(MakeGridJob(kLinePoints, 1, [](int c, int) { return LineHeight(c); }), Path("line.job"));
    // The map job is 40 columns by 30 lines in micrometres.
    mapJob_ = WriteJob(MakeGridJob(40, 30, MapHeight, jobfile::kUnitsMicrometres), Path("map.job"));
  }

  void jobsAndCutsShowAsTheSourceProfile() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    TProfileChart* chart = viewer.window.ProfileChart();
    TToolBox2D* toolBox = viewer.window.ToolBox2D();

    QVERIFY(viewer.window.OpenJob(lineJob_));
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Profile);
    // A line job is shown as the job itself, not as a cut the chart owns.
    QVERIFY(!chart->ShowsOwnProfile());
    QCOMPARE(chart->Plot()->xAxis->label(), QStringLiteral("X mm"));
    QCOMPARE(chart->Plot()->yAxis->label(), QStringLiteral("Z mm"));
    // The bad run breaks the line: two pieces and one gap.
    QCOMPARE(chart->PointCount(), kLinePoints - (kBadTo - kBadFrom + 1) + 1);
    QVERIFY(!viewer.window.Preview()->isVisible());
    QVERIFY(!toolBox->BackTo3DAction()->isEnabled());
    // A line job has no map to cut from: a cut offered anyway changes nothing.
    viewer::TCutResult lineCut = viewer::XProfile(viewer.factory.Holder(), 0);
    QVERIFY(lineCut.Cut);
    viewer.window.ShowCutProfile(std::move(*lineCut.Cut));
    QVERIFY(!chart->ShowsOwnProfile());
    QVERIFY(!toolBox->BackTo3DAction()->isEnabled());

    QVERIFY(viewer.window.OpenJob(mapJob_));
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Area);
    CutLine(viewer, 7);
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Profile);
    QVERIFY(chart->isVisible());
    QVERIFY(chart->ShowsOwnProfile());
    // An X cut of the map has one point for each of its 40 columns.
    QCOMPARE(chart->PointCount(), 40);
    QCOMPARE(chart->Plot()->xAxis->label(), QStringLiteral("X µm"));
    QCOMPARE(chart->Plot()->yAxis->label(), QStringLiteral("Z µm"));
    QCOMPARE(viewer.window.Readouts()->Unit(TReadoutBar::Z), QStringLiteral("µm"));
    QCOMPARE(viewer.window.Readouts()->Unit(TReadoutBar::Snr), QStringLiteral("%"));
    QVERIFY(viewer.window.Preview()->isVisible());
    QVERIFY(toolBox->isVisible());
    QVERIFY(toolBox->BackTo3DAction()->isEnabled());
    // The axis shows display units: 0 … 3.9 mm as 0 … 3900 µm.
    QCOMPARE(chart->Plot()->xAxis->range().lower, 0.0);
    QVERIFY(std::fabs(chart->Plot()->xAxis->range().upper - 3900.0) < 0.01);

    // Each cut names the axis label and the first read-out label it should bring; the cut between
    // (30, 20) and (2, 3) is measured along its own length L.
    struct {
      const char* name;
      viewer::TCutResult cut;
      const char* axis;
      const char* firstLabel;
    } cuts[] = {
        {"along Y", viewer::YProfile(viewer.factory.Holder(), 5), "Y µm", "X"},
        {"between two points", viewer::ProfileBetweenPoints(viewer.factory.Holder(), viewer::BadNeighbour::MakesBad,
                                                            viewer::ProfileInterpolation::Auto, {30, 20}, {2, 3}),
         "L µm", "L"},
    };
    for (auto& c : cuts) {
      QVERIFY2(c.cut.Cut, c.name);
      viewer.window.ShowCutProfile(std::move(*c.cut.Cut));
      QCOMPARE(chart->Plot()->xAxis->label(), QString::fromUtf8(c.axis));
      QCOMPARE(viewer.window.Readouts()->Label(TReadoutBar::X), QString::fromLatin1(c.firstLabel));
    }

    // Back to 3D returns to the area view, empties the chart and hides ToolBox 2D.
    toolBox->BackTo3DAction()->trigger();
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Area);
    QVERIFY(!chart->HasProfile());
    QVERIFY(viewer.window.Area()->isVisible());
    QVERIFY(!toolBox->isVisible());
  }

  void cursorFeedsTheReadoutsAndThePreview() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(mapJob_));
    CutLine(viewer, 4);
    TProfileChart* chart = viewer.window.ProfileChart();
    TReadoutBar* readouts = viewer.window.Readouts();
    const viewer::TZHolder& holder = *chart->CurrentHolder();
    const viewer::DisplayUnits& units = viewer.factory.Units();
    // The preview's tick position before the cursor moves, for the check after the loop.
    const QPoint previewStart = viewer.window.Preview()->TickCentre();

    // The first sample, one in the middle and the last of the 40.
    for (const std::int32_t index : {0, 13, 39}) {
      const QPoint at = PixelOfIndex(chart, index);
      SendMouse(chart->Plot(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
      const auto i = static_cast<std::size_t>(index);
      QCOMPARE(readouts->Value(TReadoutBar::X), Shared(static_cast<double>(holder.X()[i]), units));
      QCOMPARE(readouts->Value(TReadoutBar::Y), Shared(static_cast<double>(holder.Y()[i]), units));
      QCOMPARE(readouts->Value(TReadoutBar::Z), Shared(static_cast<double>(holder.Z()[i]), units));
      // Snr and Total read-outs are expected as (index + 4) % 100 and 1000 + index: at index 13
      // that is 17 and 1013.
      QCOMPARE(readouts->Value(TReadoutBar::Snr), QString::number((index + 4) % 100));
      QCOMPARE(readouts->Value(TReadoutBar::Total), QString::number(1000 + index));
      QVERIFY(chart->CursorPixel());
      QCOMPARE(chart->CursorPixel()->x(), at.x());
      // The horizontal tick sits at the point's height.
      const double y = chart->Plot()->yAxis->coordToPixel(static_cast<double>(holder.Z()[i]) * units.Factor);
      QVERIFY(std::abs(chart->CursorPixel()->y() - y) <= 1.0);
    }
    QVERIFY(viewer.window.Preview()->TickCentre() != previewStart);
    // Outside the plot no cursor is drawn.
    SendMouse(chart->Plot(), QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    QVERIFY(!chart->CursorPixel());
  }

  void toolBoxScalesAndZoomsAndTheMouseZoomStopsAtOneStep() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(lineJob_));
    TProfileChart* chart = viewer.window.ProfileChart();
    TToolBox2D* toolBox = viewer.window.ToolBox2D();
    QCPAxis* x = chart->Plot()->xAxis;
    const double length = 0.1 * (kLinePoints - 1);
    QVERIFY(toolBox->ScaleButton()->isEnabled());
    QVERIFY(toolBox->ZoomButton()->isEnabled());

    // At 25 % the axis spans four lengths around the line: from -1.5 × 5.9 = -8.85 to 2.5 × 5.9 =
    // 14.75.
    toolBox->ZoomAction(TToolBox2D::kZoom25)->trigger();
    QVERIFY(std::fabs(x->range().lower - (-1.5 * length)) < 1e-4);
    QVERIFY(std::fabs(x->range().upper - 2.5 * length) < 1e-4);
    toolBox->ZoomAction(TToolBox2D::kZoom100)->trigger();
    QVERIFY(std::fabs(x->range().lower) < 1e-6);
    QVERIFY(std::fabs(x->range().upper - length) < 1e-4);

    // At 1:1 a millimetre is as long on y as on x, so the y range is the x length times the plot's
    // height-to-width ratio.
    toolBox->ScaleAction(TToolBox2D::kScale1To1)->trigger();
    const QRect plot = chart->Plot()->axisRect()->rect();
    const double aspect = static_cast<double>(plot.height()) / plot.width();
    QVERIFY(std::fabs(chart->Plot()->yAxis->range().size() - length * aspect) < 1e-4);
    toolBox->ScaleAction(TToolBox2D::kScaleFit)->trigger();
    // Fit spans the heights, which lie between 0.05 and 0.35, so the range stays well under 0.5.
    QVERIFY(chart->Plot()->yAxis->range().size() < 0.5);

    // A band drawn to the right zooms to it; the tool box shows "Custom".
    const QPoint from = chart->PixelOfAbscissa(1.0);
    const QPoint to = chart->PixelOfAbscissa(3.0);
    // The band from 1.0 to 3.0 mm becomes the new range, within 0.05 mm for pixel rounding.
    Drag(chart->Plot(), from, to);
    QVERIFY(std::fabs(x->range().lower - 1.0) < 0.05);
    QVERIFY(std::fabs(x->range().upper - 3.0) < 0.05);
    QVERIFY(toolBox->ZoomAction(TToolBox2D::kZoomCustom)->isChecked());
    QCOMPARE(chart->Marks().Points().Count(), 0u);  // a drag is no click

    // Narrower than one step (0.1 mm) is refused and the range stays.
    const QCPRange before = x->range();
    const QPoint narrowFrom = chart->PixelOfAbscissa(2.0);
    // A six-pixel band is taken here as narrower than one 0.1 mm step at the zoom set just before.
    Drag(chart->Plot(), narrowFrom, narrowFrom + QPoint(6, 0));
    QCOMPARE(x->range(), before);
    QVERIFY2(viewer.window.InfoText().contains(QStringLiteral("one step")), qPrintable(viewer.window.InfoText()));

    // A band drawn to the left takes the zoom back to the last step.
    Drag(chart->Plot(), to, from);
    QVERIFY(std::fabs(x->range().upper - length) < 1e-4);

    // A new profile starts at "Fit" and 100 % again.
    toolBox->ScaleAction(TToolBox2D::kScale5To1)->trigger();
    QVERIFY(viewer.window.OpenJob(lineJob_));
    QVERIFY(toolBox->ScaleAction(TToolBox2D::kScaleFit)->isChecked());
    QVERIFY(toolBox->ZoomAction(TToolBox2D::kZoom100)->isChecked());
    QCOMPARE(chart->Axes().Scale(), viewer::ProfileScale::Fit);

    // The wheel scrolls by a tenth of the range.
    const double lower = x->range().lower;
    // One wheel notch downward, -120 in angle delta, moves the range by a tenth: the lower end
    // goes up by 5.9 / 10 = 0.59 mm.
    QWheelEvent wheel(QPointF(plot.center()), chart->Plot()->mapToGlobal(QPointF(plot.center())), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart->Plot(), &wheel);
    QVERIFY(std::fabs(x->range().lower - (lower + length / 10)) < 1e-4);

    // So does a right drag with Shift, and no menu opens after it.
    const QPoint start = plot.center();
    const QPoint end = start - QPoint(50, 0);
    const double lowerBefore = x->range().lower;
    SendMouse(chart->Plot(), QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    SendMouse(chart->Plot(), QEvent::MouseMove, end, Qt::NoButton, Qt::RightButton, Qt::ShiftModifier);
    // While the Shift right-drag is in progress, the pending-begin state holds kShiftDragBit; the
    // release clears it to 0.
    QCOMPARE(chart->Marks().PendingBegin(), viewer::TProfileMarks::kShiftDragBit);
    SendMouse(chart->Plot(), QEvent::MouseButtonRelease, end, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
    // Dragging the pointer 50 pixels to the left moves the range to the right.
    QVERIFY(x->range().lower > lowerBefore + 0.1);
    QVERIFY(!chart->Menu()->isVisible());
    QCOMPARE(chart->Marks().PendingBegin(), std::uint8_t{0});
  }

  void pointToolTakesSixteenGoodPoints() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(lineJob_));
    TProfileChart* chart = viewer.window.ProfileChart();
    // The point tool is the one ToolBox 2D starts with.
    QCOMPARE(viewer.window.ToolBox2D()->CurrentTool(), static_cast<int>(TToolBox2D::kPoint));

    // Sample 21 is in the bad run, so clicking it places no point.
    Click(chart->Plot(), PixelOfIndex(chart, kBadFrom + 1));  // a bad point
    QCOMPARE(chart->Marks().Points().Count(), 0u);
    // Seventeen clicks on samples 30 to 46 keep only sixteen points; the last kept point is at 45,
    // so the click on 46 is refused.
    for (std::int32_t i = 0; i < 17; ++i) Click(chart->Plot(), PixelOfIndex(chart, 30 + i));
    QCOMPARE(chart->Marks().Points().Count(), 16u);
    QCOMPARE(chart->Marks().Points().Items().back().Index, 45);
    QCOMPARE(chart->Marks().Points().Items().back().Name, std::string("p"));
    const QTableWidget* grid = viewer.window.ToolPages()->Points()->Grid();
    QCOMPARE(grid->rowCount(), 16);

    // "Clear all" of the right-button menu.
    const QRect plot = chart->Plot()->axisRect()->rect();
    // A right click without Shift opens the chart's menu.
    SendMouse(chart->Plot(), QEvent::MouseButtonPress, plot.center(), Qt::RightButton, Qt::RightButton);
    SendMouse(chart->Plot(), QEvent::MouseButtonRelease, plot.center(), Qt::RightButton, Qt::NoButton);
    QMenu* menu = chart->Menu();
    QVERIFY(menu->isVisible());
    QAction* undoBegin = nullptr;
    QAction* clearAll = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("Undo (begin object)")) undoBegin = action;
      if (action->text() == QStringLiteral("Clear all")) clearAll = action;
    }
    QVERIFY(undoBegin && clearAll);
    // "Undo (begin object)" is only shown while an object's first end is pending, and none is
    // here.
    QVERIFY(!undoBegin->isVisible());
    // The menu is hidden first, since triggering one of its actions directly does not close it.
    menu->hide();
    clearAll->trigger();
    QCOMPARE(chart->Marks().Points().Count(), 0u);
  }

  // The Transformation dialog offers the points clicked on the panel; a
  // move lands point b on point a and the points stay on their samples.
  void transformationMovesThePanelsPoints() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(mapJob_));
    CutLine(viewer, 3);
    TProfileChart* chart = viewer.window.ProfileChart();
    Click(chart->Plot(), PixelOfIndex(chart, 2));
    Click(chart->Plot(), PixelOfIndex(chart, 6));
    QCOMPARE(chart->Marks().Points().Count(), 2u);
    const viewer::TPointEx a = chart->Marks().Points().Items()[0];
    const viewer::TPointEx b = chart->Marks().Points().Items()[1];

    viewer.window.ToolBox2D()->TransformationAction()->trigger();
    TTransformationDialog* dialog = viewer.window.TransformationDialog();
    QVERIFY(dialog->isVisible());
    // The move choices list the two panel points and then Home.
    QCOMPARE(dialog->MovePointAField()->count(), 3);  // a, b, Home
    QCOMPARE(dialog->MovePointAField()->itemText(0), QString::fromStdString(a.Name));
    QCOMPARE(dialog->MovePointBField()->itemText(1), QString::fromStdString(b.Name));
    dialog->MovePointAField()->setCurrentIndex(0);
    dialog->MovePointBField()->setCurrentIndex(1);
    dialog->Ok();
    dialog->reject();

    const viewer::TPointEx& movedB = chart->Marks().Points().Items()[1];
    // The move shifts the whole profile so that b lands on a's abscissa and height, and b still
    // sits on sample 6 of the moved profile.
    QCOMPARE(movedB.Abscissa, a.Abscissa);
    QCOMPARE(movedB.Z, a.Z);
    const viewer::TZHolder* holder = chart->CurrentHolder();
    QCOMPARE(movedB.Z, holder->Z()[6]);
  }

  void objectToolMarksTheFirstEndUntilUndone() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(lineJob_));
    TProfileChart* chart = viewer.window.ProfileChart();
    // Switches ToolBox 2D to the line-object tool.
    viewer.window.ToolBox2D()->ToolAction(TToolBox2D::kLineObject)->trigger();

    Click(chart->Plot(), PixelOfIndex(chart, 10));
    QVERIFY(chart->Marks().BeginMarker(viewer::ProfileSeries::Source));
    QCOMPARE(chart->Marks().BeginMarker(viewer::ProfileSeries::Source)->Name, std::string("A"));
    // One click marks the first end "A" and leaves a begin pending.
    QCOMPARE(chart->Marks().PendingBegin(), std::uint8_t{1});

    QAction* undoBegin = nullptr;
    for (QAction* action : chart->Menu()->actions()) {
      if (action->text() == QStringLiteral("Undo (begin object)")) undoBegin = action;
    }
    QVERIFY(undoBegin && undoBegin->isVisible());
    // Undoing the begin drops both the marker and the pending state.
    undoBegin->trigger();
    QVERIFY(!chart->Marks().BeginMarker(viewer::ProfileSeries::Source));
    QCOMPARE(chart->Marks().PendingBegin(), std::uint8_t{0});
    // The next click starts an object again rather than ending one.
    Click(chart->Plot(), PixelOfIndex(chart, 40));
    QCOMPARE(chart->Marks().ObjectCount(), 0);
    QCOMPARE(chart->Marks().BeginMarker(viewer::ProfileSeries::Source)->Index, 40);
  }

  void helpKeyOverThePanelOpensItsPage() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    // Waiting for the window to become active lets the F1 key reach the plot that has focus.
    QVERIFY(QTest::qWaitForWindowActive(&viewer.window));
    QVERIFY(viewer.window.OpenJob(lineJob_));
    TProfileChart* chart = viewer.window.ProfileChart();
    chart->Plot()->setFocus();
    QTest::keyClick(chart->Plot(), Qt::Key_F1);
    QCOMPARE(viewer.window.Help()->CurrentTopic(), QStringLiteral("Profile_Panel"));
    // The help page shown is the panel's own page, which describes the left drag to the right.
    QVERIFY(viewer.window.Help()->PageText().contains(QStringLiteral("left drag to the right")));
  }

  void compareProfileComesFromAProfileFile() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(viewer.window.OpenJob(mapJob_));
    CutLine(viewer, 2);
    TProfileChart* chart = viewer.window.ProfileChart();
    TToolBox2D* toolBox = viewer.window.ToolBox2D();
    const QString saved = Path("line2.prf");
    viewer.dialogs.fileAnswers.push_back(saved);
    toolBox->SourceSaveAction()->trigger();
    QVERIFY(QFile::exists(saved));

    CutLine(viewer, 20);
    // Clear stays disabled while no compare profile is loaded.
    QVERIFY(!toolBox->CompareClearAction()->isEnabled());
    // A file that is no profile: the operator is told and the source stays.
    QFile junk(Path("junk.prf"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 200 bytes of 'x' make a file that the profile reader must refuse.
    junk.write(QByteArray(200, 'x'));
    junk.close();
    viewer.dialogs.fileAnswers.push_back(junk.fileName());
    toolBox->CompareProfileAction()->trigger();
    QCOMPARE(viewer.dialogs.errors.size(), 1);
    QVERIFY(viewer.dialogs.errors.front().startsWith(QStringLiteral("This is not a valid profile file.")));
    // A refused file leaves the source series selected and current.
    QVERIFY(toolBox->SourceProfileAction()->isChecked());
    QCOMPARE(chart->CurrentSeries(), viewer::ProfileSeries::Source);

    viewer.dialogs.fileAnswers.push_back(saved);
    toolBox->CompareProfileAction()->trigger();
    QVERIFY(chart->HasCompare());
    QCOMPARE(chart->CurrentSeries(), viewer::ProfileSeries::Compare);
    QVERIFY(toolBox->CompareProfileAction()->isChecked());
    QVERIFY(toolBox->CompareClearAction()->isEnabled());
    QCOMPARE(chart->CurrentHolder()->Z()[7], viewer::XProfile(viewer.factory.Holder(), 2).Cut->Profile.Holder().Z()[7]);
    // graph(0) holds the compare series, with the 40 points of the saved cut.
    QCOMPARE(chart->Plot()->graph(0)->dataCount(), 40);  // the compare series

    toolBox->SourceProfileAction()->trigger();
    QCOMPARE(chart->CurrentSeries(), viewer::ProfileSeries::Source);
    toolBox->CompareClearAction()->trigger();
    QVERIFY(!chart->HasCompare());
    // Clearing empties the compare graph but keeps the graph itself.
    QCOMPARE(chart->Plot()->graph(0)->dataCount(), 0);
  }

  void exportsWriteABitmapAndAJob() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(lineJob_));
    TProfileChart* chart = viewer.window.ProfileChart();
    TToolBox2D* toolBox = viewer.window.ToolBox2D();

    const QString bitmap = Path("profile.bmp");
    viewer.dialogs.fileAnswers.push_back(bitmap);
    // The ".bmp" suffix of the answer makes Source Export write a bitmap.
    toolBox->SourceExportAction()->trigger();
    QVERIFY2(viewer.dialogs.errors.isEmpty(), qPrintable(viewer.dialogs.errors.join('\n')));
    QFile file(bitmap);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const viewer::TOutlineResult outline = viewer::OutlineOf(*chart->CurrentHolder(), viewer::kAlongX);
    QVERIFY(outline.Outline);
    QVERIFY(bytes.startsWith("BM"));
    // Standard BMP header fields: the file size at offset 2, the width at 18, the height at 22
    // (negative for top-down rows, hence abs) and the bits per pixel at 28.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), static_cast<quint32>(bytes.size()));
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 18), outline.Outline->WidthPx);
    QCOMPARE(std::abs(qFromLittleEndian<qint32>(bytes.constData() + 22)), outline.Outline->HeightPx);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16{1});  // one bit per pixel
    // Black pixels are the outline: as many columns carry one as the
    // segments reach, and the gap of the bad points stays white.
    const QImage read(bitmap);
    QCOMPARE(read.size(), QSize(outline.Outline->WidthPx, outline.Outline->HeightPx));
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(read.save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("viewer-profile-bitmap.png"))));
    const auto columnHasInk = [&read](int x) {
      for (int y = 0; y < read.height(); ++y) {
        if (qGray(read.pixel(x, y)) < 128) return true;
      }
      return false;
    };
    // The middle of the bad run, column (20 + 23) / 2 = 21.5 of 59 steps, scaled to the bitmap's
    // width; with a width of 590 that is 590 × 43 / 2 / 59 = 215.
    const int gapX = outline.Outline->WidthPx * (kBadFrom + kBadTo) / 2 / (kLinePoints - 1);
    QVERIFY(!columnHasInk(gapX));
    // A tenth of the width falls on the first piece, before the gap, so it must carry ink.
    QVERIFY(columnHasInk(outline.Outline->WidthPx / 10));

    const QString job = Path("profile-export.job");
    viewer.dialogs.fileAnswers.push_back(job);
    // The ".job" suffix makes the same action write a one-axis job with the line's 60 × 1 points.
    toolBox->SourceExportAction()->trigger();
    const auto loaded = jobfile::LoadJobFile(job.toStdString());
    QVERIFY(loaded);
    QCOMPARE(loaded->ScanTableKind, jobfile::kKindOneAxis);
    QCOMPARE(loaded->PointsX, kLinePoints);
    QCOMPARE(loaded->PointsY, 1);

    viewer.dialogs.fileAnswers.push_back(Path("profile.png"));
    toolBox->SourceExportAction()->trigger();
    // A ".png" answer is refused with a message naming ".bmp", and no file is written; it is the
    // only error, since the two earlier exports raised none.
    QCOMPARE(viewer.dialogs.errors.size(), 1);
    QVERIFY(viewer.dialogs.errors.front().contains(QStringLiteral(".bmp")));
    QVERIFY(!QFile::exists(Path("profile.png")));
  }

  void filterAndUndoActOnTheCutProfile() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(mapJob_));
    // The map's heights are copied before the cut, to show later that the filter left them alone.
    const std::vector<float> map = viewer.factory.Holder().Z();
    CutLine(viewer, 3);
    TProfileChart* chart = viewer.window.ProfileChart();
    const std::vector<float> cut = chart->CurrentHolder()->Z();
    TFilterDialog* dialog = viewer.window.Filter2D();
    dialog->show();
    dialog->SetPage(TFilterDialog::kAverage);
    dialog->Apply();
    // The average filter changes the cut's heights but not the map's.
    QVERIFY(chart->CurrentHolder()->Z() != cut);
    QVERIFY(viewer.factory.Holder().Z() == map);
    QVERIFY(viewer.window.Action("undo")->isEnabled());
    viewer.window.Undo();
    QVERIFY(chart->CurrentHolder()->Z() == cut);
    // A single Undo takes the filter back and leaves nothing more to undo.
    QVERIFY(!viewer.window.Action("undo")->isEnabled());
  }

  void panelPictures_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("picture");
    QTest::newRow("small") << QSize(640, 520) << QStringLiteral("viewer-profile-panel-640x520.png");
    QTest::newRow("default") << QSize(800, 600) << QStringLiteral("viewer-profile-panel-800x600.png");
    QTest::newRow("large") << QSize(1280, 900) << QStringLiteral("viewer-profile-panel-1280x900.png");
  }

  // Each row sizes the window before it is shown, so the panel is pictured at that size.
  void panelPictures() {
    QFETCH(QSize, size);
    QFETCH(QString, picture);
    // A profile with bad points and a compare profile cut from one map a
    // little higher,
    // the cursor on a point, two points placed.
    const QString job = WriteJob(MakeGridJob(120, 40,
                                             [](int c, int l) {
                                               if (l == 10 && c >= 50 && c <= 56) return jobfile::kBadZ;
                                               return 0.02f * static_cast<float>(l) +
                                                      0.08f * std::sin(static_cast<float>(c) * 0.08f);
                                             }),
                                 Path("picture.job"));
    Viewer viewer(temp_.path());
    viewer.window.resize(size);
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(job));
    CutLine(viewer, 13);
    const QString compare = Path("picture-compare.prf");
    viewer.dialogs.fileAnswers.push_back(compare);
    viewer.window.ToolBox2D()->SourceSaveAction()->trigger();
    CutLine(viewer, 10);
    viewer.dialogs.fileAnswers.push_back(compare);
    viewer.window.ToolBox2D()->CompareProfileAction()->trigger();
    // Switching back to the source series makes the two clicks place their points on the source
    // profile.
    viewer.window.ToolBox2D()->SourceProfileAction()->trigger();
    QCoreApplication::processEvents();
    TProfileChart* chart = viewer.window.ProfileChart();
    Click(chart->Plot(), PixelOfIndex(chart, 20));
    Click(chart->Plot(), PixelOfIndex(chart, 90));
    SendMouse(chart->Plot(), QEvent::MouseMove, PixelOfIndex(chart, 70), Qt::NoButton, Qt::NoButton);
    QVERIFY(chart->CursorPixel());
    // 120 samples less the 7 bad ones, plus one gap entry: 114 chart points.
    QCOMPARE(chart->PointCount(), 120 - 7 + 1);
    QVERIFY(!viewer.window.Readouts()->Value(TReadoutBar::Z).isEmpty());
    Save(viewer.window, picture);
  }
};

QTEST_MAIN(ProfilePanelWindowTest)
#include "profile_panel_window_test.moc"
