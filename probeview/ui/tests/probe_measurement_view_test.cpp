// The measurement view driven by a scripted probe: what each tick shows, the
// chart's axes per graph type, the blinking state panel, the settings sent
// live, the failed read, and a picture of every graph type for a person to
// look at.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <qcustomplot.h>

#include "probeview_ui/probe_measurement_view.h"
#include "probeview_ui/tick_timing.h"
#include "scripted_probe.h"

using probeview::GraphType;
using probeview::ProbeHost;
using probeview::ProbeModel;
using probeview::ProbeSetup;
using probeview::testing::ScriptedProbe;
using probeview::testing::TestLens;
using probeview_ui::ProbeMeasurementView;

namespace {

// Samples per raw signal; the chart cases below expect this many points in each graph that plots a
// raw signal.
constexpr int kSamples = 500;

// Fringes across the pixel row under a bright envelope, as a probe over a
// smooth surface delivers them.
void FillSignals(ScriptedProbe& probe) {
  probe.RawA.resize(kSamples);
  probe.RawB.resize(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    // A Gaussian envelope peaking at sample 250 lies under a sine fringe, and A and B get the
    // fringe with opposite signs, so where one dips the other rises. At sample 250 the fringe is
    // about -0.45, giving A ≈ 3000 - 1200·0.73 ≈ 2122 and B ≈ 3100 - 1200·1.27 ≈ 1579. Across the
    // row A stays between 1080 and 3000 and B between 1180 and 3100, well inside int16.
    const double envelope = std::exp(-std::pow((i - 250.0) / 140.0, 2.0));
    const double fringe = std::sin(0.35 * i);
    probe.RawA[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(3000 - 1200 * envelope * (1.0 + 0.6 * fringe));
    probe.RawB[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(3100 - 1200 * envelope * (1.0 - 0.6 * fringe));
  }
}

// A readable record: every field not set here starts as zero, so BitSet is 0 and the reading is in
// range unless a test changes it.
FifoMeasurement ValidRecord() {
  FifoMeasurement record{};
  record.Distance = 8.25F;
  record.Snr = 870;
  record.Total = 15320;
  record.Sat = 2;
  return record;
}

// Makes the picture folder if it is missing, and builds the PNG name by joining the folder literal
// with the pattern at compile time.
QString PicturePath(const QString& name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  return QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(name);
}

// Every text the operator reads shows whole: labels, read-out edits, the
// statistics cells and the group titles; and the chart's tick labels stand
// apart on both axes.
void CheckTextsFit(const ProbeMeasurementView& view, const QString& where) {
  // Hidden or empty labels are skipped. Wrapped labels must fit their height at the current width,
  // with one pixel of slack, and single-line labels must fit their width.
  for (const QLabel* label : view.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty()) continue;
    const QString what = where + ": " + label->objectName() + " '" + label->text() + "'";
    if (label->wordWrap()) {
      QVERIFY2(label->heightForWidth(label->contentsRect().width()) <= label->contentsRect().height() + 1,
               qPrintable(what));
    } else {
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
               qPrintable(what));
    }
  }
  for (const QLineEdit* edit : view.findChildren<QLineEdit*>()) {
    // Edits that belong to a spin box are left out of this check.
    if (!edit->isVisible() || edit->text().isEmpty() || edit->parent()->inherits("QAbstractSpinBox")) continue;
    const QString what = where + ": " + edit->objectName() + " '" + edit->text() + "'";
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // The room is the contents width less the frame and two pixels on each side: an 80-pixel
    // contents rect with a 2-pixel frame leaves 80 - 2·(2+2) = 72.
    const int room = edit->contentsRect().width() - 2 * (frame + 2);
    QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= room, qPrintable(what));
  }
  const QTableWidget* grid = view.StatisticsGrid();
  for (int row = 0; row < grid->rowCount(); ++row) {
    if (grid->isRowHidden(row)) continue;
    for (int column = 0; column < 2; ++column) {
      const QString text = grid->item(row, column)->text();
      const QString what = where + QString(": statistics cell %1,%2 '%3'").arg(row).arg(column).arg(text);
      // Each visible cell needs six pixels beyond its text, and both columns together may exceed
      // the viewport by at most one pixel.
      QVERIFY2(grid->fontMetrics().horizontalAdvance(text) + 6 <= grid->columnWidth(column), qPrintable(what));
    }
  }
  QVERIFY2(grid->columnWidth(0) + grid->columnWidth(1) <= grid->viewport()->width() + 1, qPrintable(where));
  for (const QGroupBox* box : view.findChildren<QGroupBox*>()) {
    QVERIFY2(box->fontMetrics().horizontalAdvance(box->title()) <= box->width(), qPrintable(where + box->title()));
  }
  QCustomPlot* chart = view.Chart();
  // Replotted twice before the tick vectors and the axis rectangle are read, so that they are
  // taken from a layout computed for this size and font.
  chart->replot(QCustomPlot::rpImmediateRefresh);
  chart->replot(QCustomPlot::rpImmediateRefresh);
  const QRect plot = chart->axisRect()->rect();
  for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
    // Each label's span along its axis must start at or after the end of the previous one. On x
    // the span is the label's width around its tick pixel. On y, where pixels fall as values rise,
    // it is the font height, negated so the same rule applies: ticks at y pixels 300 and 270 with
    // height 14 give spans -307..-293 and -277..-263, which do not overlap.
    if (!axis->tickLabels()) continue;
    const QFontMetrics metrics(axis->tickLabelFont());
    double previous = -1e9;
    const bool across = axis == chart->xAxis;
    const QVector<double> ticks = axis->tickVector();
    const QVector<QString> labels = axis->tickVectorLabels();
    for (int i = 0; i < ticks.size(); ++i) {
      // Only ticks inside the axis range are checked.
      if (ticks[i] < axis->range().lower || ticks[i] > axis->range().upper) continue;
      const double at = axis->coordToPixel(ticks[i]);
      const double half = across ? metrics.horizontalAdvance(labels[i]) / 2.0 : metrics.height() / 2.0;
      const double lowEdge = across ? at - half : -(at + half);
      const QString what = where + ": tick label '" + labels[i] + "'";
      QVERIFY2(lowEdge >= previous, qPrintable(what));
      previous = across ? at + half : -(at - half);
      // On an axis whose label starts with Pixel, each x label must read as the tick value with no
      // decimals.
      if (across) QVERIFY2(labels[i] == QString::number(ticks[i], 'f', 0) || !axis->label().startsWith("Pixel"),
                           qPrintable(what + " is not a whole pixel"));
    }
    QVERIFY2(!across || plot.width() > 0, qPrintable(where));
  }
}

// Gives an empty style for a null widget, so a missing panel fails the style check instead of
// being dereferenced.
QString StyleOf(QWidget* widget) { return widget != nullptr ? widget->styleSheet() : QString(); }

}  // namespace

class ProbeMeasurementViewTest : public QObject {
  Q_OBJECT

 private:
  // The scripted probe that every model in a test reads. Tests change its record and flags after
  // the model is built and expect the next PollOnce to see the change.
  ScriptedProbe probe_;

  // Each test's starting setup: the scanner window host unless another is given, the test lens,
  // both extended options on, and a 4000 Hz frequency ceiling.
  ProbeSetup Setup(ProbeHost host = ProbeHost::ScannerWindow) {
    ProbeSetup setup;
    setup.Host = host;
    setup.Lens = TestLens();
    setup.ExtendedStatistics = true;
    setup.ExtendedGraph = true;
    setup.MaxFrequencyHz = 4000;
    return setup;
  }

 private slots:
  // Runs before each test, so a flag or BitSet set by one test never reaches the next.
  void init() {
    probe_ = ScriptedProbe{};
    probe_.Record = ValidRecord();
    FillSignals(probe_);
  }

  void showsTheReadingOnTheBarAndInTheGrid() {
    ProbeModel model(probe_, Setup());
    ProbeMeasurementView view(model);
    view.resize(780, 570);
    view.show();
    view.PollOnce();
    auto* z = view.findChild<QLineEdit*>("ZEdit");
    QCOMPARE(z->text(), QString("6.75"));
    QCOMPARE(view.findChild<QLineEdit*>("DistanceEdit")->text(), QString("8.25"));
    // The reading is in range, so the distance picture shows, no state panel exists and nothing
    // blinks.
    QVERIFY(view.findChild<QWidget*>("DistanceImagePanel")->isVisible());
    QCOMPARE(view.StatePanelWidget(), nullptr);
    QVERIFY(!view.BlinkTimerActive());
    QCOMPARE(view.StatisticsGrid()->item(0, 1)->text(), QString("6.75 mm"));
    QCOMPARE(view.StatisticsGrid()->item(1, 1)->text(), QString("84%"));
    QCOMPARE(view.StatisticsGrid()->item(1, 0)->text(), QString("Signal quality (Snr)"));
    QCOMPARE(view.findChild<QLineEdit*>("ZMaxEdit")->text(), QString("10"));
    QCOMPARE(view.findChild<QLineEdit*>("DistanceMinEdit")->text(), QString("5"));
    QCOMPARE(view.findChild<QLineEdit*>("DistanceMaxEdit")->text(), QString("15"));
  }

  void chartAxesAndSeriesFollowTheGraphType() {
    struct Case {
      bool extended;
      int type;
      double leftMin, leftMax, bottomMin, bottomMax;
      int blue, red;
    };
    // Each case gives the view, the graph type index, the expected left and bottom axis ranges,
    // and the point counts of graph 0 (blue) and graph 1 (red). Only the extended view shows
    // bottom tick labels. Type 3 fills both graphs with the raw samples, types 1 and 2 fill one
    // graph each, and type 0 fills neither.
    const Case cases[] = {
        {false, 0, 0, 1, 0, 1, 0, 0},          {false, 3, 0, 1, 0, 1, kSamples, kSamples},
        {false, 4, -1, 1, 0, 1, kSamples, 0},  {false, 7, 0, 0.15, 0, 0.15, 1024, 0},
        {true, 1, 0, 4096, 20, 2068, kSamples, 0}, {true, 2, 0, 4096, 20, 2068, 0, kSamples},
        {true, 5, 0, 8192, 20, 2068, kSamples, 0}, {true, 6, -1, 1, 20, 2068, kSamples, 0},
    };
    for (const Case& c : cases) {
      const QString where = QString("type %1, %2 view").arg(c.type).arg(c.extended ? "extended" : "normal");
      ProbeSetup setup = Setup();
      setup.ExtendedGraph = c.extended;
      ProbeModel model(probe_, setup);
      ProbeMeasurementView view(model);
      // The type is picked before the poll, so the poll draws that type's axes and data.
      view.GraphTypeBox()->setCurrentIndex(c.type);
      view.PollOnce();
      QCustomPlot* chart = view.Chart();
      QVERIFY2(std::abs(chart->yAxis->range().lower - c.leftMin) < 1e-9, qPrintable(where));
      QVERIFY2(std::abs(chart->yAxis->range().upper - c.leftMax) < 1e-9, qPrintable(where));
      QVERIFY2(std::abs(chart->xAxis->range().lower - c.bottomMin) < 1e-9, qPrintable(where));
      QVERIFY2(std::abs(chart->xAxis->range().upper - c.bottomMax) < 1e-9, qPrintable(where));
      QVERIFY2(chart->xAxis->tickLabels() == c.extended, qPrintable(where));
      QCOMPARE(chart->graph(0)->dataCount(), c.blue);
      QCOMPARE(chart->graph(1)->dataCount(), c.red);
    }
  }

  void theStatePanelBlinksWhileOutOfRange() {
    // Setting every bit makes the reading out of range.
    probe_.Record.BitSet = 255;
    ProbeModel model(probe_, Setup());
    ProbeMeasurementView view(model);
    view.show();
    view.PollOnce();
    QWidget* panel = view.StatePanelWidget();
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->objectName(), QString("OutOfRangePanel"));
    QVERIFY(panel->isVisible());
    QVERIFY(!view.findChild<QWidget*>("DistanceImagePanel")->isVisible());
    // In the scanner window the range labels and range ends hide together with the distance
    // picture.
    for (const char* name : {"ZLabel", "DistanceLabel", "ZMaxEdit", "DistanceMinEdit", "ZMinEdit", "DistanceMaxEdit"})
      QVERIFY2(!view.findChild<QWidget*>(name)->isVisible(), name);
    QVERIFY(view.BlinkTimerActive());
    QCOMPARE(view.StatisticsGrid()->item(0, 1)->text(), QString("Out of range"));
    QVERIFY(StyleOf(panel).contains("background: yellow; color: red"));
    // The 500 ms timer swaps the colours on its own.
    QTRY_VERIFY_WITH_TIMEOUT(StyleOf(panel).contains("background: red; color: yellow"), 1500);

    // Clearing the bits and polling again stops the timer and hides the same panel widget that was
    // fetched earlier.
    probe_.Record.BitSet = 0;
    view.PollOnce();
    QVERIFY(!view.BlinkTimerActive());
    QVERIFY(!panel->isVisible());
    QVERIFY(view.findChild<QWidget*>("DistanceImagePanel")->isVisible());
  }

  void theRoughEstimateShowsAnArrowToTheRange() {
    const float rough = 3.0F;  // 2 mm short of the 5 mm lower end
    // The float's bytes overwrite the start of the record. With RoughDistanceOption on, the view
    // shows the up arrow with the 2 mm gap, keeps the down arrow hidden, and still shows the
    // out-of-range panel.
    std::memcpy(&probe_.Record, &rough, sizeof rough);
    ProbeSetup setup = Setup();
    setup.RoughDistanceOption = true;
    ProbeModel model(probe_, setup);
    ProbeMeasurementView view(model);
    view.resize(780, 570);
    view.show();
    view.PollOnce();
    QVERIFY(view.findChild<QWidget*>("UpPanel")->isVisible());
    QVERIFY(!view.findChild<QWidget*>("DownPanel")->isVisible());
    QCOMPARE(view.LastFrame().Range.UpArrow.value_or(""), std::string("2"));
    QCOMPARE(view.findChild<QWidget*>("UpPanel")->findChildren<QLabel*>().last()->text(), QString("2 mm"));
    QCOMPARE(view.StatePanelWidget()->objectName(), QString("OutOfRangePanel"));
    // Replotted before grabbing, so the saved picture holds the current chart.
    view.Chart()->replot(QCustomPlot::rpImmediateRefresh);
    QVERIFY(view.grab().save(PicturePath("probe_view_rough_estimate_below")));
  }

  void aFailedReadStopsPollingAndAsks() {
    ProbeModel model(probe_, Setup());
    ProbeMeasurementView view(model);
    // The spy is attached before Start, so it catches the single emission.
    QSignalSpy asked(&view, &ProbeMeasurementView::ReadFailed);
    view.Start();
    QVERIFY(view.Polling());
    probe_.MeasurementFails = true;
    // In the scanner window a failed read emits ReadFailed once with the error text, and polling
    // stops until Resume.
    view.PollOnce();
    QCOMPARE(asked.count(), 1);
    QVERIFY(asked.at(0).at(0).toString().startsWith("ReadMeasurement failed, error: 7"));
    QVERIFY(!view.Polling());
    view.Resume();
    QVERIFY(view.Polling());
  }

  void theDialogKeepsPollingAndMarksAFailedReadStale() {
    // The library dialog host instead keeps polling without emitting ReadFailed. It keeps the last
    // good Z and marks it with a tool tip and an italic style until a read succeeds.
    ProbeModel model(probe_, Setup(ProbeHost::LibraryDialog));
    ProbeMeasurementView view(model);
    QSignalSpy asked(&view, &ProbeMeasurementView::ReadFailed);
    view.Start();
    view.PollOnce();
    probe_.MeasurementFails = true;
    view.PollOnce();
    QCOMPARE(asked.count(), 0);
    QVERIFY(view.Polling());
    auto* z = view.findChild<QLineEdit*>("ZEdit");
    QCOMPARE(z->text(), QString("6.75"));
    QVERIFY(!z->toolTip().isEmpty());
    QVERIFY(z->styleSheet().contains("italic"));
    probe_.MeasurementFails = false;
    view.PollOnce();
    QVERIFY(z->toolTip().isEmpty());
  }

  void settingsAreSentAsTheyChange() {
    ProbeModel model(probe_, Setup());
    ProbeMeasurementView view(model);
    // SetPowers sends both channels at once. A change in the power box then sends only the coarse
    // channel with its new value, and that box tops out at 63.
    view.SetPowers(0, 12);
    QCOMPARE(probe_.PowersSent.size(), std::size_t{2});
    view.PowerBox()->setValue(30);
    QCOMPARE(probe_.PowersSent.back().second, std::uint16_t{30});
    QCOMPARE(probe_.PowersSent.back().first, probeview::PowerChannel::Coarse);
    QCOMPARE(view.PowerBox()->maximum(), 63);

    // Setting the frequency with false as the second argument sends nothing to the probe.
    view.SetFrequency(1000, false);
    QVERIFY(probe_.FrequenciesSent.empty());
    // setText does not emit editingFinished, so the test emits it as a finished edit would. 9000
    // is above the 4000 Hz ceiling, so it is rejected and the edit returns to 1000; 2500 is then
    // sent.
    view.FrequencyEdit()->setText("9000");
    emit view.FrequencyEdit()->editingFinished();
    QCOMPARE(view.FrequencyEdit()->text(), QString("1000"));
    view.FrequencyEdit()->setText("2500");
    emit view.FrequencyEdit()->editingFinished();
    QCOMPARE(probe_.FrequenciesSent, std::vector<std::int32_t>{2500});

    QSignalSpy refused(&view, &ProbeMeasurementView::SettingRefused);
    // While the probe refuses settings, a fine power change emits SettingRefused with text naming
    // the setting.
    probe_.SettingFails = true;
    view.FinePowerBox()->setValue(5);
    QCOMPARE(refused.count(), 1);
    QVERIFY(refused.at(0).at(0).toString().startsWith("Set Fine Power failed"));
  }

  void textsFollowTheLanguage() {
    ProbeModel model(probe_, Setup());
    ProbeMeasurementView view(model);
    // Only some texts are replaced. The distance label gets its unit appended, and an out-of-range
    // text set later appears in the grid on the next out-of-range poll.
    probeview::ProbeTexts german;
    german.Statistics = "Statistik";
    german.Distance = "Abstand";
    german.StatisticsRows[1] = "Signal Qualitaet";
    german.GraphTypes[3] = "Roh A & B";
    view.ApplyTexts(german);
    QCOMPARE(view.findChild<QGroupBox*>("StatisticsGroupBox")->title(), QString("Statistik"));
    QCOMPARE(view.findChild<QLabel*>("DistanceLabel")->text(), QString("Abstand (mm)"));
    QCOMPARE(view.StatisticsGrid()->item(1, 0)->text(), QString("Signal Qualitaet"));
    QCOMPARE(view.GraphTypeBox()->itemText(3), QString("Roh A & B"));
    german.OutOfRange = "Ausserhalb des Bereiches";
    view.ApplyTexts(german);
    probe_.Record.BitSet = 255;
    view.PollOnce();
    QCOMPARE(view.StatisticsGrid()->item(0, 1)->text(), QString("Ausserhalb des Bereiches"));
  }

  void theDialogKeepsTheRangeEndsShownOutOfRange() {
    // Out of range, the library dialog hides the distance picture but, unlike the scanner window,
    // keeps the range labels and range ends visible.
    probe_.Record.BitSet = 255;
    ProbeModel model(probe_, Setup(ProbeHost::LibraryDialog));
    ProbeMeasurementView view(model);
    view.show();
    view.PollOnce();
    QVERIFY(!view.findChild<QWidget*>("DistanceImagePanel")->isVisible());
    for (const char* name : {"ZLabel", "DistanceLabel", "ZMaxEdit", "DistanceMinEdit", "ZMinEdit", "DistanceMaxEdit"})
      QVERIFY2(view.findChild<QWidget*>(name)->isVisible(), name);
  }

  void theTickTimingRepaintsEveryTick() {
    ProbeModel model(probe_, Setup());
    ProbeMeasurementView view(model);
    // Ticks are timed with the frequency graph type shown; there must be one time per requested
    // tick, each greater than zero.
    view.GraphTypeBox()->setCurrentIndex(static_cast<int>(GraphType::Frequency));
    view.show();
    const std::vector<double> times = probeview_ui::TimeTicks(view, 3);
    QCOMPARE(times.size(), std::size_t{3});
    for (double ms : times) QVERIFY(ms > 0.0);
  }

  // The default font and a large one, each unit system's titles, both views:
  // nothing clips and no tick labels run into each other.
  void everyTextFitsAtTheDefaultAndALargeFont() {
    const QFont normal = QApplication::font();
    // A pointSize of 0 keeps the application's default font. Units, view and graph type vary so
    // that each unit system and both views are checked.
    const struct {
      int pointSize;
      std::int32_t units;
      bool extended;
      int graph;
    } cases[] = {{0, 0, false, 3}, {0, 0, true, 3}, {0, 1, true, 7}, {14, 0, false, 3},
                 {14, 0, true, 3}, {14, 0, true, 7}, {14, 1, true, 5}, {14, 2, true, 4}};
    for (const auto& c : cases) {
      QFont font = normal;
      if (c.pointSize > 0) font.setPointSize(c.pointSize);
      QApplication::setFont(font);
      ProbeSetup setup = Setup();
      setup.Units = c.units;
      setup.ExtendedGraph = c.extended;
      setup.UseAnalogueOutput = true;
      setup.Lens.FirstPixel = 0;
      setup.Lens.PixelCount = 2111;  // an axis to 8444: long labels
      ProbeModel model(probe_, setup);
      ProbeMeasurementView view(model);
      // Long head, power and frequency values fill the read-outs before anything is measured.
      view.SetHeadAndLens("41234", "Default");
      view.SetPowers(40, 20);
      view.SetFrequency(100, false);
      view.GraphTypeBox()->setCurrentIndex(c.graph);
      // The window is at least 780 × 570, and larger if the view's size hint asks for more at the
      // big font.
      view.resize(view.sizeHint().expandedTo(QSize(780, 570)));
      view.show();
      // Waits until the window is exposed, so the sizes and visibility read below are those of a
      // shown window.
      QVERIFY(QTest::qWaitForWindowExposed(&view));
      view.PollOnce();
      QApplication::processEvents();
      const QString where = QString("%1 pt, units %2, %3, graph %4")
                                .arg(c.pointSize > 0 ? c.pointSize : normal.pointSize())
                                .arg(c.units)
                                .arg(c.extended ? "extended" : "normal")
                                .arg(c.graph);
      CheckTextsFit(view, where);
      // QVERIFY2 inside CheckTextsFit returns only from that helper, so the failure is checked
      // here. A picture of the clipped view is then saved and the loop stops.
      if (QTest::currentTestFailed()) {
        view.grab().save(PicturePath("probe_view_clipped"));
        break;
      }
      // A picture of each 14-point case is saved for a person to look at.
      if (c.pointSize == 14)
        view.grab().save(PicturePath(QString("probe_view_14pt_units%1_%2_type%3")
                                         .arg(c.units)
                                         .arg(c.extended ? "extended" : "normal")
                                         .arg(c.graph)));
    }
    // Restores the default font for the tests that follow.
    QApplication::setFont(normal);
  }

  // One picture per graph type in the extended view (axis numbers shown),
  // and the normal view of the raw signals, for a person to look at.
  void picturesOfEveryGraphType() {
    for (bool extended : {true, false}) {
      for (int type = 0; type < probeview::kGraphTypeCount; ++type) {
        // The normal view gets pictures only of types 3 and 7.
        if (!extended && type != 3 && type != 7) continue;
        ProbeSetup setup = Setup();
        setup.ExtendedGraph = extended;
        setup.UseAnalogueOutput = true;
        ProbeModel model(probe_, setup);
        ProbeMeasurementView view(model);
        view.SetHeadAndLens("SN 40213", "10 mm");
        view.SetPowers(32, 20);
        view.SetFrequency(1000, false);
        view.resize(780, 570);
        view.GraphTypeBox()->setCurrentIndex(type);
        view.show();
        view.PollOnce();
        view.Chart()->replot(QCustomPlot::rpImmediateRefresh);
        const QString name = QString("probe_view_%1_type%2").arg(extended ? "extended" : "normal").arg(type);
        QVERIFY2(view.grab().save(PicturePath(name)), qPrintable(name));
      }
    }
    // A last picture shows the out-of-range state with the default setup.
    probe_.Record.BitSet = 255;
    ProbeModel model(probe_, Setup());
    ProbeMeasurementView view(model);
    view.resize(780, 570);
    view.show();
    view.PollOnce();
    view.Chart()->replot(QCustomPlot::rpImmediateRefresh);
    QVERIFY(view.grab().save(PicturePath("probe_view_out_of_range")));
  }
};

// Creates the application and runs each private slot as a test, calling init before each one.
QTEST_MAIN(ProbeMeasurementViewTest)
#include "probe_measurement_view_test.moc"
