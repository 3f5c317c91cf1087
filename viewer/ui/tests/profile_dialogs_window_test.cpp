// The window's profile commands under the offscreen platform: the top
// view's popup cuts, the "Profile" dialog page by page, the
// "Transformation" dialog with its undo, and the File and Job menus' Import
// and Export Wizard.
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "jobfile/job.h"
#include "test_jobs.h"
#include "test_viewer.h"
#include "viewer/profile_cut.h"
#include "viewer_output/export.h"
#include "viewer_ui/area_marks.h"
#include "viewer_ui/area_view.h"
#include "viewer_ui/export_wizard_dialog.h"
#include "viewer_ui/filter_dialog.h"
#include "viewer_ui/help_browser.h"
#include "viewer_ui/profile_chart.h"
#include "viewer_ui/profile_dialog.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/tool_boxes.h"
#include "viewer_ui/transformation_dialog.h"

using namespace viewer_ui;
using namespace viewer_ui::testing;

namespace {

// Sends the move synchronously with no button held, so the top view has updated its cursor cell
// before the caller reads CursorCell or opens the popup at that place.
void MoveMouse(QWidget* widget, QPoint position) {
  QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Looks the popup's action up by object name among the top view's popup menu children; a name that
// matches nothing gives nullptr.
QAction* PopupItem(TMainWindow& window, const char* name) {
  return window.Area()->TopView()->PopupMenu()->findChild<QAction*>(QString::fromLatin1(name));
}

// Takes only the first Points entries of the holder's Z as the cut's heights, so any storage past
// Points never reaches a comparison.
std::vector<float> Heights(const viewer::TProfile& cut) {
  const viewer::TZHolder& holder = cut.Holder();
  return std::vector<float>(holder.Z().begin(), holder.Z().begin() + holder.Points);
}

// z = column + 10 line over the 10 x 10 map, so a cut's heights say where
// it ran.
float Ramp(int column, int line) { return static_cast<float>(column + 10 * line); }

// Every label, check box and field of a dialog shows its whole text.
void CheckTextsFit(const QWidget& dialog) {
  // Hidden or empty labels are skipped, since they draw nothing that could be clipped.
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    // A mnemonic's "&" is not drawn.
    for (const QString& line : QString(label->text()).remove('&').split('\n')) {
      // Each line of a multi-line label is measured on its own, because the label only needs to be
      // as wide as its widest line.
      QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(line), qPrintable(line));
    }
  }
  for (const QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
    if (!box->isVisible()) continue;
    // A check box is held to its size hint, which covers both the indicator and the text.
    QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
  }
  for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    if (!edit->isVisible() || edit->text().isEmpty()) continue;
    // The field's own width, less a fixed 8 pixels, must hold the measured text.
    QVERIFY2(edit->width() - 8 >= edit->fontMetrics().horizontalAdvance(edit->text()), qPrintable(edit->text()));
  }
  for (const QComboBox* combo : dialog.findChildren<QComboBox*>()) {
    if (!combo->isVisible()) continue;
    // A combo box is held to its size hint, which Qt derives from its widest item, so the widest
    // choice must fit, not only the one shown.
    QVERIFY2(combo->width() >= combo->sizeHint().width(), qPrintable(combo->currentText()));
  }
}

// Creates SCREENSHOT_DIR if it is missing, then writes the widget's grab; QImage::save picks the
// image format from the name's suffix, so names end in ".png".
void SavePicture(QWidget& dialog, const QString& name) {
  const QDir folder(QStringLiteral(SCREENSHOT_DIR));
  QVERIFY(folder.mkpath(QStringLiteral(".")));
  QVERIFY(dialog.grab().save(folder.filePath(name)));
}

}  // namespace

// Each slot builds its own Viewer over the temporary folder, so no window state carries from one
// test to the next; only the area job written in initTestCase is shared.
class ProfileDialogsWindowTest : public QObject {
  Q_OBJECT

 private:
  // Every job, profile and export these tests write lives here and goes away with the test object.
  QTemporaryDir temp_;
  QString areaJob_;

  QString Path(const char* name) const { return temp_.filePath(QString::fromLatin1(name)); }

 private slots:
  void initTestCase() {
    QVERIFY(temp_.isValid());
    areaJob_ = WriteJob(MakeGridJob(10, 10, Ramp), Path("area.job"));
  }

  // Each row gives the popup action's object name and the cut direction the resulting profile must
  // report.
  void popupCutsAtTheCursorAndBackTo3DReturns_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("direction");
    QTest::newRow("X profile") << "profileX" << viewer::kAlongX;
    QTest::newRow("Y profile") << "profileY" << viewer::kAlongY;
  }

  void popupCutsAtTheCursorAndBackTo3DReturns() {
    QFETCH(QString, item);
    QFETCH(int, direction);
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    TRenderControl* topView = viewer.window.Area()->TopView();
    // Puts the cursor about three tenths across and halfway down; the expected heights are then
    // built from the cell the view reports, not from this pixel.
    MoveMouse(topView, QPoint(topView->width() * 3 / 10 + 2, topView->height() / 2));
    const GridCell cell = topView->CursorCell();
    QAction* action = PopupItem(viewer.window, qPrintable(item));
    QVERIFY(action != nullptr);
    action->trigger();

    const viewer::TProfile* cut = viewer.window.CutProfile();
    QVERIFY(cut != nullptr);
    QCOMPARE(cut->Direction(), direction);
    const std::vector<float> z = Heights(*cut);
    if (direction == viewer::kAlongX) {
      QCOMPARE(z.size(), std::size_t{10});
      QCOMPARE(z.front(), Ramp(0, cell.Line));
      QCOMPARE(z.back(), Ramp(9, cell.Line));
    } else {
      // A Y cut runs over all ten lines of the cursor's column: in column 3 it goes from 3 up to
      // 93.
      QCOMPARE(z.size(), std::size_t{10});
      QCOMPARE(z.front(), Ramp(cell.Column, 0));
      QCOMPARE(z.back(), Ramp(cell.Column, 9));
    }
    // Shown as a profile: the chart holds every point, ToolBox 2D replaces
    // ToolBox 3D and offers the transformation.
    QCOMPARE(viewer.window.ProfileChart()->PointCount(), static_cast<int>(z.size()));
    QVERIFY(!viewer.window.ToolBox2D()->isHidden());
    QVERIFY(viewer.window.ToolBox3D()->isHidden());
    QVERIFY(viewer.window.ToolBox2D()->TransformationAction()->isEnabled());
    QVERIFY(viewer.dialogs.errors.isEmpty());

    // Back to 3D must drop the cut and swap the tool boxes back, so the same popup can cut again.
    viewer.window.ToolBox2D()->BackTo3DAction()->trigger();
    QVERIFY(viewer.window.CutProfile() == nullptr);
    QVERIFY(!viewer.window.ToolBox3D()->isHidden());
    QVERIFY(viewer.window.ToolBox2D()->isHidden());
  }

  void profileDialogCutsOnEachPage() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    // The first mark (2, 1) is entry 0 of the point choices and the second (7, 5) is entry 1.
    QVERIFY(viewer.window.Marks()->AddPointAt({2, 1}));
    QVERIFY(viewer.window.Marks()->AddPointAt({7, 5}));
    TProfileDialog* dialog = viewer.window.ProfileDialog();

    // choose selects the page and sets its fields; first holds the expected first and last
    // heights; points is the expected length of the cut.
    struct Case {
      const char* name;
      std::function<void()> choose;
      std::vector<float> first;  // the cut's first and last heights
      std::size_t points;
    };
    const Case cases[] = {
        {"X, line 4", [&] { dialog->Pages()->setCurrentIndex(0); dialog->LineField()->setValue(4); },
         {Ramp(0, 3), Ramp(9, 3)}, 10},
        {"Y, column 6", [&] { dialog->Pages()->setCurrentIndex(1); dialog->ColumnField()->setValue(6); },
         {Ramp(5, 0), Ramp(5, 9)}, 10},
        {"through b, vertical",
         [&] {
           // Through b (7, 5) with orientation entry 1 cuts down column 7, so the heights run from
           // 7 to 97.
           dialog->Pages()->setCurrentIndex(2);
           dialog->ThroughPointField()->setCurrentIndex(1);
           dialog->OrientationField()->setCurrentIndex(1);
         },
         {Ramp(7, 0), Ramp(7, 9)}, 10},
        {"diagonal b to a, interpolation X",
         [&] {
           // A is set to b (7, 5) and B to a (2, 1), so the cut starts at Ramp(7, 5) = 57 and ends
           // at Ramp(2, 1) = 12.
           dialog->Pages()->setCurrentIndex(3);
           dialog->PointAField()->setCurrentIndex(1);
           dialog->PointBField()->setCurrentIndex(0);
           dialog->InterpolationField()->setCurrentIndex(1);
         },
         {Ramp(7, 5), Ramp(2, 1)}, 5},
    };
    // Each case reopens the dialog from the popup and ends with Back to 3D, so every cut starts
    // from the map.
    for (const Case& c : cases) {
      PopupItem(viewer.window, "profileDialog")->trigger();
      QVERIFY2(dialog->isVisible(), c.name);
      c.choose();
      dialog->Ok();
      QVERIFY2(!dialog->isVisible(), c.name);
      const viewer::TProfile* cut = viewer.window.CutProfile();
      QVERIFY2(cut != nullptr, c.name);
      const std::vector<float> z = Heights(*cut);
      QCOMPARE(z.size(), c.points);
      QCOMPARE(z.front(), c.first[0]);
      QCOMPARE(z.back(), c.first[1]);
      viewer.window.ToolBox2D()->BackTo3DAction()->trigger();
    }
    QVERIFY(viewer.dialogs.errors.isEmpty());
  }

  void profileDialogShowsTheCursorAndItsPlace() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    TRenderControl* topView = viewer.window.Area()->TopView();
    MoveMouse(topView, QPoint(topView->width() - 2, 1));  // the last column, the top line
    PopupItem(viewer.window, "profileDialog")->trigger();
    TProfileDialog* dialog = viewer.window.ProfileDialog();
    QCOMPARE(dialog->LineField()->maximum(), 10);
    QCOMPARE(dialog->ColumnField()->maximum(), 10);
    QCOMPARE(dialog->LineField()->value(), 10);
    QCOMPARE(dialog->ColumnField()->value(), 10);
    QCOMPARE(dialog->LineYField()->text(), QStringLiteral("0.9 mm"));
    QCOMPARE(dialog->ColumnXField()->text(), QStringLiteral("0.9 mm"));
    dialog->LineField()->setValue(2);
    QCOMPARE(dialog->LineYField()->text(), QStringLiteral("0.1 mm"));
    // Without points the point pages have no choice: OK closes, no profile.
    dialog->Pages()->setCurrentIndex(3);
    QCOMPARE(dialog->PointAField()->count(), 0);
    dialog->Ok();
    QVERIFY(!dialog->isVisible());
    QVERIFY(viewer.window.CutProfile() == nullptr);
  }

  void aNonWholeAngleStaysInTheDialog() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    QVERIFY(viewer.window.Marks()->AddPointAt({4, 4}));
    PopupItem(viewer.window, "profileDialog")->trigger();
    TProfileDialog* dialog = viewer.window.ProfileDialog();
    dialog->Pages()->setCurrentIndex(2);
    // The angle field only becomes enabled once orientation entry 2 is chosen, and it then starts
    // at 45.
    QVERIFY(!dialog->AngleField()->isEnabled());
    dialog->OrientationField()->setCurrentIndex(2);
    QVERIFY(dialog->AngleField()->isEnabled());
    QCOMPARE(dialog->AngleField()->text(), QStringLiteral("45"));
    dialog->AngleField()->selectAll();
    QTest::keyClicks(dialog->AngleField(), QStringLiteral("12.5"));
    dialog->Ok();
    // A value that is not a whole number is refused and leaves the dialog open, with no cut made.
    QVERIFY(dialog->isVisible());
    // The arrows followed the typing as far as it was a whole number.
    QCOMPARE(dialog->AngleField()->text(), QStringLiteral("12"));
    QVERIFY(viewer.window.CutProfile() == nullptr);
    dialog->AngleField()->selectAll();
    QTest::keyClicks(dialog->AngleField(), QStringLiteral("0"));
    dialog->Ok();
    QVERIFY(!dialog->isVisible());
    QVERIFY(viewer.window.CutProfile() != nullptr);
    QCOMPARE(Heights(*viewer.window.CutProfile()).front(), Ramp(0, 4));
  }

  void aRefusedCutIsToldAndTheDialogStays() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    // Two points on one grid point: a choice of two, but no line between.
    QVERIFY(viewer.window.Marks()->AddPointAt({3, 3}));
    QVERIFY(viewer.window.Marks()->AddPointAt({3, 3}));
    PopupItem(viewer.window, "profileDialog")->trigger();
    TProfileDialog* dialog = viewer.window.ProfileDialog();
    dialog->Pages()->setCurrentIndex(3);
    dialog->Ok();
    // The refusal shows exactly one error through the test viewer's dialogs, and the dialog stays
    // open for another choice.
    QCOMPARE(viewer.dialogs.errors.size(), 1);
    QVERIFY(!viewer.dialogs.errors.front().isEmpty());
    QVERIFY(dialog->isVisible());
    QVERIFY(viewer.window.CutProfile() == nullptr);
    // Closes the dialog that the refused cut left open.
    dialog->reject();
  }

  void transformationMovesAndOneUndoTakesItBack() {
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    MoveMouse(viewer.window.Area()->TopView(), QPoint(1, 1));
    PopupItem(viewer.window, "profileX")->trigger();
    QVERIFY(viewer.window.CutProfile() != nullptr);
    // The undo action only comes on after a change to the shown profile.
    QVERIFY(!viewer.window.Action("undo")->isEnabled());
    // The window asks this function for the dialog's choices: one entry "a" carrying 3, 0.3 and
    // 70.0, and an empty second list.
    viewer.window.SetTransformChoices([] { return TransformChoices{{{"a", 3, 0.3, 70.0}}, {}}; });
    viewer.window.ToolBox2D()->TransformationAction()->trigger();
    TTransformationDialog* dialog = viewer.window.TransformationDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->MovePointAField()->currentText(), QStringLiteral("a"));
    QCOMPARE(dialog->MovePointBField()->currentText(), QStringLiteral("Home"));
    QCOMPARE(dialog->LineAField()->currentText(), QStringLiteral("Base"));
    // Home onto a: a comes to (0, 0).
    dialog->MovePointAField()->setCurrentIndex(1);
    dialog->MovePointBField()->setCurrentIndex(0);
    // Ok applies the move and keeps the dialog open, so two Oks move the profile twice: point 3's
    // abscissa goes 0.3 → 0 → -0.3 and its height goes 93 → 23 → -47, which is Ramp(3, 9) - 140.
    dialog->Ok();
    dialog->Ok();
    QVERIFY(dialog->isVisible());
    QVERIFY(viewer.window.Action("undo")->isEnabled());
    const viewer::TProfile& profile = *viewer.window.CutProfile();
    QCOMPARE(profile.Abscissae()[3], -0.3f);
    QCOMPARE(profile.Holder().Z()[3], Ramp(3, 9) - 140.0f);
    dialog->reject();
    // One Undo takes back both moves at once; the values are read through the same reference, so
    // the window must restore them in the profile object it already holds.
    viewer.window.Undo();
    QCOMPARE(profile.Abscissae()[3], 0.3f);
    QCOMPARE(profile.Holder().Z()[3], Ramp(3, 9));
    QVERIFY(!viewer.window.Action("undo")->isEnabled());
  }

  // ToolBox 2D's filter acts on the profile shown; the map under it keeps
  // its spike, and Undo takes back the profile's filter.
  void theProfileFilterActsOnTheCutNotTheMap() {
    const QString spikeJob =
        WriteJob(MakeGridJob(9, 9, [](int c, int l) { return c == 4 && l == 4 ? 5.0f : 0.2f; }), Path("spike.job"));
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(spikeJob));
    viewer::TCutResult cut = viewer::XProfile(viewer.factory.Holder(), 4);
    QVERIFY(cut.Cut.has_value());
    viewer.window.ShowCutProfile(std::move(*cut.Cut));
    viewer.window.ToolBox2D()->FilterAction()->trigger();
    TFilterDialog* filter = viewer.window.Filter2D();
    filter->SetPage(TFilterDialog::kMedian);
    filter->Apply();
    // Every neighbour of the spike is 0.2, so the median replaces it with 0.2.
    QCOMPARE(viewer.window.CutProfile()->Holder().Z()[4], 0.2f);
    QCOMPARE(viewer.factory.Job().Z[4 * 9 + 4], 5.0f);
    QVERIFY(viewer.window.Action("undo")->isEnabled());
    viewer.window.Undo();
    QCOMPARE(viewer.window.CutProfile()->Holder().Z()[4], 5.0f);
    filter->close();
    viewer.window.ToolBox2D()->BackTo3DAction()->trigger();
    QCOMPARE(viewer.factory.Holder().Z()[4 * 9 + 4], 5.0f);
  }

  void importShowsAnExportedGridAsTheJob() {
    const QString text = Path("exported.txt");
    {
      // The exporting viewer lives in its own block, so it is destroyed before the importing
      // viewer starts.
      Viewer source(temp_.path());
      QVERIFY(source.window.OpenJob(areaJob_));
      const std::optional<std::string> failed =
          viewer_output::Export({source.factory.Job(), nullptr, source.factory.Holder().LengthX}, text.toStdString(),
                                viewer_output::ExportFormat::ImportText, {});
      // Export returns an error text on failure and nothing on success.
      QVERIFY2(!failed, failed ? failed->c_str() : "");
    }
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.Action("import")->isEnabled());
    // The queued answer stands in for the file the operator picks; askedFolders records the folder
    // the import dialog offered, here the Import folder under the viewer's path.
    viewer.dialogs.fileAnswers.push_back(text);
    viewer.window.Action("import")->trigger();
    QCOMPARE(viewer.dialogs.askedFolders.back(), temp_.filePath(QStringLiteral("Import")));
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Area);
    QCOMPARE(viewer.window.windowTitle(), QStringLiteral("Viewer - ") + text);
    const jobfile::TJob& job = viewer.factory.Job();
    QCOMPARE(job.PointsX, 10);
    QCOMPARE(job.PointsY, 10);
    QCOMPARE(job.Z[7 * 10 + 9], Ramp(9, 7));
    QVERIFY(viewer.dialogs.informations.isEmpty());
  }

  void aRefusedImportKeepsTheOpenJob_data() {
    // An empty content means no file is written, so the import is handed missing.txt, which does
    // not exist.
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QString>("named");       // what the message names
    QTest::newRow("a height that is no number")
        << QByteArray("Name x LengthX 1 WidthY 1 PointsX 2 PointsY 2 0.1 0.2 NAN 0.4\n") << "\"Z\"";
    QTest::newRow("too few heights") << QByteArray("Name x LengthX 1 WidthY 1 PointsX 2 PointsY 2 0.1\n") << "\"Z\"";
    QTest::newRow("a keyword out of place")
        << QByteArray("Name x WidthY 1 LengthX 1 PointsX 1 PointsY 1 0.1\n") << "\"LengthX\"";
    QTest::newRow("no such file") << QByteArray() << "missing.txt";
  }

  void aRefusedImportKeepsTheOpenJob() {
    QFETCH(QByteArray, content);
    QFETCH(QString, named);
    QString file = Path("missing.txt");
    if (!content.isEmpty()) {
      file = Path("refused.txt");
      QFile out(file);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(content);
    }
    Viewer viewer(temp_.path());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    QVERIFY(!viewer.window.ImportFile(file));
    // A refusal may arrive as either an information or an error, but exactly one message in total
    // is expected.
    QCOMPARE(viewer.dialogs.informations.size() + viewer.dialogs.errors.size(), 1);
    const QString message = (viewer.dialogs.informations + viewer.dialogs.errors).front();
    QVERIFY2(message.contains(named), qPrintable(message));
    QCOMPARE(viewer.window.Mode(), AnalysisMode::Area);
    // The job that was open before the import is still the open one, by its absolute path.
    QCOMPARE(QString::fromStdString(viewer.factory.Job().FileName), QFileInfo(areaJob_).absoluteFilePath());
  }

  void exportWizardOpensFromTheMenuAndThePopup() {
    Viewer viewer(temp_.path());
    // The wizard can only open once a job is loaded.
    QVERIFY(!viewer.window.Action("exportWizard")->isEnabled());
    QVERIFY(viewer.window.OpenJob(areaJob_));
    QVERIFY(viewer.window.Action("exportWizard")->isEnabled());
    // The same check runs for the File menu action and for the top view's popup entry "export".
    for (QAction* action : {viewer.window.Action("exportWizard"), PopupItem(viewer.window, "export")}) {
      action->trigger();
      auto* wizard = viewer.window.findChild<TExportWizardDialog*>();
      QVERIFY(wizard != nullptr);
      QVERIFY(wizard->isVisible());
      QCOMPARE(wizard->Step(), 1);
      QPushButton* help = nullptr;
      for (QPushButton* button : wizard->findChildren<QPushButton*>()) {
        // The button is matched by its text, mnemonic "&" included.
        if (button->text() == QStringLiteral("&Help")) help = button;
      }
      QVERIFY(help != nullptr && !help->isHidden());
      help->click();
      QCOMPARE(viewer.window.Help()->CurrentTopic(), QStringLiteral("Export_Wizard_Dialog_Step_1"));
      wizard->reject();
      // Closing the wizard leads to its deletion through the event loop; flushing deferred deletes
      // here lets the next pass's findChild see only a newly opened wizard.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(viewer.window.findChild<TExportWizardDialog*>() == nullptr);
    }
  }

  void picturesOfEveryPage_data() {
    QTest::addColumn<int>("pointSize");
    // A point size of 0 keeps the application's default font.
    QTest::newRow("default font") << 0;
    QTest::newRow("14 pt") << 14;
  }

  // Pictures for a person to look at, with the µm job so that the widest
  // unit texts are on them.
  void picturesOfEveryPage() {
    QFETCH(int, pointSize);
    const QFont defaultFont = QApplication::font();
    QFont font = defaultFont;
    if (pointSize > 0) font.setPointSize(pointSize);
    QApplication::setFont(font);
    // The suffix, such as "-14pt", keeps each row's pictures from overwriting the other row's.
    const QString suffix = pointSize > 0 ? QStringLiteral("-%1pt").arg(pointSize) : QString();
    {
      // A micrometre job, so the unit texts on the pages are in µm.
      const QString micronJob =
          WriteJob(MakeGridJob(10, 10, Ramp, jobfile::kUnitsMicrometres), Path("micron-area.job"));
      Viewer viewer(temp_.path());
      viewer.window.show();
      QVERIFY(viewer.window.OpenJob(micronJob));
      QVERIFY(viewer.window.Marks()->AddPointAt({2, 1}));
      QVERIFY(viewer.window.Marks()->AddPointAt({7, 5}));
      TRenderControl* topView = viewer.window.Area()->TopView();
      MoveMouse(topView, QPoint(topView->width() - 2, 1));
      PopupItem(viewer.window, "profileDialog")->trigger();
      TProfileDialog* profile = viewer.window.ProfileDialog();
      // Orientation entry 2 enables the angle field, so the through-point page is measured and
      // pictured with it active.
      profile->OrientationField()->setCurrentIndex(2);
      const char* const pages[] = {"x", "y", "through-point", "diagonal"};
      for (int page = 0; page < profile->Pages()->count(); ++page) {
        profile->Pages()->setCurrentIndex(page);
        // Lets the newly shown page lay itself out before its widths are checked and it is
        // grabbed.
        QCoreApplication::processEvents();
        CheckTextsFit(*profile);
        SavePicture(*profile, QStringLiteral("profile-dialog-%1%2.png").arg(QString::fromLatin1(pages[page]), suffix));
      }
      profile->Pages()->setCurrentIndex(0);
      profile->Ok();
      QVERIFY(viewer.window.CutProfile() != nullptr);
      QCoreApplication::processEvents();
      SavePicture(viewer.window, QStringLiteral("viewer-cut-profile%1.png").arg(suffix));

      viewer.window.SetTransformChoices([] {
        // Two points and one line, so the move and rotate pages have choices to show.
        return TransformChoices{{{"a", 1, 0.1, 10}, {"Point 2", 4, 0.4, 40}}, {{"Line 1", 0.5}}};
      });
      viewer.window.ToolBox2D()->TransformationAction()->trigger();
      TTransformationDialog* transformation = viewer.window.TransformationDialog();
      const char* const transformPages[] = {"move", "rotate"};
      for (int page = 0; page < transformation->Pages()->count(); ++page) {
        transformation->Pages()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        CheckTextsFit(*transformation);
        SavePicture(*transformation,
                    QStringLiteral("transformation-dialog-%1%2.png").arg(QString::fromLatin1(transformPages[page]), suffix));
      }
      transformation->reject();

      // The wizard as the menu opens it, with its Help button.
      viewer.window.Action("exportWizard")->trigger();
      auto* wizard = viewer.window.findChild<TExportWizardDialog*>();
      QVERIFY(wizard != nullptr);
      QCoreApplication::processEvents();
      SavePicture(*wizard, QStringLiteral("export-wizard-from-menu%1.png").arg(suffix));
      wizard->reject();
    }
    // The font set for this row is put back, so later tests run with the default.
    QApplication::setFont(defaultFont);
  }

  void everyDialogPageHasItsHelpPage() {
    Viewer viewer(temp_.path());
    THelpBrowser* help = viewer.window.Help();
    TProfileDialog* profile = viewer.window.ProfileDialog();
    // Every page of each dialog must name a help topic that the browser can show.
    for (int page = 0; page < profile->Pages()->count(); ++page) {
      profile->Pages()->setCurrentIndex(page);
      QVERIFY2(help->ShowTopic(profile->HelpTopic()), qPrintable(profile->HelpTopic()));
    }
    TTransformationDialog* transformation = viewer.window.TransformationDialog();
    for (int page = 0; page < transformation->Pages()->count(); ++page) {
      transformation->Pages()->setCurrentIndex(page);
      QVERIFY2(help->ShowTopic(transformation->HelpTopic()), qPrintable(transformation->HelpTopic()));
    }
    // The export wizard's three steps use topics numbered 1 to 3.
    for (int step = 1; step <= 3; ++step) {
      QVERIFY(help->ShowTopic(QStringLiteral("Export_Wizard_Dialog_Step_%1").arg(step)));
    }
  }
};

// QTEST_MAIN creates the application and runs each private slot in declaration order.
QTEST_MAIN(ProfileDialogsWindowTest)
#include "profile_dialogs_window_test.moc"
