// Points and levels in the area analysis, driven as the operator does: clicks
// on the top view with either tool, the tool forms' popups, the view's popup
// menu, and what clears the points.
#include <QAction>
#include <QMouseEvent>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "test_jobs.h"
#include "test_viewer.h"
#include "viewer/area_levels.h"
#include "viewer/area_points.h"
#include "viewer/z_holder.h"
#include "viewer_ui/area_marks.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/mark_tool_forms.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/thumbnail_control.h"
#include "viewer_ui/tool_boxes.h"
#include "viewer_ui/tool_pages.h"

using namespace viewer_ui;
using namespace viewer_ui::testing;

namespace {

// Gathers one column's texts, top row first, into a list so they can be compared in one check;
// every row must hold an item in that column, because item() is used without a check.
QStringList Column(const QTableWidget* grid, int column) {
  QStringList texts;
  for (int row = 0; row < grid->rowCount(); ++row) texts << grid->item(row, column)->text();
  return texts;
}

// Finds a tool box action by its exact visible text, or gives nullptr when none matches; callers
// trigger the result at once, so the text must match the menu exactly.
QAction* ToolAction(TToolBox3D* toolBox, const QString& text) {
  for (QAction* action : toolBox->actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

}  // namespace

// Each slot opens the job in a new Session, so points and levels never carry over from one slot to
// the next; only the job file written by initTestCase is shared.
class AreaMarksWindowTest : public QObject {
  Q_OBJECT

 private:
  // Holds the job file for every slot and is also the folder each Session's viewer is created
  // with.
  QTemporaryDir temp_;
  QString areaJob_;  // 10 x 10, height 0.01 x column + 0.1 x line, a bad point at (2, 7)

  struct Session {
    // Shows the window and then keeps the top view, which every helper below sends its events to.
    explicit Session(const QString& folder) : viewer(folder) {
      viewer.window.show();
      topView = viewer.window.Area()->TopView();
    }
    // Clicks the centre of a grid cell of the top view.
    void Click(int column, int line, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      // Centre turns the cell into a pixel, so a click follows the view's current window and zoom.
      QTest::mouseClick(topView, button, modifiers, Centre(column, line));
    }
    void Move(int column, int line, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
      const QPoint at = Centre(column, line);
      // A move with no button pressed, carrying only the modifiers; sendEvent delivers it
      // synchronously, so the cross-hair has already moved when Move returns.
      QMouseEvent event(QEvent::MouseMove, at, topView->mapToGlobal(at), Qt::NoButton, Qt::NoButton, modifiers);
      QCoreApplication::sendEvent(topView, &event);
    }
    QPoint Centre(int column, int line) {
      const PixelPoint at = CentreOfCell(topView->Window(), viewer.factory.Holder().PointsY, {column, line});
      return {at.X, at.Y};
    }
    QRgb PixelOfCell(int column, int line) {
      const PixelPoint at = CentreOfCell(topView->Window(), viewer.factory.Holder().PointsY, {column, line});
      // The mask drops the alpha byte that QImage::pixel returns, so the result can be compared
      // directly with level.PixelColor.
      return topView->Image().pixel(at.X, at.Y) & 0xFFFFFFu;
    }
    // Declared before topView and built in the constructor's initializer list; topView stays null
    // until the constructor body has shown the window.
    Viewer viewer;
    TRenderControl* topView = nullptr;
  };

 private slots:
  void initTestCase() {
    QVERIFY(temp_.isValid());
    // Each cell's height can be read off its numbers: cell (3, 4) holds 0.03 + 0.4 = 0.43 and cell
    // (8, 1) holds 0.08 + 0.1 = 0.18.
    areaJob_ = WriteJob(MakeGridJob(10, 10, [](int c, int l) {
                          if (c == 2 && l == 7) return jobfile::kBadZ;
                          return 0.01f * static_cast<float>(c) + 0.1f * static_cast<float>(l);
                        }),
                        temp_.filePath(QStringLiteral("area.job")));
  }

  void pointToolPlacesNamedPointsWithTheirCellsValues() {
    Session s(temp_.path());
    QVERIFY(s.viewer.window.OpenJob(areaJob_));
    TToolPages* pages = s.viewer.window.ToolPages();
    QVERIFY(pages->Points()->Grid()->isHidden());
    QVERIFY(!pages->Points()->DeleteAction()->isEnabled());

    // With the default point tool each left click adds a point, named a, b, c in click order,
    // including the one on the bad cell.
    s.Click(3, 4);
    s.Click(8, 1);
    s.Click(2, 7);  // the bad cell
    const QTableWidget* grid = pages->Points()->Grid();
    QVERIFY(!grid->isHidden());
    // Column 0 holds the names.
    QCOMPARE(Column(grid, 0), (QStringList{"a", "b", "c"}));
    // 0.1 mm steps from 0: cell (3, 4) is X 0.3, Y 0.4, height 0.43.
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("0.3"));
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("0.4"));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("0.43"));
    QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("7"));     // SNR (column + line)
    QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("1003"));  // total 1000 + column
    QCOMPARE(grid->item(2, 3)->text(), QStringLiteral("(Bad)"));
    QVERIFY(!(grid->item(0, 1)->flags() & Qt::ItemIsSelectable));  // only names can be chosen

    // Two points make the delta tool appear: "Z" page, b minus a in column b, row a.
    QVERIFY(pages->IsFormVisible(TToolPages::kPointsDelta));
    // Rows and columns 1 to 3 stand for a, b and c; cell (0, 0) shows the unit of the page being
    // shown.
    const QTableWidget* delta = pages->PointsDelta()->Grid();
    QCOMPARE(delta->item(0, 0)->text(), QStringLiteral("mm"));
    QCOMPARE(delta->item(1, 2)->text(), QStringLiteral("-0.25"));  // 0.18 - 0.43
    // Row b, column a gives a minus b: the same difference with the opposite sign.
    QCOMPARE(delta->item(2, 1)->text(), QStringLiteral("0.25"));
    QCOMPARE(delta->item(1, 3)->text(), QStringLiteral("(Bad)"));
    QCOMPARE(delta->item(1, 1)->text(), QString());  // the hatched diagonal
    // Choosing a page refills the same grid, so the pointer taken above still reads the shown
    // values.
    pages->PointsDelta()->ChoosePage(viewer::DeltaKind::Distance);
    QCOMPARE(delta->item(1, 2)->text(), QStringLiteral("0.5831"));  // hypot(0.5, 0.3) = 0.583095
    pages->PointsDelta()->ChoosePage(viewer::DeltaKind::Snr);
    // The SNR page shows its unit in the same corner cell.
    QCOMPARE(delta->item(0, 0)->text(), QStringLiteral("%"));
    QCOMPARE(delta->item(1, 2)->text(), QStringLiteral("2"));  // 9 - 7

    // The names are drawn inside the view, apart from each other.
    const std::vector<QRect>& labels = s.topView->LabelRects();
    QCOMPARE(labels.size(), std::size_t{3});
    for (std::size_t i = 0; i < labels.size(); ++i) {
      QVERIFY(s.topView->rect().contains(labels[i]));
      // Each pair is checked once: every label against each earlier one.
      for (std::size_t j = 0; j < i; ++j) QVERIFY(!labels[i].intersects(labels[j]));
    }
  }

  // With Ctrl held the cross-hair keeps to one axis; the click acts where
  // the cross-hair is, not where the mouse is.
  void clickActsAtTheLockedCrossHair() {
    Session s(temp_.path());
    QVERIFY(s.viewer.window.OpenJob(areaJob_));
    s.Move(2, 5);
    s.Move(4, 5, Qt::ControlModifier);  // along the line: Y is held
    s.Click(6, 8, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(s.viewer.window.Marks()->Points().Count(), std::size_t{1});
    const viewer::TPointEx& point = s.viewer.window.Marks()->Points().Items()[0];
    QCOMPARE(point.Index, 6);
    QCOMPARE(point.Line, 5);
    s.Click(7, 1);  // released: the mouse decides again
    QCOMPARE(s.viewer.window.Marks()->Points().Items()[1].Line, 1);
  }

  void sixteenPointsAndLevelsAtMost() {
    Session s(temp_.path());
    QVERIFY(s.viewer.window.OpenJob(areaJob_));
    // Clicks cells (0..9, 0) and then (0..6, 1), 17 in all; the 17th is refused.
    for (int i = 0; i < 17; ++i) s.Click(i % 10, i / 10);
    QCOMPARE(s.viewer.window.Marks()->Points().Count(), std::size_t{16});
    // The sixteenth point is named p, the sixteenth letter.
    QCOMPARE(s.viewer.window.ToolPages()->Points()->Grid()->item(15, 0)->text(), QStringLiteral("p"));

    // Switches the top view to the level tool, as the next check confirms.
    ToolAction(s.viewer.window.ToolBox3D(), QStringLiteral("Level Object"))->trigger();
    QCOMPARE(s.topView->CurrentTool(), TRenderControl::Tool::LevelObject);
    for (int i = 0; i < 17; ++i) s.Click(i % 10, 9 - i / 10);
    // Levels are kept in the holder, capped at 16 like points, and the levels form shows one row
    // for each.
    QCOMPARE(s.viewer.factory.Holder().Levels.Items.size(), std::size_t{16});
    QCOMPARE(s.viewer.window.ToolPages()->Levels()->Grid()->rowCount(), 16);
    QCOMPARE(s.viewer.window.Marks()->Points().Count(), std::size_t{16});  // the level tool adds no point
  }

  void levelToolPaintsTheBandAndTheFormTakesItBack() {
    Session s(temp_.path());
    QVERIFY(s.viewer.window.OpenJob(areaJob_));
    s.viewer.window.Marks()->SeedColors(3);
    // Taken before any level exists, to compare with the colour after the level is deleted.
    const QRgb before = s.PixelOfCell(4, 5);
    ToolAction(s.viewer.window.ToolBox3D(), QStringLiteral("Level Object"))->trigger();
    s.Click(4, 5);  // height 0.54: line 5 from 0.50 to 0.58 lies inside its band
    const viewer::TZHolder& holder = s.viewer.factory.Holder();
    QCOMPARE(holder.Levels.Items.size(), std::size_t{1});
    const viewer::TLevel& level = holder.Levels.Items[0];
    // The level's centre is the clicked cell's own height, at index 5 * 10 + 4 = 54 in line-major
    // order.
    QCOMPARE(level.CentreZ, std::as_const(holder).Z()[5 * 10 + 4]);
    // Every painted cell holds a height strictly inside the band, and every
    // such cell is painted.
    for (int line = 0; line < 10; ++line) {
      for (int column = 0; column < 10; ++column) {
        const float z = std::as_const(holder).Z()[static_cast<std::size_t>(line * 10 + column)];
        const bool inside = !jobfile::IsBadZ(z) && level.Holds(z);
        // Painted means the cell's centre pixel equals the level's colour exactly.
        QCOMPARE(s.PixelOfCell(column, line) == level.PixelColor, inside);
      }
    }
    QVERIFY(s.PixelOfCell(4, 5) != before);
    const QTableWidget* grid = s.viewer.window.ToolPages()->Levels()->Grid();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("0.54"));
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("±0.05"));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("mm"));
    const QColor shown = grid->item(0, 0)->background().color();
    // Color keeps red in its low byte and blue in bits 16 to 23, the reverse of QRgb; the swatch
    // must show the same channels.
    QCOMPARE(shown.red(), static_cast<int>(level.Color & 0xFF));
    QCOMPARE(shown.blue(), static_cast<int>((level.Color >> 16) & 0xFF));

    TLevelsToolForm* form = s.viewer.window.ToolPages()->Levels();
    // Delete acts on the selected row, so a row is selected first.
    form->SelectRow(0);
    form->DeleteAction()->trigger();
    QVERIFY(holder.Levels.Items.empty());
    QCOMPARE(s.PixelOfCell(4, 5), before);  // recoloured without the level
    // With no level left the form hides its grid and offers nothing to clear.
    QVERIFY(form->Grid()->isHidden());
    QVERIFY(!form->ClearAction()->isEnabled());
  }

  void pointFormDeletesAndClears() {
    Session s(temp_.path());
    QVERIFY(s.viewer.window.OpenJob(areaJob_));
    // Points a (1, 1), b (5, 5) and c (8, 8).
    s.Click(1, 1);
    s.Click(5, 5);
    s.Click(8, 8);
    TPointsToolForm* form = s.viewer.window.ToolPages()->Points();
    form->SelectRow(1);
    // Deleting b renames the remaining points in order, so the former c becomes b.
    form->DeleteAction()->trigger();
    QCOMPARE(Column(form->Grid(), 0), (QStringList{"a", "b"}));
    QCOMPARE(form->Grid()->item(1, 1)->text(), QStringLiteral("0.8"));  // the former "c"
    form->ClearAction()->trigger();
    QCOMPARE(s.viewer.window.Marks()->Points().Count(), std::size_t{0});
    QVERIFY(form->Grid()->isHidden());
    // The delta form is shown only while at least two points exist.
    QVERIFY(!s.viewer.window.ToolPages()->IsFormVisible(TToolPages::kPointsDelta));
    // QTRY_VERIFY processes events while it polls, so the labels may disappear only after a later
    // redraw.
    QTRY_VERIFY(s.topView->LabelRects().empty());
  }

  void changesOfTheMapClearThePoints_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("flip") << QStringLiteral("flip");
    QTest::newRow("new job") << QStringLiteral("open");
    QTest::newRow("close") << QStringLiteral("close");
  }

  // Places two points and one level, then makes the one change of the map chosen by the data row.
  void changesOfTheMapClearThePoints() {
    QFETCH(QString, change);
    Session s(temp_.path());
    QVERIFY(s.viewer.window.OpenJob(areaJob_));
    s.Click(1, 1);
    s.Click(2, 2);
    ToolAction(s.viewer.window.ToolBox3D(), QStringLiteral("Level Object"))->trigger();
    s.Click(3, 3);
    if (change == QStringLiteral("flip")) {
      // Emits the tool box's flip signal directly, with flip kind 0.
      emit s.viewer.window.ToolBox3D()->FlipChosen(0);
    } else if (change == QStringLiteral("open")) {
      // Opening the same file again counts as a new job.
      QVERIFY(s.viewer.window.OpenJob(areaJob_));
    } else {
      s.viewer.window.CloseJob();
    }
    QCOMPARE(s.viewer.window.Marks()->Points().Count(), std::size_t{0});
    QCOMPARE(s.viewer.window.ToolPages()->Points()->Grid()->rowCount(), 0);
    // Levels belong to the map: a flip keeps them, a new job or none drops them.
    const std::size_t levels = change == QStringLiteral("flip") ? 1 : 0;
    QCOMPARE(s.viewer.factory.Holder().Levels.Items.size(), levels);
    QCOMPARE(s.viewer.window.ToolPages()->Levels()->Grid()->rowCount(), static_cast<int>(levels));
  }

  void popupMenuOffersProfilesAndExport() {
    Session s(temp_.path());
    QVERIFY(s.viewer.window.OpenJob(areaJob_));
    // The menu object exists before any right click, so its actions can be listed without showing
    // it.
    QMenu* menu = s.topView->PopupMenu();
    QStringList texts;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text();
    }
    // Separators are skipped, so only the visible items and their order are compared.
    QCOMPARE(texts, (QStringList{"X profile...", "Y profile...", "Profile...", "Export...", "Cancel"}));

    // Items are found by object name, whatever text they show.
    const auto item = [menu](const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); };
    // The window answers every item.
    s.Click(6, 2, Qt::RightButton);
    // The menu opens through the event loop, hence the polling.
    QTRY_VERIFY(menu->isVisible());
    for (const char* name : {"profileX", "profileY", "profileDialog", "export"}) QVERIFY2(item(name)->isEnabled(), name);
    menu->close();
    // Without a handler behind them the items say why they wait.
    s.topView->OnProfile = nullptr;
    s.topView->OnExport = nullptr;
    s.Click(6, 2, Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!item("profileX")->isEnabled());
    QVERIFY(!item("profileX")->toolTip().isEmpty());
    QVERIFY(!item("export")->isEnabled());
    QVERIFY(!item("export")->toolTip().isEmpty());
    // Cancel closes the menu without acting.
    item("cancel")->trigger();
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(s.viewer.window.Marks()->Points().Count(), std::size_t{0});  // a right click places nothing

    std::vector<std::pair<TRenderControl::ProfileChoice, GridCell>> asked;
    // Records each profile request with its choice and cell.
    s.topView->OnProfile = [&asked](TRenderControl::ProfileChoice choice, GridCell cell) { asked.emplace_back(choice, cell); };
    s.Click(6, 2, Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(item("profileX")->isEnabled());
    item("profileX")->trigger();
    menu->close();
    s.Click(4, 9, Qt::RightButton);
    item("profileY")->trigger();
    menu->close();
    // Each request carries the cell that was right-clicked: (6, 2) for X and (4, 9) for Y.
    QCOMPARE(asked.size(), std::size_t{2});
    QCOMPARE(asked[0].first, TRenderControl::ProfileChoice::AlongX);
    QCOMPARE(asked[0].second.Column, 6);
    QCOMPARE(asked[0].second.Line, 2);
    QCOMPARE(asked[1].first, TRenderControl::ProfileChoice::AlongY);
    QCOMPARE(asked[1].second.Column, 4);
    QCOMPARE(asked[1].second.Line, 9);
  }
};

// QTEST_MAIN creates the application and runs the private slots in order; the moc include is
// needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AreaMarksWindowTest)
#include "area_marks_window_test.moc"
