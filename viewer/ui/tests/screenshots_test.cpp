// Pictures of the main window with the station's demo part, in the area and
// in the profile analysis, at the station's screen size and a large one,
// with the default and a large font, saved into the build tree for a person
// to look at. The checks keep what a picture cannot show by itself: every
// read-out shows, labels fit their space and do not overlap, and "Fit"
// shows the map at its own aspect.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "jobfile/job_io.h"
#include "scripted_dialogs.h"
#include "viewer/z_holder.h"
#include "viewer_ui/area_marks.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/histogram_control.h"
#include "viewer_ui/main_window.h"
#include "viewer_ui/mark_tool_forms.h"
#include "viewer_ui/profile_chart.h"
#include "viewer_ui/profile_strip.h"
#include "viewer_ui/readout_bar.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/ruler_control.h"
#include "viewer_ui/thumbnail_control.h"
#include "viewer_ui/tool_boxes.h"
#include "viewer_ui/tool_pages.h"
#include "viewer_ui/viewer_factory.h"

using namespace viewer_ui;

namespace {

// The whole of `child` lies inside `window`.
bool ShowsWhole(const QWidget* child, const QWidget* window) {
  // The child's origin is mapped into the window's coordinates. For example, a 100 px wide child
  // at x = 750 in an 800 px window ends at 849, so it is not shown whole.
  const QRect inWindow(child->mapTo(window, QPoint(0, 0)), child->size());
  return child->isVisibleTo(window) && !inWindow.isEmpty() && window->rect().contains(inWindow);
}

// Labels drawn along an axis stay inside it and apart from each other and
// from its title.
void CheckAxisLabels(const std::vector<QRect>& labels, const QRect& title, int lengthPx, const char* what) {
  // A failing QVERIFY2 ends this helper and records the failure; the calling test keeps running
  // after it returns.
  QVERIFY2(labels.size() >= 2, what);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Only the left and right edges are checked against lengthPx; callers pass the ruler's height
    // for the Y ruler.
    QVERIFY2(labels[i].left() >= 0 && labels[i].right() < lengthPx, what);
    // Labels must run in order with at least one free pixel between neighbours.
    if (i > 0) QVERIFY2(labels[i - 1].right() < labels[i].left(), what);
    // An invalid title rectangle means there is no title, and the title checks are skipped.
    if (title.isValid()) QVERIFY2(!labels[i].intersects(title), what);
  }
  if (title.isValid()) QVERIFY2(title.left() >= 0 && title.right() < lengthPx, what);
}

}  // namespace

class ScreenshotsTest : public QObject {
  Q_OBJECT

 private:
  // Holds every job written by the tests and is removed with the test object.
  QTemporaryDir temp_;
  // The mirrored demo job, built once in initTestCase and shared by the area tests.
  QString areaJob_;

  QString MakeDemoJob(const QString& name, const QStringList& extra) {
    const QString path = temp_.filePath(name);
    QProcess tool;
    // DEMO_JOB_PROGRAM is a build-time macro; the program gets the output path first, then any
    // extra arguments.
    tool.start(QStringLiteral(DEMO_JOB_PROGRAM), QStringList{path} + extra);
    // An empty path stands for failure: the program took longer than 60 s or exited with a
    // non-zero code.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return {};
    return path;
  }

  // The demo part as the scanner stores it: the motors run towards their
  // low ends, so column 0 is the part's high-X edge and line 0 its high-Y
  // edge, and the job keeps the coordinates of every point.
  QString MakeScannedDemoJob() {
    const QString sampled = MakeDemoJob(QStringLiteral("sampled.job"), {});
    if (sampled.isEmpty()) return {};
    auto loaded = jobfile::LoadJobFile(sampled.toStdString());
    if (!loaded) return {};
    jobfile::TJob job = std::move(loaded).value();
    const auto columns = static_cast<std::size_t>(job.PointsX);
    const auto lines = static_cast<std::size_t>(job.PointsY);
    // The copy keeps the job's size and step fields; X and Y are resized to the number of Z
    // samples so that every point gets a coordinate.
    jobfile::TJob mirrored = job;
    mirrored.X.resize(job.Z.size());
    mirrored.Y.resize(job.Z.size());
    for (std::size_t line = 0; line < lines; ++line) {
      for (std::size_t column = 0; column < columns; ++column) {
        const std::size_t to = line * columns + column;
        const std::size_t from = (lines - 1 - line) * columns + (columns - 1 - column);
        mirrored.Z[to] = job.Z[from];
        mirrored.Snr[to] = job.Snr[from];
        mirrored.Total[to] = job.Total[from];
        // Column 0 gets X = LengthX, and X falls by StepX for each further column.
        mirrored.X[to] = job.LengthX - job.StepX * static_cast<float>(to % columns);
        mirrored.Y[to] = job.WidthY - job.StepY * static_cast<float>(to % lines);
      }
    }
    // Setting the flags tells the saved job that it carries X and Y for each point.
    mirrored.DataFlags |= jobfile::kDataX | jobfile::kDataY;
    const QString path = temp_.filePath(QStringLiteral("scanned-demo.job"));
    if (!jobfile::SaveToFile(mirrored, path.toStdString())) return {};
    return path;
  }

  static void Save(QWidget& window, const QString& name) {
    // Creates the screenshot folder if needed; grab() then paints the window into a pixmap, and
    // the save must succeed.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(window.grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name)));
  }

  static void CheckLabelsShowWholeText(const QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
      // Rich text, and text starting with '<' that may be taken as rich, is skipped, because its
      // markup would distort the measured width.
      if (!label->isVisible() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
          label->text().startsWith('<')) {
        continue;
      }
      // The plain text's one-line advance must fit the label's contents rectangle, so clipped or
      // elided text fails and is named in the message.
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      QVERIFY2(label->contentsRect().width() >= needed, qPrintable(label->text()));
    }
  }

 private slots:
  void initTestCase() {
    // Any failure here stops every test, since all the area tests need the mirrored job.
    QVERIFY(temp_.isValid());
    areaJob_ = MakeScannedDemoJob();
    QVERIFY(!areaJob_.isEmpty());
  }

  void areaWindow_data() {
    // pointSize 0 keeps the application's default font size.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("picture");
    QTest::newRow("800x600") << QSize(800, 600) << 0 << QStringLiteral("viewer-area-800x600.png");
    QTest::newRow("640x520") << QSize(640, 520) << 0 << QStringLiteral("viewer-area-640x520.png");
    QTest::newRow("800x600 14 pt") << QSize(800, 600) << 14 << QStringLiteral("viewer-area-800x600-14pt.png");
    QTest::newRow("1400x1000") << QSize(1400, 1000) << 0 << QStringLiteral("viewer-area-1400x1000.png");
    QTest::newRow("1400x1000 14 pt") << QSize(1400, 1000) << 14
                                     << QStringLiteral("viewer-area-1400x1000-14pt.png");
  }

  void areaWindow() {
    QFETCH(QSize, size);
    QFETCH(int, pointSize);
    QFETCH(QString, picture);
    const QFont defaultFont = QApplication::font();
    QFont font = defaultFont;
    // The font is set on the application before the window is made, so every widget of the window
    // is built with it.
    font.setPointSize(pointSize > 0 ? pointSize : defaultFont.pointSize());
    QApplication::setFont(font);
    {
      TViewerFactory factory;
      testing::ScriptedDialogs dialogs;
      TMainWindow window(factory, dialogs,
                         WorkingFolders((temp_.path() + "/").toStdString(), (temp_.path() + "/s/").toStdString()));
      window.resize(size);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      QVERIFY(window.OpenJob(areaJob_));
      QCOMPARE(window.Mode(), AnalysisMode::Area);
      QCoreApplication::processEvents();
      // Checked after events are processed, so that the window's layout has not forced a larger
      // size than the one asked for.
      QCOMPARE(window.size(), size);

      // A new job opens at "Fit": the whole 40 x 30 mm map at its 4:3 aspect.
      TRenderControl* topView = window.Area()->TopView();
      // "Fit" shows all columns and lines of the map. A 4:3 view, such as 400 × 300 px, gives
      // 1.333, and any aspect within 0.02 of that is accepted.
      QVERIFY(window.Thumbnail()->IsFit());
      QCOMPARE(topView->Window().VisibleColumns, factory.Holder().PointsX);
      QCOMPARE(topView->Window().VisibleLines, factory.Holder().PointsY);
      const double aspect = static_cast<double>(topView->width()) / topView->height();
      QVERIFY2(std::abs(aspect - 4.0 / 3.0) < 0.02, qPrintable(QString::number(aspect)));
      QVERIFY(ShowsWhole(topView, &window));
      QVERIFY(ShowsWhole(window.Area()->StripX(), &window));
      QVERIFY(ShowsWhole(window.Area()->StripY(), &window));

      // Both cut marks set and then a cursor in the top view (new marks
      // redraw the view and clear the read-outs), so that the picture shows
      // the histogram's values, the cross-hair, the strips, the rulers'
      // cursor labels and the read-outs.
      THistogramControl* histogram = window.ToolPages()->Histogram()->Control();
      QVERIFY(histogram->PlaceUpperMark(120));
      QVERIFY(histogram->PlaceLowerMark(20));
      QMouseEvent over(QEvent::MouseMove, QPointF(60, 40), histogram->mapToGlobal(QPointF(60, 40)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      // The move is sent straight to the histogram, so it does not depend on where the real cursor
      // is.
      QCoreApplication::sendEvent(histogram, &over);
      QTest::qWait(20);
      // A third of the way across and half way down the top view.
      const QPoint at(topView->width() / 3, topView->height() / 2);
      QMouseEvent move(QEvent::MouseMove, QPointF(at), topView->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(topView, &move);
      QCoreApplication::processEvents();
      Save(window, picture);

      // Every read-out field from X up to kFieldCount must hold a value, and its box must lie
      // wholly inside the window; the field's label names a failure.
      for (int field = TReadoutBar::X; field < TReadoutBar::kFieldCount; ++field) {
        const auto f = static_cast<TReadoutBar::Field>(field);
        QVERIFY2(!window.Readouts()->Value(f).isEmpty(), qPrintable(window.Readouts()->Label(f)));
        QVERIFY2(ShowsWhole(window.Readouts()->ValueBox(f), &window), qPrintable(window.Readouts()->Label(f)));
      }
      CheckLabelsShowWholeText(window);

      // The rulers read the job's coordinates: X falls from left to right
      // and says so.
      TRulerControl* rulerX = window.Area()->RulerX();
      TRulerControl* rulerY = window.Area()->RulerY();
      // The title starts with a left arrow and "X"; the exact text is compared only with the
      // default font.
      QVERIFY2(rulerX->Title().startsWith(QStringLiteral("\u2190 X")), qPrintable(rulerX->Title()));
      if (pointSize == 0) QCOMPARE(rulerX->Title(), QStringLiteral("\u2190 X mm"));
      const QStringList xLabels = rulerX->ShownLabels();
      QVERIFY(xLabels.size() >= 2);
      // The labels are read as numbers, and the first must exceed the last, because X falls from
      // left to right.
      QVERIFY2(xLabels.first().toDouble() > xLabels.last().toDouble(), qPrintable(xLabels.join(' ')));
      CheckAxisLabels(rulerX->ShownLabelRects(), rulerX->TitleRect(), rulerX->width(), "X ruler");
      CheckAxisLabels(rulerY->ShownLabelRects(), rulerY->TitleRect(), rulerY->height(), "Y ruler");
      QVERIFY(ShowsWhole(rulerX, &window));
      QVERIFY(ShowsWhole(rulerY, &window));
      // The ruler must be at least one text line of its own font tall.
      QVERIFY(rulerX->height() >= rulerX->fontMetrics().height());

      // The histogram's axis and grid.
      CheckAxisLabels(histogram->AxisLabelRects(), histogram->AxisUnitRect(), histogram->width(), "height axis");
      const QTableWidget* grid = window.ToolPages()->Histogram()->Grid();
      // Row 0 of the histogram grid holds its values; each must be non-empty and narrower than its
      // column by more than 4 px, and the header text must also fit.
      for (int column = 0; column < grid->columnCount(); ++column) {
        const QString text = grid->item(0, column)->text();
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(column)));
        QVERIFY2(grid->columnWidth(column) > grid->fontMetrics().horizontalAdvance(text) + 4, qPrintable(text));
        const QString header = grid->horizontalHeaderItem(column)->text();
        QVERIFY2(grid->columnWidth(column) > grid->fontMetrics().horizontalAdvance(header), qPrintable(header));
      }
    }
    QApplication::setFont(defaultFont);
  }

  // Points and levels placed by clicks, each tool form in turn, at a large
  // window, at the station's 800 x 600 and at a small 640 x 520.
  void areaWithPointsAndLevels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("1400x1000") << QSize(1400, 1000) << QStringLiteral("1400x1000");
    QTest::newRow("800x600") << QSize(800, 600) << QStringLiteral("800x600");
    QTest::newRow("640x520") << QSize(640, 520) << QStringLiteral("640x520");
  }

  void areaWithPointsAndLevels() {
    QFETCH(QSize, size);
    QFETCH(QString, suffix);
    TViewerFactory factory;
    testing::ScriptedDialogs dialogs;
    TMainWindow window(factory, dialogs,
                       WorkingFolders((temp_.path() + "/").toStdString(), (temp_.path() + "/s/").toStdString()));
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.OpenJob(areaJob_));
    QCoreApplication::processEvents();
    // The colours used by the marks are seeded, so the saved pictures are the same on each run.
    window.Marks()->SeedColors(7);
    TRenderControl* topView = window.Area()->TopView();
    const std::int32_t columns = factory.Holder().PointsX;
    const std::int32_t lines = factory.Holder().PointsY;
    const auto click = [&](double across, double up) {
      // Fractions of the map become cells; with 401 columns, across = 0.5 gives column 200.
      // CentreOfCell then gives the pixel the click lands on.
      const GridCell cell{static_cast<std::int32_t>(across * (columns - 1)), static_cast<std::int32_t>(up * (lines - 1))};
      const PixelPoint at = CentreOfCell(topView->Window(), lines, cell);
      QTest::mouseClick(topView, Qt::LeftButton, Qt::NoModifier, QPoint(at.X, at.Y));
    };
    // Points near the edges and corners too, where names must turn inwards.
    for (const auto& [across, up] : std::vector<std::pair<double, double>>{
             {0.2, 0.5}, {0.5, 0.5}, {0.8, 0.3}, {0.99, 0.99}, {0.01, 0.01}, {0.5, 0.85}}) {
      click(across, up);
    }
    // Each of the six clicks placed one point.
    QCOMPARE(window.Marks()->Points().Count(), std::size_t{6});
    for (QAction* action : window.ToolBox3D()->actions()) {
      // The tool is switched by the action's visible text, so the next clicks place levels instead
      // of points.
      if (action->text() == QStringLiteral("Level Object")) action->trigger();
    }
    click(0.35, 0.65);
    click(0.65, 0.2);
    // The two clicks after the switch placed two levels and no further points.
    QCOMPARE(factory.Holder().Levels.Items.size(), std::size_t{2});
    QCoreApplication::processEvents();

    const std::vector<QRect> labels = topView->LabelRects();
    // The view draws six name labels, one for each point; each must lie inside the view and
    // overlap no earlier label.
    QCOMPARE(labels.size(), std::size_t{6});
    for (std::size_t i = 0; i < labels.size(); ++i) {
      QVERIFY2(topView->rect().contains(labels[i]), qPrintable(QString::number(i)));
      for (std::size_t j = 0; j < i; ++j) QVERIFY(!labels[i].intersects(labels[j]));
    }

    TToolPages* pages = window.ToolPages();
    const struct {
      TToolPages::Form form;
      const char* name;
    } shots[] = {{TToolPages::kPoints, "points"}, {TToolPages::kPointsDelta, "points-delta"},
                 {TToolPages::kLevels, "levels"}};
    for (const auto& shot : shots) {
      // Each form must already be shown among the pages before it is switched to and saved.
      QVERIFY(pages->IsFormVisible(shot.form));
      pages->setCurrentIndex(shot.form);
      QCoreApplication::processEvents();
      Save(window, QStringLiteral("viewer-%1-%2.png").arg(QString::fromLatin1(shot.name), suffix));
    }
    CheckLabelsShowWholeText(window);
    // Every text of the point and level grids fits its column.
    for (const QTableWidget* grid : {pages->Points()->Grid(), pages->Levels()->Grid(), pages->PointsDelta()->Grid()}) {
      for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
          const QString text = grid->item(row, column)->text();
          QVERIFY2(grid->columnWidth(column) >= grid->fontMetrics().horizontalAdvance(text) + 4, qPrintable(text));
        }
      }
    }

    // The popup is a window of its own and is absent from the main window's grab, so it is saved
    // separately; the folder already exists from the Save calls above.
    QMenu* popup = topView->PopupMenu();
    const PixelPoint at = CentreOfCell(topView->Window(), lines, {columns / 2, lines / 2});
    QTest::mouseClick(topView, Qt::RightButton, Qt::NoModifier, QPoint(at.X, at.Y));
    // QTRY_VERIFY waits, processing events, until the popup shows after the right-click.
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(popup->grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("viewer-popup-%1.png").arg(suffix))));
    popup->close();
  }

  void colourMaps_data() {
    // The action column holds the action's name, which is looked up through window.Action.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("picture");
    QTest::newRow("shading") << QStringLiteral("colorMapShading") << QStringLiteral("viewer-colormap-shading.png");
    QTest::newRow("grey") << QStringLiteral("colorMapGrey") << QStringLiteral("viewer-colormap-grey.png");
    QTest::newRow("viridis") << QStringLiteral("colorMapViridis") << QStringLiteral("viewer-colormap-viridis.png");
  }

  void colourMaps() {
    QFETCH(QString, action);
    QFETCH(QString, picture);
    TViewerFactory factory;
    testing::ScriptedDialogs dialogs;
    TMainWindow window(factory, dialogs,
                       WorkingFolders((temp_.path() + "/").toStdString(), (temp_.path() + "/maps/").toStdString()));
    window.resize(1100, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.OpenJob(areaJob_));
    // Triggering the action must leave it checked, so the saved picture uses that colour map.
    window.Action(action)->trigger();
    QCoreApplication::processEvents();
    QVERIFY(window.Action(action)->isChecked());
    Save(window, picture);
  }

  void profileWindow() {
    // The --line argument makes the demo program write a profile job, which opens in the profile
    // analysis.
    const QString job = MakeDemoJob(QStringLiteral("line.job"), {QStringLiteral("--line")});
    QVERIFY(!job.isEmpty());
    TViewerFactory factory;
    testing::ScriptedDialogs dialogs;
    // The window is not resized here, so the picture shows it at its default size.
    TMainWindow window(factory, dialogs,
                       WorkingFolders((temp_.path() + "/").toStdString(), (temp_.path() + "/s/").toStdString()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.OpenJob(job));
    QCOMPARE(window.Mode(), AnalysisMode::Profile);
    QCoreApplication::processEvents();
    CheckLabelsShowWholeText(window);
    Save(window, QStringLiteral("viewer-profile.png"));
    // The chart's title fits the chart, however long the job's path.
    TProfileChart* chart = window.ProfileChart();
    QVERIFY(!chart->ShownTitle().isEmpty());
    // The title is measured with a 10 pt bold font of the chart's family and must fit within the
    // chart's width.
    QVERIFY2(QFontMetrics(QFont(chart->font().family(), 10, QFont::Bold)).horizontalAdvance(chart->ShownTitle()) <=
                 chart->width(),
             qPrintable(chart->ShownTitle()));
    QVERIFY(chart->ShownTitle().startsWith(QStringLiteral("Demo part")));
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn; the moc include supplies
// the code Q_OBJECT needs for a class defined in a .cpp file.
QTEST_MAIN(ScreenshotsTest)
#include "screenshots_test.moc"
