// Levelling in the viewer's window under the offscreen platform: the
// "Level" menu of ToolBox 3D, the "Three Points" dialog with its refusals,
// the refreshed views, and Undo. Saves pictures of the menu, the dialog and
// a levelled demo part into the build tree for a person to look at.
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <cmath>

#include "scripted_dialogs.h"
#include "test_jobs.h"
#include "test_viewer.h"
#include "viewer/z_holder.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/level_commands.h"
#include "viewer_ui/main_window.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/three_point_input.h"
#include "viewer_ui/three_points_dialog.h"
#include "viewer_ui/tool_boxes.h"
#include "viewer_ui/viewer_factory.h"

using namespace viewer_ui;
using namespace viewer_ui::testing;

namespace {

// A tilted map, 0.02 mm per column and -0.01 per line (0.1 mm steps), with
// a small bump in the middle and one bad point.
float Tilted(int column, int line) {
  if (column == 3 && line == 4) return jobfile::kBadZ;
  const float bump = (column - 20) * (column - 20) + (line - 15) * (line - 15) < 16 ? 0.005f : 0.0f;
  return 0.5f + 0.02f * static_cast<float>(column) - 0.01f * static_cast<float>(line) + bump;
}

void SavePicture(QWidget& widget, const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  QVERIFY(widget.grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name)));
}

}  // namespace

class LevelWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir temp_;
  QString tiltedJob_;
  QString micronJob_;
  QString allBadJob_;

 private slots:
  void initTestCase() {
    QVERIFY(temp_.isValid());
    tiltedJob_ = WriteJob(MakeGridJob(40, 30, Tilted), temp_.filePath(QStringLiteral("tilted.job")));
    micronJob_ = WriteJob(MakeGridJob(40, 30, Tilted, jobfile::kUnitsMicrometres),
                          temp_.filePath(QStringLiteral("tilted_um.job")));
    allBadJob_ = WriteJob(MakeGridJob(5, 4, [](int, int) { return jobfile::kBadZ; }),
                          temp_.filePath(QStringLiteral("all_bad.job")));
  }

  void planeLevelsTheMapRefreshesTheViewsAndUndoes() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(tiltedJob_));
    const std::vector<float> before = viewer.factory.Holder().Z();
    const QImage viewBefore = viewer.window.Area()->TopView()->Image().copy();
    const float rangeBefore = viewer.factory.Holder().RangeZ;

    viewer.window.ToolBox3D()->LevelPlaneAction()->trigger();
    const viewer::TZHolder& holder = viewer.factory.Holder();
    // Only the bump is left: the holder was rebuilt on the new heights.
    QVERIFY2(holder.RangeZ < 0.0052f, qPrintable(QString::number(static_cast<double>(holder.RangeZ))));
    QVERIFY(holder.RangeZ < rangeBefore / 100);
    QCOMPARE(holder.Z()[4 * 40 + 3], jobfile::kBadZ);
    QCOMPARE(holder.BadPoints, 1);
    QVERIFY(viewer.window.Area()->TopView()->Image() != viewBefore);
    QVERIFY(viewer.window.Action(QStringLiteral("undo"))->isEnabled());
    QVERIFY2(viewer.window.InfoText().startsWith(QStringLiteral("Levelled by the plane of 1199 good points")),
             qPrintable(viewer.window.InfoText()));

    viewer.window.Action(QStringLiteral("undo"))->trigger();
    QVERIFY(viewer.factory.Holder().Z() == before);
    QCOMPARE(viewer.window.Area()->TopView()->Image(), viewBefore);
    QVERIFY(!viewer.window.Action(QStringLiteral("undo"))->isEnabled());
  }

  void mapWithoutGoodPointsIsLeftAlone() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(allBadJob_));
    viewer.window.ToolBox3D()->LevelPlaneAction()->trigger();
    QCOMPARE(viewer.dialogs.informations, QStringList{QStringLiteral("The map has no good point to level.")});
    QVERIFY(!viewer.factory.Holder().HasUndo());
  }

  void threePointsStartAtTheCornersRefuseAndLevel() {
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(micronJob_));
    const std::vector<float> before = viewer.factory.Holder().Z();
    viewer.window.ToolBox3D()->LevelThreePointsAction()->trigger();
    TThreePointsDialog* dialog = viewer.window.Level()->ThreePointsDialog();
    QVERIFY(dialog->isVisible());
    const ThreePointTexts corners = CornerTexts(viewer.factory.Holder(), viewer.factory.Units());
    QVERIFY(dialog->Texts() == corners);
    QCOMPARE(QString::fromStdString(corners[2]).toDouble(), 3900.0);  // the last column, in µm

    // A point beyond the map is refused in the display unit; nothing changes.
    dialog->SetText(2, QStringLiteral("5000"));
    dialog->Apply();
    QVERIFY(dialog->isVisible());
    QVERIFY2(dialog->RefusalText().startsWith(QStringLiteral("Point 2: X 5000 µm lies outside the map")),
             qPrintable(dialog->RefusalText()));
    QVERIFY(viewer.factory.Holder().Z() == before);
    QVERIFY(!viewer.factory.Holder().HasUndo());
    SavePicture(*dialog, QStringLiteral("viewer-level-three-points-refused.png"));

    // Three corners of the tilted map: it levels to (nearly) zero, the bump kept.
    dialog->SetTexts(corners, QStringLiteral("µm"));
    dialog->Apply();
    QVERIFY(!dialog->isVisible());
    const viewer::TZHolder& holder = viewer.factory.Holder();
    QVERIFY(std::fabs(holder.Z()[0]) < 1e-6f);
    QVERIFY(std::fabs(holder.Z()[29 * 40 + 39]) < 1e-6f);
    QVERIFY(std::fabs(holder.Z()[15 * 40 + 20] - 0.005f) < 1e-6f);
    QVERIFY(viewer.window.Action(QStringLiteral("undo"))->isEnabled());
    viewer.window.Undo();
    QVERIFY(viewer.factory.Holder().Z() == before);
  }

  // Pictures: the menu, the dialog as it opens, and the demo part levelled.
  void picturesOfTheMenuTheDialogAndALevelledPart() {
    const QString job = temp_.filePath(QStringLiteral("demo.job"));
    QProcess tool;
    tool.start(QStringLiteral(DEMO_JOB_PROGRAM), QStringList{job});
    QVERIFY(tool.waitForFinished(60000) && tool.exitCode() == 0);
    Viewer viewer(temp_.path());
    viewer.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.window));
    QVERIFY(viewer.window.OpenJob(job));

    QToolButton* levelButton = nullptr;
    for (QToolButton* button : viewer.window.ToolBox3D()->findChildren<QToolButton*>()) {
      if (button->text() == QStringLiteral("Level")) levelButton = button;
    }
    QVERIFY(levelButton != nullptr && levelButton->menu() != nullptr);
    QMenu* menu = levelButton->menu();
    menu->popup(levelButton->mapToGlobal(QPoint(0, levelButton->height())));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    SavePicture(*menu, QStringLiteral("viewer-level-menu.png"));
    menu->hide();

    viewer.window.ToolBox3D()->LevelThreePointsAction()->trigger();
    TThreePointsDialog* dialog = viewer.window.Level()->ThreePointsDialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    SavePicture(*dialog, QStringLiteral("viewer-level-three-points.png"));
    dialog->hide();

    viewer.window.ToolBox3D()->LevelPlaneAction()->trigger();
    QCoreApplication::processEvents();
    SavePicture(viewer.window, QStringLiteral("viewer-level-plane.png"));
  }
};

QTEST_MAIN(LevelWindowTest)
#include "level_window_test.moc"
