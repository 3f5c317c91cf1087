// The profile objects in the main window, offscreen, on the virtual
// station's demo part: the object tools make objects and their rows, a
// delete renames, "Line(s) Delta" shows with two lines, the forms' popups
// follow the grid, a refused fit says why, and pictures of a profile with
// a line, a circle and a roughness object with their tables.
#include <qcustomplot.h>

#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "station/demo_part.h"
#include "test_jobs.h"
#include "test_viewer.h"
#include "viewer/profile_cut.h"
#include "viewer/profile_panel.h"
#include "viewer/roughness_points.h"
#include "viewer_ui/add_object_dialog.h"
#include "viewer_ui/add_point_dialog.h"
#include "viewer_ui/mark_tool_forms.h"
#include "viewer_ui/object_tool_forms.h"
#include "viewer_ui/processing_dialogs.h"
#include "viewer_ui/profile_chart.h"
#include "viewer_ui/properties_dialogs.h"
#include "viewer_ui/readout_bar.h"
#include "viewer_ui/tool_boxes.h"
#include "viewer_ui/tool_pages.h"
#include "viewer_ui/transformation_dialog.h"

using namespace viewer_ui;
using namespace viewer_ui::testing;
using station::DemoPart;

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void Click(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

QStringList Column(const QTableWidget* grid, int column) {
  QStringList texts;
  for (int row = 0; row < grid->rowCount(); ++row) texts << grid->item(row, column)->text();
  return texts;
}

}  // namespace

class ObjectFormsWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir temp_;
  QString demoJob_;

  // The demo part's profile along Y = 10 mm: plate, block (X 5..15),
  // plate, cap (centred at X 27).
  static void CutThroughBlockAndCap(Viewer& viewer) {
    const std::optional<std::int32_t> line = viewer::NearestLine(viewer.factory.Holder(), DemoPart::kCapCentreYMm);
    QVERIFY(line);
    viewer::TCutResult cut = viewer::XProfile(viewer.factory.Holder(), *line);
    QVERIFY(cut.Cut);
    viewer.window.ShowCutProfile(std::move(*cut.Cut));
  }

  // Clicks the two ends of an object at abscissae `fromMm` and `toMm`.
  static void Place(Viewer& viewer, int tool, double fromMm, double toMm) {
    viewer.window.ToolBox2D()->ToolAction(tool)->trigger();
    TProfileChart* chart = viewer.window.ProfileChart();
    Click(chart->Plot(), chart->PixelOfAbscissa(fromMm));
    Click(chart->Plot(), chart->PixelOfAbscissa(toMm));
  }

  void OpenDemo(Viewer& viewer) {
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(demoJob_));
    CutThroughBlockAndCap(viewer);
  }

  static void Save(QWidget& widget, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(widget.grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name)));
  }

 private slots:
  void initTestCase() {
    QVERIFY(temp_.isValid());
    demoJob_ = temp_.filePath(QStringLiteral("demo.job"));
    QProcess tool;
    tool.start(QStringLiteral(DEMO_JOB_PROGRAM), QStringList{demoJob_});
    QVERIFY(tool.waitForFinished(60000) && tool.exitCode() == 0);
  }

  // Two clicks with the line tool make "A" and its row; a second line
  // brings "Line(s) Delta"; deleting "B" of three renames "C" and the
  // grid follows; with one line left the delta form goes.
  void lineToolMakesObjectsAndDeleteRenames() {
    Viewer viewer(temp_.path());
    OpenDemo(viewer);
    TToolPages* pages = viewer.window.ToolPages();
    TObjectToolForm* lines = pages->Objects(ListForm::Lines);
    QVERIFY(!lines->Grid()->isVisibleTo(lines));

    Place(viewer, TToolBox2D::kLineObject, 0.5, 4.5);
    QCOMPARE(viewer.window.InfoText(), QStringLiteral("Object A added."));
    QVERIFY(lines->Grid()->isVisibleTo(lines));
    QCOMPARE(Column(lines->Grid(), 0), QStringList{"A"});
    QVERIFY(!pages->IsFormVisible(TToolPages::kLinesDelta));

    Place(viewer, TToolBox2D::kLineObject, 6, 14);   // the block's top
    Place(viewer, TToolBox2D::kLineObject, 16, 21);  // the plate again
    QCOMPARE(Column(lines->Grid(), 0), (QStringList{"A", "B", "C"}));
    QVERIFY(pages->IsFormVisible(TToolPages::kLinesDelta));
    const QTableWidget* delta = pages->LinesDelta()->Grid();
    QCOMPARE(delta->rowCount(), 4);
    QCOMPARE(delta->item(0, 0)->text(), QStringLiteral("°"));
    QCOMPARE(delta->item(0, 3)->text(), QStringLiteral("C"));
    QVERIFY(pages->LinesDelta()->SexagesimalAction()->isVisible());
    pages->LinesDelta()->ChoosePage(LinesDeltaPage::Slope);
    QCOMPARE(delta->item(0, 0)->text(), QString());
    QVERIFY(!pages->LinesDelta()->SexagesimalAction()->isVisible());
    pages->LinesDelta()->ChoosePage(LinesDeltaPage::Angle);

    lines->SelectRow(1);
    lines->DeleteAction()->trigger();
    QCOMPARE(Column(lines->Grid(), 0), (QStringList{"A", "B"}));
    QCOMPARE(viewer.window.ProfileChart()->Marks().Objects().At(1).FitPoints.front().Abscissa >= 15.9f, true);
    QCOMPARE(delta->rowCount(), 3);
    QCOMPARE(delta->item(0, 2)->text(), QStringLiteral("B"));

    lines->SelectRow(0);
    lines->DeleteAction()->trigger();
    QCOMPARE(Column(lines->Grid(), 0), QStringList{"A"});
    QVERIFY(!pages->IsFormVisible(TToolPages::kLinesDelta));
  }

  // Every object form offers "&Add..." always and the row items only over
  // rows; "&Export..." waits for its dialog and says so; "&Clear" takes
  // its own kind alone.
  void popupsFollowTheGrid() {
    Viewer viewer(temp_.path());
    OpenDemo(viewer);
    TToolPages* pages = viewer.window.ToolPages();
    for (const ListForm form : {ListForm::Lines, ListForm::Circles, ListForm::Roughnesses, ListForm::Curves}) {
      TObjectToolForm* tool = pages->Objects(form);
      QVERIFY(tool->AddAction()->isEnabled());
      QVERIFY(!tool->DeleteAction()->isEnabled());
      QVERIFY(!tool->ClearAction()->isEnabled());
      QVERIFY(!tool->PropertiesAction()->isEnabled());
      QVERIFY(!tool->ExportAction()->isEnabled());
      QVERIFY(tool->ExportAction()->toolTip().contains(QStringLiteral("later")));
    }
    Place(viewer, TToolBox2D::kLineObject, 0.5, 4.5);
    Place(viewer, TToolBox2D::kRoughnessObject, 16, 21);
    TObjectToolForm* lines = pages->Objects(ListForm::Lines);
    QVERIFY(lines->DeleteAction()->isEnabled());
    QVERIFY(lines->ClearAction()->isEnabled());
    QVERIFY(lines->PropertiesAction()->isEnabled());
    QVERIFY(!lines->ExportAction()->isEnabled());
    QVERIFY(!pages->Objects(ListForm::Circles)->DeleteAction()->isEnabled());

    lines->ClearAction()->trigger();
    QVERIFY(!lines->Grid()->isVisibleTo(lines));
    QVERIFY(!lines->DeleteAction()->isEnabled());
    TObjectToolForm* roughnesses = pages->Objects(ListForm::Roughnesses);
    // A clear by kind keeps the other kinds' names.
    QCOMPARE(Column(roughnesses->Grid(), 0), QStringList{"B"});
    QVERIFY(roughnesses->DeleteAction()->isEnabled());

    // The points' form in profile analysis adds and edits points too.
    TPointsToolForm* points = pages->Points();
    QVERIFY(points->AddAction()->isVisible());
    QVERIFY(points->AddAction()->isEnabled());
    QVERIFY(!points->PropertiesAction()->isEnabled());
    QVERIFY(!points->ExportAction()->isVisible());
  }

  // A circle over two points cannot be fitted: nothing is made and the
  // status bar says why.
  void refusedFitSaysWhyInTheStatusBar() {
    Viewer viewer(temp_.path());
    OpenDemo(viewer);
    TProfileChart* chart = viewer.window.ProfileChart();
    const double step = chart->ObjectContext().ProfileStep;
    Place(viewer, TToolBox2D::kCircleObject, 27, 27 + step);
    QCOMPARE(chart->Marks().ObjectCount(), 0);
    QVERIFY(viewer.window.InfoText().contains(QStringLiteral("circle"), Qt::CaseInsensitive));
    QVERIFY(!viewer.window.ToolPages()->Objects(ListForm::Circles)->Grid()->isVisibleTo(
        viewer.window.ToolPages()->Objects(ListForm::Circles)));
  }

  // The forms' and the tool box's items open their dialogs; "C&lear"
  // empties the processing list.
  void dialogsOpenFromTheFormsAndTheToolBox() {
    Viewer viewer(temp_.path());
    OpenDemo(viewer);
    Place(viewer, TToolBox2D::kLineObject, 0.5, 4.5);
    TObjectToolForm* lines = viewer.window.ToolPages()->Objects(ListForm::Lines);
    lines->AddAction()->trigger();
    QVERIFY(viewer.window.AddObjectDialog()->isVisible());
    viewer.window.AddObjectDialog()->reject();
    lines->SelectRow(0);
    lines->PropertiesAction()->trigger();
    QVERIFY(viewer.window.ObjectPropertiesDialog()->isVisible());
    viewer.window.ObjectPropertiesDialog()->reject();

    TToolBox2D* toolBox = viewer.window.ToolBox2D();
    toolBox->ProcessingAddAction()->trigger();
    QVERIFY(viewer.window.ProcessingAddDialog()->isVisible());
    viewer.window.ProcessingAddDialog()->Ok();
    QCOMPARE(viewer.window.Processing().Objects().Count(), 1u);
    toolBox->ProcessingClearAction()->trigger();
    QCOMPARE(viewer.window.Processing().Objects().Count(), 0u);
    toolBox->ProcessingCalculateAction()->trigger();
    QVERIFY(viewer.window.ProcessingCalculateDialog()->isVisible());
    viewer.window.ProcessingCalculateDialog()->reject();
    // "Transformation" turns the profile by the line objects.
    toolBox->TransformationAction()->trigger();
    QComboBox* lineA = viewer.window.TransformationDialog()->LineAField();
    QCOMPARE(lineA->count(), 2);
    QCOMPARE(lineA->itemText(0), QStringLiteral("A"));
    QCOMPARE(lineA->itemText(1), QStringLiteral("Base"));
    viewer.window.TransformationDialog()->reject();
  }

  // A one-line job is its own profile: the dialogs build on it as on a
  // cut. A hump peaking at column 20 and falling to its low at the end.
  void oneLineJobTakesTheConstructions() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    const auto hump = [](int c, int) { return 0.5f - 0.0005f * static_cast<float>((c - 20) * (c - 20)); };
    QVERIFY(viewer.window.OpenJob(WriteJob(MakeGridJob(60, 1, hump), temp_.filePath(QStringLiteral("line.job")))));
    TProfileChart* chart = viewer.window.ProfileChart();
    QVERIFY(chart->HasProfile() && !chart->ShowsOwnProfile());  // the job's holder, no cut

    // "Custom" over "Absolute" (the only curve): "Highest", then "Lowest".
    TAddPointDialog* addPoint = viewer.window.AddPointDialog();
    const std::pair<int, int> extremes[] = {{1, 20}, {0, 59}};
    for (const auto& [method, index] : extremes) {
      viewer.window.ToolPages()->Points()->AddAction()->trigger();
      QVERIFY(addPoint->isVisible());
      addPoint->Pages()->setCurrentIndex(static_cast<int>(AddPointPage::Custom));
      QCOMPARE(addPoint->CurveField()->currentText(), QStringLiteral("Absolute"));
      addPoint->ExtremeMethodField()->setCurrentIndex(method);
      addPoint->Ok();
      QVERIFY(!addPoint->isVisible());
      QCOMPARE(chart->Marks().Points().Items().back().Index, index);
    }
    QCOMPARE(viewer.window.ToolPages()->Points()->Grid()->rowCount(), 2);

    // "Line through points" from the top to the low end.
    TObjectToolForm* lines = viewer.window.ToolPages()->Objects(ListForm::Lines);
    lines->AddAction()->trigger();
    TAddObjectDialog* addObject = viewer.window.AddObjectDialog();
    QVERIFY(addObject->isVisible());
    addObject->Pages()->setCurrentIndex(static_cast<int>(AddObjectPage::LineThroughPoints));
    addObject->PointAField()->setCurrentIndex(0);
    addObject->PointBField()->setCurrentIndex(1);
    addObject->Ok();
    QCOMPARE(chart->Marks().ObjectCount(), 1);
    const auto& line = static_cast<const viewer::TProfileLineObject&>(chart->Marks().Objects().At(0));
    QCOMPARE(line.Kind(), viewer::ObjectKind::Line);
    const double step = chart->ObjectContext().ProfileStep;
    const double slope = (static_cast<double>(hump(59, 0)) - static_cast<double>(hump(20, 0))) / (39 * step);
    QVERIFY2(std::abs(line.Slope - slope) < 1e-4 * std::abs(slope), qPrintable(QString::number(line.Slope)));
    QCOMPARE(lines->Grid()->rowCount(), 1);

    viewer.window.ToolBox2D()->ProcessingCalculateAction()->trigger();
    QVERIFY(viewer.window.ProcessingCalculateDialog()->isVisible());
    viewer.window.ProcessingCalculateDialog()->reject();
  }

  // The cut-off chosen in "Object Properties" refilters the standard
  // figures of the roughness row; one too long for the range falls back to
  // unfiltered figures, and the row's tooltip says why.
  void cutoffChangesTheRoughnessRow() {
    Viewer viewer(temp_.path());
    OpenDemo(viewer);
    Place(viewer, TToolBox2D::kRoughnessObject, 35.5, 39.5);
    TObjectToolForm* form = viewer.window.ToolPages()->Objects(ListForm::Roughnesses);
    const QTableWidget* grid = form->Grid();
    constexpr int kCutoffColumn = 6;
    QCOMPARE(grid->horizontalHeaderItem(kCutoffColumn)->text(), QStringLiteral("λc"));
    QVERIFY(!grid->isColumnHidden(kCutoffColumn));
    QCOMPARE(grid->item(0, kCutoffColumn)->text(), QStringLiteral("0.8 mm"));
    QVERIFY(grid->item(0, kCutoffColumn)->toolTip().isEmpty());

    struct Step {
      int choice;
      const char* cutoff;
      bool note;
    };
    const Step steps[] = {{5, "none", false}, {3, "none", true}, {2, "0.8 mm", false}};
    for (const Step& step : steps) {
      form->SelectRow(0);
      form->PropertiesAction()->trigger();
      TObjectPropertiesDialog* properties = viewer.window.ObjectPropertiesDialog();
      QVERIFY(properties->isVisible());
      QVERIFY(!properties->CutoffField()->isHidden());
      properties->CutoffField()->setCurrentIndex(step.choice);
      properties->Ok();
      QVERIFY(!properties->isVisible());
      QCOMPARE(grid->item(0, kCutoffColumn)->text(), QString::fromLatin1(step.cutoff));
      QCOMPARE(grid->item(0, kCutoffColumn)->toolTip().contains(QStringLiteral("Unfiltered instead")), step.note);
      const auto& rough = static_cast<const viewer::TProfileRoughnessObject&>(
          viewer.window.ProfileChart()->Marks().Objects().At(0));
      const std::vector<std::string> iso = viewer::IsoRoughnessValues(rough.Iso, viewer.factory.Units());
      QCOMPARE(grid->item(0, kCutoffColumn + 1)->text(), QString::fromStdString(iso[0]));  // ISO Ra
      QCOMPARE(grid->item(0, kCutoffColumn + 8)->text(), QString::fromStdString(iso[7]));  // Rku
    }
  }

  // "Point on Object" where a line and a roughness line overlap offers
  // both; the point goes on the one chosen.
  void pointOnObjectOffersTheObjectsHoldingIt() {
    Viewer viewer(temp_.path());
    OpenDemo(viewer);
    Place(viewer, TToolBox2D::kLineObject, 0.5, 4.5);
    Place(viewer, TToolBox2D::kRoughnessObject, 1, 4);
    viewer.window.ToolBox2D()->ToolAction(TToolBox2D::kPointOnObject)->trigger();
    TProfileChart* chart = viewer.window.ProfileChart();
    Click(chart->Plot(), chart->PixelOfAbscissa(2));
    QMenu* menu = chart->PointOnObjectMenu();
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("A"));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("B"));
    const std::size_t before = chart->Marks().Points().Count();
    menu->actions()[1]->trigger();
    menu->hide();
    QCOMPARE(chart->Marks().Points().Count(), before + 1);
    const viewer::TPointEx& point = chart->Marks().Points().Items().back();
    QCOMPARE(point.OnObjectId, chart->Marks().Objects().At(1).Id);
    QCOMPARE(viewer.window.ToolPages()->Points()->Grid()->rowCount(), static_cast<int>(before + 1));
  }

  // A free line across the map measures along "L": the read-out, the
  // points' column and the first delta page.
  void freeProfileNamesItsAbscissaL() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(demoJob_));
    const viewer::TZHolder& map = viewer.factory.Holder();
    viewer::TCutResult cut = viewer::ProfileBetweenPoints(map, viewer::BadNeighbour::MakesBad,
                                                          viewer::ProfileInterpolation::Auto,
                                                          {map.PointsX - 1, map.PointsY - 1}, {0, 0});
    QVERIFY(cut.Cut);
    viewer.window.ShowCutProfile(std::move(*cut.Cut));
    TToolPages* pages = viewer.window.ToolPages();
    QCOMPARE(viewer.window.Readouts()->Label(TReadoutBar::X), QStringLiteral("L"));
    QCOMPARE(pages->Points()->Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("L"));
    QCOMPARE(pages->PointsDelta()->PageText(viewer::DeltaKind::X), QStringLiteral("&L"));

    CutThroughBlockAndCap(viewer);
    QCOMPARE(viewer.window.Readouts()->Label(TReadoutBar::X), QStringLiteral("X"));
    QCOMPARE(pages->Points()->Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("X"));
    QCOMPARE(pages->PointsDelta()->PageText(viewer::DeltaKind::X), QStringLiteral("&X"));
  }

  void pictures_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("large") << QSize(1280, 900) << QStringLiteral("1280x900");
    QTest::newRow("station screen") << QSize(800, 600) << QStringLiteral("800x600");
  }

  // A line on the plate, a second on the block, a circle on the cap, a
  // roughness object on the plate beyond it and a line on the cap's flank;
  // the window and each table.
  void pictures() {
    QFETCH(QSize, size);
    QFETCH(QString, suffix);
    Viewer viewer(temp_.path());
    viewer.window.resize(size);
    OpenDemo(viewer);
    Place(viewer, TToolBox2D::kLineObject, 0.5, 4.5);
    Place(viewer, TToolBox2D::kLineObject, 6, 14);
    Place(viewer, TToolBox2D::kCircleObject, 24.5, 29.5);
    Place(viewer, TToolBox2D::kRoughnessObject, 35.5, 39.5);
    Place(viewer, TToolBox2D::kLineObject, 20.5, 22.5);  // the cap's flank
    TProfileChart* chart = viewer.window.ProfileChart();
    QCOMPARE(chart->Marks().ObjectCount(), 5);
    TToolPages* pages = viewer.window.ToolPages();
    pages->setCurrentIndex(TToolPages::kLines);
    QCoreApplication::processEvents();
    Save(viewer.window, QStringLiteral("viewer-profile-objects-%1.png").arg(suffix));
    const std::pair<TToolPages::Form, const char*> tables[] = {{TToolPages::kLines, "lines"},
                                                               {TToolPages::kCircles, "circles"},
                                                               {TToolPages::kRoughnesses, "roughness"},
                                                               {TToolPages::kLinesDelta, "lines-delta"}};
    for (const auto& [form, name] : tables) {
      pages->setCurrentIndex(form);
      QCoreApplication::processEvents();
      Save(*pages, QStringLiteral("viewer-profile-objects-%1-%2.png").arg(QLatin1String(name), suffix));
    }
    // The standard roughness figures lie right of the object's own: the
    // form scrolled to "λc", then to its end.
    pages->setCurrentIndex(TToolPages::kRoughnesses);
    const QTableWidget* roughness = pages->Objects(ListForm::Roughnesses)->Grid();
    QScrollBar* across = roughness->horizontalScrollBar();
    constexpr int kCutoffColumn = 6;
    across->setValue(roughness->horizontalScrollMode() == QAbstractItemView::ScrollPerItem
                         ? kCutoffColumn
                         : roughness->horizontalHeader()->sectionPosition(kCutoffColumn));
    QCoreApplication::processEvents();
    Save(*pages, QStringLiteral("viewer-profile-objects-roughness-iso-%1.png").arg(suffix));
    across->setValue(across->maximum());
    QCoreApplication::processEvents();
    Save(*pages, QStringLiteral("viewer-profile-objects-roughness-iso-end-%1.png").arg(suffix));
    pages->setCurrentIndex(TToolPages::kLinesDelta);
    pages->LinesDelta()->SexagesimalAction()->setChecked(true);
    Save(*pages, QStringLiteral("viewer-profile-objects-lines-delta-sexagesimal-%1.png").arg(suffix));
  }
};

QTEST_MAIN(ObjectFormsWindowTest)
#include "object_forms_window_test.moc"
