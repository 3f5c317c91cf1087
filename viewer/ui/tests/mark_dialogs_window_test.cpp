// The profile dialogs' real widgets under the offscreen platform, on the
// rounded ridge: what the lists offer, what OK, Apply and "..." do, the
// messages, the help pages, and pictures of every page.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include "mark_dialog_fixture.h"
#include "scripted_dialogs.h"
#include "viewer/profile_processing.h"
#include "viewer_ui/add_object_dialog.h"
#include "viewer_ui/add_point_dialog.h"
#include "viewer_ui/area_marks.h"
#include "viewer_ui/help_browser.h"
#include "viewer_ui/processing_dialogs.h"
#include "viewer_ui/properties_dialogs.h"

using namespace viewer_ui;
using namespace viewer_ui::testing;
using viewer::ObjectKind;

namespace {

// Finds a dialog's push button by its exact text, including any mnemonic ampersand, as in "&Apply"
// or "&Help". Returns the first match in child order, or nullptr when no button has that text.
QPushButton* Button(QDialog& dialog, const QString& text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// Collects a combo box's item texts in list order, so that a whole list can be compared in one
// QCOMPARE.
QStringList Entries(const QComboBox* combo) {
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
  return entries;
}

// The ridge with lines "A" and "B" on its faces, circle "C" on its arc
// (centre point "a"), curve "D" on the rising face, curve "E" from there
// over the top, and point "b" on the top.
struct Scene {
  // The objects are made in this order, so they take the names A to E and the list indexes 0 to 4.
  // Making the circle adds its centre point "a" first, so the point at index 50, the ridge top at
  // x = 5 mm, is named "b" and sits at index 1.
  Scene() : marked(MakeProfile(RidgeHeights(), 0.1f)) {
    marked.Object(ObjectKind::Line, kRiseFirst, kRiseLast);
    marked.Object(ObjectKind::Line, kFallFirst, kFallLast);
    marked.Object(ObjectKind::Circle, kArcFirst, kArcLast);
    marked.Object(ObjectKind::Curve, 5, 12);
    marked.Object(ObjectKind::Curve, 20, 55);
    marked.Point(50);
  }
  // Hands the dialogs this scene's marks and its own processing list. Units 0 shows mm; units 2
  // shows µm, which the tests see as the "µm²" area label.
  TProfileWork Work(std::uint8_t units = 0) {
    TProfileWork work = marked.Work(viewer::UnitsFor(units));
    work.Processing = &processing;
    return work;
  }
  const viewer::TProfileObjectList& Objects() const { return marked.marks.Objects(); }
  MarkedProfile marked;
  // Belongs to the scene, so objects that one dialog adds to it are still there for dialogs shown
  // later on the same scene.
  viewer::TProcessing processing;
};

// Every label, check box, list and field shows its whole text; a wrapped
// note shows every line of it.
void CheckTextsFit(const QWidget& dialog) {
  // A failed QVERIFY2 returns from this helper only, so checking stops at the first text that does
  // not fit, and the calling test records that failure.
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    // A wrapped label fits when its contents rectangle is at least as tall as its text wrapped to
    // that width.
    if (label->wordWrap()) {
      const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap, label->text());
      QVERIFY2(label->contentsRect().height() >= needed.height(), qPrintable(label->text()));
      continue;
    }
    // Ampersands are removed before measuring, because a mnemonic marker is not drawn.
    QVERIFY2(
        label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(QString(label->text()).remove('&')),
        qPrintable(label->text()));
  }
  // Check boxes and combo boxes fit when they are at least as wide as their own size hints.
  for (const QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
    if (box->isVisible()) QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
  }
  for (const QComboBox* combo : dialog.findChildren<QComboBox*>()) {
    if (combo->isVisible()) QVERIFY2(combo->width() >= combo->sizeHint().width(), qPrintable(combo->currentText()));
  }
  for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
    // Empty edits and the edit inside a spin box are skipped. The others must hold their text in
    // their width less 8 pixels.
    if (!edit->isVisible() || edit->text().isEmpty() || edit->parentWidget()->inherits("QSpinBox")) continue;
    QVERIFY2(edit->width() - 8 >= edit->fontMetrics().horizontalAdvance(edit->text()), qPrintable(edit->text()));
  }
  for (const QTabWidget* pages : dialog.findChildren<QTabWidget*>()) {
    for (int i = 0; i < pages->count(); ++i) {
      // A tab title shows "&&" as one "&", so "Area (lines && profile)" is measured as "Area
      // (lines & profile)".
      const QString title = QString(pages->tabText(i)).replace(QStringLiteral("&&"), QStringLiteral("&"));
      const QRect tab = pages->tabBar()->tabRect(i);
      QVERIFY2(tab.width() >= pages->fontMetrics().horizontalAdvance(title), qPrintable(title));
      // In sight, not behind a scroll button.
      QVERIFY2(tab.right() < pages->tabBar()->width(), qPrintable(title));
    }
  }
}

void SavePicture(QWidget& dialog, const QString& name) {
  // SCREENSHOT_DIR is a build-time macro. mkpath creates the folder if it is missing and succeeds
  // if it already exists.
  const QDir folder(QStringLiteral(SCREENSHOT_DIR));
  QVERIFY(folder.mkpath(QStringLiteral(".")));
  QVERIFY(dialog.grab().save(folder.filePath(name)));
}

}  // namespace

class MarkDialogsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The default choices are checked first: curves D and E are listed, Line B preselects the second
  // line, and the µm units show in the area label and are used for the calculation.
  void addObjectMeasuresTheAreaAndMakesTheCircle() {
    Scene scene;
    ScriptedDialogs dialogs;
    TAddObjectDialog dialog(nullptr, dialogs);
    int changes = 0;
    dialog.OnChanged = [&] { ++changes; };
    dialog.ShowFor(scene.Work(2));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.CurvesField()->count(), 2);
    QCOMPARE(dialog.FinalObjectField()->currentText(), QStringLiteral("Line"));
    QCOMPARE(Entries(dialog.LineAField()), (QStringList{"A", "B"}));
    QCOMPARE(dialog.LineBField()->currentText(), QStringLiteral("B"));
    QCOMPARE(dialog.TypeField()->currentText(), QStringLiteral("Convex"));
    QCOMPARE(dialog.AreaUnitField()->text(), QStringLiteral("µm²"));
    QCOMPARE(dialog.CalculateAreaButton()->toolTip(), QStringLiteral("Calculate area"));

    // A typed area that is no number is refused and the dialog stays.
    dialog.Pages()->setCurrentIndex(1);
    // The area page is tab 1. ScriptedDialogs records the error text instead of showing a message
    // box.
    QTest::keyClicks(dialog.AreaField(), QStringLiteral("big"));
    Button(dialog, QStringLiteral("OK"))->click();
    QCOMPARE(dialogs.errors, QStringList{QStringLiteral("The area must be a number greater than 0.")});
    QVERIFY(dialog.isVisible());

    // "..." writes the corner's area in µm², OK makes the circle from it.
    QTest::mouseClick(dialog.CalculateAreaButton(), Qt::LeftButton);
    // With r = 2 mm, the expected corner area is 4 (1 − π/4) ≈ 0.858 mm², written as about 858407
    // µm². Dividing the field by 1e6 compares it in mm² within 0.005.
    const double areaUm2 = dialog.AreaField()->text().toDouble();
    QVERIFY2(std::abs(areaUm2 / 1e6 - 4 * (1 - M_PI / 4)) < 0.005, qPrintable(dialog.AreaField()->text()));
    Button(dialog, QStringLiteral("OK"))->click();
    QVERIFY(!dialog.isVisible());
    // The refused OK did not call OnChanged. Only the accepted one did, once.
    QCOMPARE(changes, 1);
    // The scene's five objects plus the new circle, which takes index 5.
    QCOMPARE(scene.Objects().Count(), std::size_t{6});
    const auto& circle = static_cast<const viewer::TProfileCircleObject&>(scene.Objects().At(5));
    QCOMPARE(QString::fromStdString(circle.Name), QStringLiteral("eR"));
    QVERIFY(std::abs(circle.Radius - kRidgeRadius) < 0.01);
  }

  // A bad height at index 50 puts a bad point on the ridge top, between line A's end (30) and line
  // B's start (70). The area calculation then reports it as an information message and leaves the
  // area field empty.
  void addObjectTellsAnAreaErrorAndJoinsCheckedCurves() {
    std::vector<float> z = RidgeHeights();
    z[50] = jobfile::kBadZ;
    MarkedProfile marked(MakeProfile(z, 0.1f));
    marked.Object(ObjectKind::Line, kRiseFirst, kRiseLast);
    marked.Object(ObjectKind::Line, kFallFirst, kFallLast);
    marked.Object(ObjectKind::Curve, 5, 12);
    marked.Object(ObjectKind::Curve, 15, 25);
    ScriptedDialogs dialogs;
    TAddObjectDialog dialog(nullptr, dialogs);
    dialog.ShowFor(marked.Work());
    dialog.Pages()->setCurrentIndex(1);
    QTest::mouseClick(dialog.CalculateAreaButton(), Qt::LeftButton);
    QCOMPARE(dialogs.informations,
             QStringList{QStringLiteral("Area calculation error occurred. (Profile contains bad points)")});
    QCOMPARE(dialog.AreaField()->text(), QString());

    // Join: both curves checked, "Roughness", the curves deleted.
    dialog.Pages()->setCurrentIndex(0);
    // Tab 0 is the join page. Choice 2 of the final object list is "Roughness".
    for (int i = 0; i < dialog.CurvesField()->count(); ++i) dialog.CurvesField()->item(i)->setCheckState(Qt::Checked);
    dialog.FinalObjectField()->setCurrentIndex(2);
    dialog.DeleteCurvesField()->click();
    Button(dialog, QStringLiteral("OK"))->click();
    QVERIFY(!dialog.isVisible());
    const viewer::TProfileObjectList& objects = marked.marks.Objects();
    // Two lines and the roughness object are left, because both curves were deleted. The joined
    // object takes the third place and the freed name "C".
    QCOMPARE(objects.Count(), std::size_t{3});
    QCOMPARE(objects.At(2).Kind(), ObjectKind::Roughness);
    QCOMPARE(QString::fromStdString(objects.At(2).Name), QStringLiteral("C"));
  }

  void addPointPagesAndTheirNotes() {
    Scene scene;
    ScriptedDialogs dialogs;
    TAddPointDialog dialog(nullptr, dialogs);
    int changes = 0;
    dialog.OnChanged = [&] { ++changes; };
    dialog.ShowFor(scene.Work());
    // There are five pages: linear, linear-relative, intersection, radial and custom. The curve
    // list ends with "Absolute", which the custom page uses for the profile itself. The radial
    // page lists only circles.
    QCOMPARE(dialog.Pages()->count(), 5);
    QCOMPARE(dialog.RelativeMethodField()->currentText(), QStringLiteral("Middle"));
    QCOMPARE(Entries(dialog.CurveField()), (QStringList{"D", "E", "Absolute"}));
    QCOMPARE(dialog.ExtremeMethodField()->currentText(), QStringLiteral("Lowest"));
    QCOMPARE(Entries(dialog.RadialCircleField()), QStringList{"C"});
    QVERIFY(dialog.ExtendAField()->isChecked() && dialog.ExtendBField()->isChecked());
    QCOMPARE(dialog.NoteField(AddPointPage::LinesIntersection)->text(),
             QStringLiteral("Add a point at which lines A and B intersect.\nExtension Line A and/or Line B will extend "
                            "either or both lines to the point of intersection."));
    QCOMPARE(dialog.NoteField(AddPointPage::Custom)->text(),
             QStringLiteral("Add a point on the curve or profile at its lowest or highest point."));

    // The crossing with only line B extended.
    dialog.Pages()->setCurrentIndex(2);
    // Unchecking "Extend A" leaves only line B to be stretched to the crossing. The faces z = x
    // and z = 10 − x cross at (5, 5).
    dialog.ExtendAField()->click();
    Button(dialog, QStringLiteral("OK"))->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(changes, 1);
    const viewer::TPointEx& crossing = scene.marked.marks.Points().Items().back();
    // "c" follows "a", the circle's centre, and "b", the scene's point.
    QCOMPARE(QString::fromStdString(crossing.Name), QStringLiteral("c"));
    QVERIFY(std::abs(crossing.Abscissa - 5.0f) < 1e-4f && std::abs(crossing.Z - 5.0f) < 1e-4f);
    // Line A keeps the extension of 100 it already had, while line B's extension is changed to
    // reach the crossing.
    QCOMPARE(static_cast<const viewer::TProfileLineObject&>(scene.Objects().At(0)).Extension, 100);
    QCOMPARE(static_cast<const viewer::TProfileLineObject&>(scene.Objects().At(1)).Extension, 267);

    // "Custom" with "Absolute" and "Highest": the top of the ridge.
    dialog.ShowFor(scene.Work());
    dialog.Pages()->setCurrentIndex(4);
    dialog.CurveField()->setCurrentIndex(2);
    dialog.ExtremeMethodField()->setCurrentIndex(1);
    Button(dialog, QStringLiteral("OK"))->click();
    QCOMPARE(scene.marked.marks.Points().Items().back().Index, 50);
    QVERIFY(dialogs.errors.isEmpty());
  }

  void objectPropertiesAppliesAndStaysOpen() {
    Scene scene;
    ScriptedDialogs dialogs;
    TObjectPropertiesDialog dialog(nullptr, dialogs);
    int changes = 0;
    dialog.OnChanged = [&] { ++changes; };
    // The index passed to ShowFor preselects that object, here the circle C. The extension field
    // is hidden for it.
    dialog.ShowFor(scene.Work(), 2);
    QCOMPARE(dialog.ObjectField()->currentText(), QStringLiteral("C"));
    QVERIFY(dialog.ExtensionField()->isHidden());  // a circle has none

    // Choosing line B shows its extension with a default of 100, a step of 10 and a maximum of
    // 1000. The six-character limit on names matches NameRefusal.
    dialog.ObjectField()->setCurrentIndex(1);
    QVERIFY(!dialog.ExtensionField()->isHidden());
    QCOMPARE(dialog.ExtensionField()->value(), 100);
    QCOMPARE(dialog.ExtensionField()->singleStep(), 10);
    QCOMPARE(dialog.ExtensionField()->maximum(), 1000);
    QCOMPARE(dialog.NameField()->maxLength(), 6);
    dialog.NameField()->selectAll();
    QTest::keyClicks(dialog.NameField(), QStringLiteral("Fall"));
    // One Up key press adds one step, so the extension goes from 100 to 110.
    QTest::keyClick(dialog.ExtensionField(), Qt::Key_Up);
    // Apply writes both changes and keeps the dialog open. It refills the object list with the new
    // name and keeps the selection on the edited object.
    Button(dialog, QStringLiteral("&Apply"))->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(changes, 1);
    QCOMPARE(QString::fromStdString(scene.Objects().At(1).Name), QStringLiteral("Fall"));
    QCOMPARE(static_cast<const viewer::TProfileLineObject&>(scene.Objects().At(1)).Extension, 110);
    QCOMPARE(Entries(dialog.ObjectField()), (QStringList{"A", "Fall", "C", "D", "E"}));
    QCOMPARE(dialog.ObjectField()->currentIndex(), 1);

    // An empty name is refused and nothing changes.
    dialog.NameField()->selectAll();
    QTest::keyClick(dialog.NameField(), Qt::Key_Delete);
    Button(dialog, QStringLiteral("OK"))->click();
    QVERIFY(dialog.isVisible());
    // Only this one error has been recorded, so the earlier Apply raised none.
    QCOMPARE(dialogs.errors, QStringList{QStringLiteral("A name needs at least one character.")});
    QCOMPARE(QString::fromStdString(scene.Objects().At(1).Name), QStringLiteral("Fall"));
    // The one-letter name "F" is accepted, so OK closes the dialog.
    QTest::keyClicks(dialog.NameField(), QStringLiteral("F"));
    Button(dialog, QStringLiteral("OK"))->click();
    QVERIFY(!dialog.isVisible());
  }

  void pointPropertiesRenamesThePoint() {
    Scene scene;
    ScriptedDialogs dialogs;
    TPointPropertiesDialog dialog(nullptr, dialogs);
    // The index passed to ShowFor selects point "b" and loads its name into the name field.
    dialog.ShowFor(scene.Work(), 1);
    QCOMPARE(Entries(dialog.PointField()), (QStringList{"a", "b"}));
    QCOMPARE(dialog.NameField()->text(), QStringLiteral("b"));
    dialog.NameField()->selectAll();
    // The field's length limit cuts the typed text at six characters, so "Top of it" becomes "Top
    // of".
    QTest::keyClicks(dialog.NameField(), QStringLiteral("Top of it"));  // cut at six characters
    Button(dialog, QStringLiteral("&Apply"))->click();
    QCOMPARE(Entries(dialog.PointField()), (QStringList{"a", "Top of"}));
    QCOMPARE(QString::fromStdString(scene.marked.marks.Points().Items()[1].Name), QStringLiteral("Top of"));
  }

  // This dialog is built without ScriptedDialogs and shows no messages here. Work() uses mm, so
  // the area figure reads as r²(1 − π/4) ≈ 0.858 mm², which begins "0.86".
  void processingCalculateWritesTheOutput() {
    Scene scene;
    TProcessingCalculateDialog dialog(nullptr);
    int changes = 0;
    dialog.OnChanged = [&] { ++changes; };
    dialog.ShowFor(scene.Work());
    QCOMPARE(dialog.Pages()->tabText(0), QStringLiteral("Area (lines && profile)"));
    // With triangle points checked, Apply adds three points to the marks, taking the count from
    // two to five.
    dialog.TrianglePointsField()->click();
    Button(dialog, QStringLiteral("&Apply"))->click();
    QVERIFY(dialog.isVisible());
    QVERIFY2(dialog.OutputField()->toPlainText().startsWith(
                 QStringLiteral("The area bounded by Line A, Line B and a Profile is: 0.86")),
             qPrintable(dialog.OutputField()->toPlainText()));
    // Adding those points is the one change that calls OnChanged here.
    QCOMPARE(changes, 1);
    QCOMPARE(scene.marked.marks.Points().Count(), std::size_t{5});

    // The output is replaced by the next result; OK computes and closes.
    dialog.Pages()->setCurrentIndex(1);
    Button(dialog, QStringLiteral("&Apply"))->click();
    QVERIFY2(dialog.OutputField()->toPlainText().startsWith(QStringLiteral("Linearity of a Curve based on Line is: ")),
             qPrintable(dialog.OutputField()->toPlainText()));
    // A single text block means the linearity result replaced the area text instead of being
    // appended to it.
    QCOMPARE(dialog.OutputField()->document()->blockCount(), 1);
    dialog.Pages()->setCurrentIndex(2);
    Button(dialog, QStringLiteral("OK"))->click();
    QVERIFY(!dialog.isVisible());
    QVERIFY(
        dialog.OutputField()->toPlainText().startsWith(QStringLiteral("Circularity of a Curve based on Circle is: ")));
    // The linearity Apply and the circularity OK did not call OnChanged again.
    QCOMPARE(changes, 1);
  }

  void processingAddAndGetPlaceTheSphereCentre() {
    // Circles of one profile along X and one along Y: few, so the operator
    // is asked.
    Scene alongX;
    MarkedProfile alongY(MakeProfile(RidgeHeights(), 0.1f, viewer::kAlongY));
    alongY.Object(ObjectKind::Circle, kArcFirst, kArcLast);
    ScriptedDialogs dialogs;
    TProcessingAddDialog add(nullptr, dialogs);
    add.ShowFor(alongX.Work());
    QCOMPARE(Entries(add.ObjectField()), (QStringList{"A", "B", "C", "D", "E"}));
    // Index 2 in the object list is circle C.
    add.ObjectField()->setCurrentIndex(2);
    Button(add, QStringLiteral("OK"))->click();
    // The Y profile's marks are joined to the X scene's processing list, so both circles end up in
    // one list. OK with the default selection adds the only circle.
    TProfileWork work = alongY.Work();
    work.Processing = &alongX.processing;
    add.ShowFor(work);
    Button(add, QStringLiteral("OK"))->click();
    QCOMPARE(alongX.processing.Objects().Count(), std::size_t{2});

    // A 101 x 101 map, 0.1 mm steps: the centre (5, 5) is its middle cell.
    jobfile::TJob job;
    auto map = std::make_unique<viewer::TZHolder>();
    viewer::THolderArrays& own = map->Own();
    for (int i = 0; i < 101; ++i) {
      own.X.push_back(0.1f * static_cast<float>(i));
      own.Y.push_back(0.1f * static_cast<float>(i));
    }
    // The map is flat at height 7, so the placed centre takes z = 7.
    own.Z.assign(101 * 101, 7.0f);
    own.Snr.assign(101 * 101, 1);
    own.Total.assign(101 * 101, 1);
    map->PointsX = map->PointsY = 101;
    map->StepX = map->StepY = 0.1f;
    TAreaMarks areaMarks;
    areaMarks.SetHolder(map.get());
    int pointChanges = 0;
    QObject::connect(&areaMarks, &TAreaMarks::PointsChanged, [&] { ++pointChanges; });

    TProcessingGetDialog get(nullptr, dialogs);
    // The result list is filled when the dialog is built, before any ShowFor.
    QCOMPARE(Entries(get.ResultField()), QStringList{"Sphere Center"});
    // With only two circles the dialog asks the operator through a warning first. Answering no
    // places nothing.
    dialogs.warningAnswer = false;
    get.ShowFor(alongX.processing, areaMarks);
    Button(get, QStringLiteral("OK"))->click();
    QCOMPARE(dialogs.warnings.size(), 1);
    QCOMPARE(areaMarks.Points().Count(), std::size_t{0});

    dialogs.warningAnswer = true;
    get.ShowFor(alongX.processing, areaMarks);
    Button(get, QStringLiteral("OK"))->click();
    QVERIFY(!get.isVisible());
    // Accepting the warning adds one area point and emits PointsChanged once. The point lies at
    // the circles' common centre (5, 5).
    QCOMPARE(pointChanges, 1);
    QCOMPARE(areaMarks.Points().Count(), std::size_t{1});
    QVERIFY(std::abs(areaMarks.Points().Items()[0].X - 5.0f) < 1e-3f);
    QVERIFY(std::abs(areaMarks.Points().Items()[0].Y - 5.0f) < 1e-3f);
    QCOMPARE(areaMarks.Points().Items()[0].Z, 7.0f);
  }

  void everyPageHasItsHelpPage() {
    ScriptedDialogs dialogs;
    THelpBrowser help;
    TAddObjectDialog addObject(&help, dialogs);
    TAddPointDialog addPoint(&help, dialogs);
    TProcessingCalculateDialog calculate(&help);
    QStringList topics;
    for (int i = 0; i < addObject.Pages()->count(); ++i) {
      addObject.Pages()->setCurrentIndex(i);
      topics << addObject.HelpTopic();
    }
    for (int i = 0; i < addPoint.Pages()->count(); ++i) {
      addPoint.Pages()->setCurrentIndex(i);
      topics << addPoint.HelpTopic();
    }
    for (int i = 0; i < calculate.Pages()->count(); ++i) {
      calculate.Pages()->setCurrentIndex(i);
      topics << calculate.HelpTopic();
    }
    topics << TObjectPropertiesDialog(&help, dialogs).HelpTopic() << TPointPropertiesDialog(&help, dialogs).HelpTopic()
           << TProcessingAddDialog(&help, dialogs).HelpTopic() << TProcessingGetDialog(&help, dialogs).HelpTopic();
    // 3 + 5 + 3 tab pages plus four single-page dialogs make 15 topics. Each topic must be
    // distinct and must open in the help browser.
    QCOMPARE(topics.size(), 15);
    QCOMPARE(QSet<QString>(topics.begin(), topics.end()).size(), 15);
    for (const QString& topic : topics) QVERIFY2(help.ShowTopic(topic), qPrintable(topic));

    // The Help button opens the page shown.
    addPoint.Pages()->setCurrentIndex(3);
    // The Help button opens the topic of the tab shown, here the radial tab, index 3.
    Button(addPoint, QStringLiteral("&Help"))->click();
    QCOMPARE(help.CurrentTopic(), QStringLiteral("Add_Point_Dialog_Radial"));
  }

  // Row value 0 keeps the application's font. 14 sets a 14 pt font, so the texts must still fit at
  // the larger size.
  void picturesOfEveryPage_data() {
    QTest::addColumn<int>("pointSize");
    QTest::newRow("default font") << 0;
    QTest::newRow("14 pt") << 14;
  }

  // Pictures for a person to look at, in µm so that the widest unit texts
  // are on them.
  void picturesOfEveryPage() {
    QFETCH(int, pointSize);
    const QFont defaultFont = QApplication::font();
    QFont font = defaultFont;
    if (pointSize > 0) font.setPointSize(pointSize);
    // The font is set for the whole application before any dialog is built, so every widget picks
    // it up.
    QApplication::setFont(font);
    const QString suffix = pointSize > 0 ? QStringLiteral("-%1pt").arg(pointSize) : QString();
    {
      Scene scene;
      ScriptedDialogs dialogs;
      // For each page name, the helper shows that tab (when the dialog has tabs) and processes
      // events so layout and painting settle. It then checks that the texts fit, saves
      // "<stem>-<name><suffix>.png", and finally closes the dialog.
      const auto picture = [&](QDialog& dialog, QTabWidget* pages, const QStringList& names, const QString& stem) {
        for (int i = 0; i < names.size(); ++i) {
          if (pages != nullptr) pages->setCurrentIndex(i);
          QCoreApplication::processEvents();
          CheckTextsFit(dialog);
          SavePicture(dialog, QStringLiteral("%1-%2%3.png").arg(stem, names[i], suffix));
        }
        dialog.reject();
      };
      TAddObjectDialog addObject(nullptr, dialogs);
      addObject.ShowFor(scene.Work(2));
      // Curve E is checked and an area is calculated on tab 1, so the join and area pictures show
      // filled-in fields.
      addObject.CurvesField()->item(1)->setCheckState(Qt::Checked);
      addObject.Pages()->setCurrentIndex(1);
      addObject.CalculateArea();
      picture(addObject, addObject.Pages(), {"join", "effective-radius", "line"}, QStringLiteral("add-object-dialog"));

      TAddPointDialog addPoint(nullptr, dialogs);
      addPoint.ShowFor(scene.Work(2));
      picture(addPoint, addPoint.Pages(), {"linear", "linear-relative", "intersection", "radial", "custom"},
              QStringLiteral("add-point-dialog"));

      TObjectPropertiesDialog objectProperties(nullptr, dialogs);
      objectProperties.ShowFor(scene.Work(2), 0);
      picture(objectProperties, nullptr, {"line"}, QStringLiteral("object-properties-dialog"));
      TPointPropertiesDialog pointProperties(nullptr, dialogs);
      pointProperties.ShowFor(scene.Work(2), 1);
      picture(pointProperties, nullptr, {"properties"}, QStringLiteral("point-properties-dialog"));

      TProcessingAddDialog processingAdd(nullptr, dialogs);
      processingAdd.ShowFor(scene.Work(2));
      picture(processingAdd, nullptr, {"add-object"}, QStringLiteral("processing-add-dialog"));
      TProcessingCalculateDialog calculate(nullptr);
      calculate.ShowFor(scene.Work(2));
      // The first Apply fills the output before the pages are pictured. A second run, on linearity
      // with curve choice 1, is saved as its own picture.
      calculate.TrianglePointsField()->setChecked(true);
      calculate.Apply();
      picture(calculate, calculate.Pages(), {"area", "linearity", "circularity"},
              QStringLiteral("processing-calculate-dialog"));
      calculate.ShowFor(scene.Work(2));
      calculate.Pages()->setCurrentIndex(1);
      calculate.LinearityCurveField()->setCurrentIndex(1);
      calculate.Apply();
      QCoreApplication::processEvents();
      SavePicture(calculate, QStringLiteral("processing-calculate-dialog-linearity-output%1.png").arg(suffix));
      calculate.reject();
      // Empty area marks are enough for the get dialog's picture.
      TAreaMarks areaMarks;
      TProcessingGetDialog get(nullptr, dialogs);
      get.ShowFor(scene.processing, areaMarks);
      picture(get, nullptr, {"get"}, QStringLiteral("processing-get-dialog"));
    }
    // The default font is restored after the block has closed, so every dialog built with the test
    // font has been destroyed before the next row.
    QApplication::setFont(defaultFont);
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn. The .moc include
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(MarkDialogsWindowTest)
#include "mark_dialogs_window_test.moc"
