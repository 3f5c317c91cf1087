/*
 * Builds and drives a Qt widget that shows one live probe measurement and passes the operator's
 * settings to the probe model. The constructor creates the poll and blink timers, builds every
 * child widget in BuildLayout, and then fills in texts, graph type, axes and a blank range. That
 * order matters because each of those steps writes to widgets the layout created. Each poll tick
 * calls model_.Tick() in PollOnce and hands the frame to ShowFrame, which passes it on to the
 * range column (ShowRange), the stale styling (ShowStale) and the chart (ShowGraph). The last
 * frame, the panel shown, the blink phase and the axes are kept in members so that later ticks
 * restyle only what changed. Power and frequency edits go to the model, and any warning it returns
 * is emitted as SettingRefused.
 */
#include "probeview_ui/probe_measurement_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <qcustomplot.h>
#include <tuple>

#include "range_bar.h"

namespace probeview_ui {

namespace {

using probeview::StatePanel;

constexpr int kDistancePanelWidthPx = 137;  // the least; larger fonts widen it
constexpr int kPanelMarginPx = 4;
constexpr int kPanelSpacingPx = 3;
constexpr int kBarGapPx = 4;
constexpr int kLensGapPx = 6;
// The widest numbers the read-outs and the range ends show: six characters
// and a sign, and the statistics' value with the longest unit.
const QString kWidestNumber = QStringLiteral("-0.0000");
const QString kWidestStatistic = QStringLiteral("-0.00000 mils");
constexpr int kChartWidthPx = 505;
constexpr int kChartHeightPx = 273;
constexpr int kStatisticsRowPx = 16;
constexpr int kStatisticsTitleWidthPx = 92;
constexpr int kPowerMax = 63;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The width a line edit needs to show text whole: its frame and the inner
// margins Qt keeps around the text.
int EditWidthFor(const QLineEdit* edit, const QString& text) {
  constexpr int kInnerMarginPx = 2;
  const QMargins margins = edit->textMargins();
  const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
  return edit->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() +
         2 * (frame + kInnerMarginPx) + 2;
}

// Read-outs the operator cannot type into. NoFocus keeps them out of the tab order, so tabbing
// moves only between the settings.
QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  edit->setAlignment(Qt::AlignCenter);
  return edit;
}

// Word wrap lets a long state text take a second line, since the panel's width is set by
// FitToTexts rather than by these labels.
QLabel* StateLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumHeight(34);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Background and text colour of a state panel; blinking swaps the two.
QString PanelStyle(StatePanel panel, bool swapped) {
  // For example, OutOfRange unswapped is red text on yellow, and swapped it becomes yellow text on
  // red. InRange alternates between blue on lime and lime on blue.
  QString background = panel == StatePanel::InRange ? "lime" : "yellow";
  QString text = panel == StatePanel::InRange ? "blue" : "red";
  if (swapped) std::swap(background, text);
  return QString("QLabel { background: %1; color: %2; border: 1px solid gray; }").arg(background, text);
}

}  // namespace

// The order below matters: BuildLayout has to create the widgets before ApplyTexts, the graph
// index, ApplyAxes and ShowRange write into them.
ProbeMeasurementView::ProbeMeasurementView(probeview::ProbeModel& model, QWidget* parent)
    : QWidget(parent), model_(model), texts_(model.Setup().Texts) {
  pollTimer_ = new QTimer(this);
  pollTimer_->setInterval(kPollPeriodMs);
  connect(pollTimer_, &QTimer::timeout, this, &ProbeMeasurementView::PollOnce);
  blinkTimer_ = new QTimer(this);
  blinkTimer_->setInterval(kBlinkPeriodMs);
  connect(blinkTimer_, &QTimer::timeout, this, &ProbeMeasurementView::BlinkOnce);
  BuildLayout();
  ApplyTexts(texts_);
  // The combo box was connected in BuildLayout and already stands at index 0. Choosing any other
  // index here therefore runs ChangeGraphType and asks the model to select that graph, while index
  // 0 emits nothing.
  graphType_->setCurrentIndex(static_cast<int>(model_.Graph()));
  // The axes are applied again from the model, so they are set even when the index above did not
  // change.
  ApplyAxes(model_.Axes());
  ShowRange(frame_.Range);
  // This sets staleShown_, so from then on ShowFrame restyles the read-outs only when the stale
  // flag flips.
  ShowStale(false);
}

ProbeMeasurementView::~ProbeMeasurementView() = default;

// Creates every child widget and layout. On the left is the distance panel: serial number, lens
// row, range titles, top range ends, the bar with its middle column, and bottom range ends. On the
// right is the chart above the statistics grid, with the graph-type list and settings beside the
// grid.
void ProbeMeasurementView::BuildLayout() {
  distancePanel_ = new QFrame(this);
  QFrame* distancePanel = distancePanel_;
  distancePanel->setObjectName("DistancePanel");
  distancePanel->setFrameShape(QFrame::StyledPanel);
  distancePanel->setFixedWidth(kDistancePanelWidthPx);
  auto* panel = new QVBoxLayout(distancePanel);
  panel->setContentsMargins(kPanelMarginPx, kPanelMarginPx, kPanelMarginPx, kPanelMarginPx);
  panel->setSpacing(kPanelSpacingPx);

  serialLabel_ = new QLabel(distancePanel);
  serialLabel_->setObjectName("ProbeSNLabel");
  serialLabel_->setAlignment(Qt::AlignCenter);
  QFont bold = serialLabel_->font();
  bold.setBold(true);
  serialLabel_->setFont(bold);
  panel->addWidget(serialLabel_);
  auto* lensRow = new QHBoxLayout;
  lensRow->setSpacing(kLensGapPx);
  lensTitle_ = new QLabel(distancePanel);
  lensLabel_ = new QLabel(distancePanel);
  lensLabel_->setObjectName("LensLabel");
  lensRow->addWidget(lensTitle_);
  lensRow->addWidget(lensLabel_, 1);
  panel->addLayout(lensRow);

  // Puts two widgets side by side in a new row of the distance panel; used for the titles and the
  // two pairs of range ends.
  auto pairRow = [&](QWidget* left, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->setSpacing(kPanelSpacingPx);
    row->addWidget(left);
    row->addWidget(right);
    panel->addLayout(row);
  };
  zTitle_ = new QLabel(distancePanel);
  zTitle_->setObjectName("ZLabel");
  distanceTitle_ = new QLabel(distancePanel);
  distanceTitle_->setObjectName("DistanceLabel");
  for (QLabel* title : {zTitle_, distanceTitle_}) title->setAlignment(Qt::AlignCenter);
  pairRow(zTitle_, distanceTitle_);
  zMax_ = ReadOnlyEdit(distancePanel, "ZMaxEdit");
  distanceMin_ = ReadOnlyEdit(distancePanel, "DistanceMinEdit");
  pairRow(zMax_, distanceMin_);

  auto* barRow = new QHBoxLayout;
  barRow->setSpacing(kBarGapPx);
  rangeBar_ = new RangeBar(distancePanel);
  rangeBar_->setObjectName("DistanceImagePanel");
  barRow->addWidget(rangeBar_, 0, Qt::AlignTop);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(3);
  // Builds a framed row of a large red sign and a bold value label, and stores that label through
  // value so ShowRange can set its text later.
  auto arrowPanel = [&](const char* name, const QString& arrow, QLabel*& value) {
    auto* box = new QFrame(distancePanel);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* sign = new QLabel(arrow, box);
    QFont big = sign->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    sign->setFont(big);
    sign->setStyleSheet("color: red;");
    value = new QLabel(box);
    value->setFont(bold);
    row->addWidget(sign);
    row->addWidget(value, 1);
    return box;
  };
  // The up panel sits above one stretch and the down panel below another, so the two arrows stay
  // at the top and bottom of the bar with the read-outs between them.
  upPanel_ = arrowPanel("UpPanel", QString::fromUtf8("\xE2\x96\xB2"), upText_);
  middle->addWidget(upPanel_);
  middle->addStretch(1);
  zEdit_ = ReadOnlyEdit(distancePanel, "ZEdit");
  distanceEdit_ = ReadOnlyEdit(distancePanel, "DistanceEdit");
  middle->addWidget(zEdit_);
  middle->addWidget(distanceEdit_);
  aoDistanceTitle_ = new QLabel("AO (V)", distancePanel);
  aoDistanceTitle_->setObjectName("AODistLabel");
  aoDistance_ = ReadOnlyEdit(distancePanel, "AODistEdit");
  aoUnitsTitle_ = new QLabel(distancePanel);
  aoUnitsTitle_->setObjectName("AOUnitsPerVLabel");
  aoUnits_ = ReadOnlyEdit(distancePanel, "AOUnitsPerVEdit");
  for (QWidget* widget : {static_cast<QWidget*>(aoDistanceTitle_), static_cast<QWidget*>(aoDistance_),
                          static_cast<QWidget*>(aoUnitsTitle_), static_cast<QWidget*>(aoUnits_)})
    middle->addWidget(widget);
  for (QLineEdit* edit : {aoDistance_, aoUnits_}) edit->setStyleSheet("QLineEdit { background: #80ff80; }");
  outOfRange_ = StateLabel(distancePanel, "OutOfRangePanel");
  outOfRdeRange_ = StateLabel(distancePanel, "OutOfRDERangePanel");
  inRange_ = StateLabel(distancePanel, "InRangePanel");
  for (QLabel* state : {outOfRange_, outOfRdeRange_, inRange_}) middle->addWidget(state);
  // Each state label starts in its own unswapped colours; BlinkOnce and ShowRange change them
  // later.
  outOfRange_->setStyleSheet(PanelStyle(StatePanel::OutOfRange, false));
  outOfRdeRange_->setStyleSheet(PanelStyle(StatePanel::OutOfRdeRange, false));
  inRange_->setStyleSheet(PanelStyle(StatePanel::InRange, false));
  middle->addStretch(1);
  downPanel_ = arrowPanel("DownPanel", QString::fromUtf8("\xE2\x96\xBC"), downText_);
  middle->addWidget(downPanel_);
  barRow->addLayout(middle, 1);
  panel->addLayout(barRow, 1);
  zMin_ = ReadOnlyEdit(distancePanel, "ZMinEdit");
  distanceMax_ = ReadOnlyEdit(distancePanel, "DistanceMaxEdit");
  pairRow(zMin_, distanceMax_);

  chart_ = new QCustomPlot(this);
  chart_->setObjectName("Chart");
  chart_->setMinimumSize(kChartWidthPx, kChartHeightPx);
  chart_->setNoAntialiasingOnDrag(true);
  chart_->setInteraction(QCP::iRangeDrag, true);
  chart_->axisRect()->setRangeDrag(Qt::Vertical);
  chart_->legend->setVisible(false);
  // Graph 0 is blue and graph 1 red; ShowGraph fills them in that order from graph.Blue and
  // graph.Red.
  for (const QColor& colour : {QColor(Qt::blue), QColor(Qt::red)}) {
    QCPGraph* series = chart_->addGraph();
    series->setPen(QPen(colour, 1.0));
    series->setAdaptiveSampling(true);
  }
  // Fixed tickers are installed on both axes because ApplyAxes and FitTickSteps set steps only
  // through a QCPAxisTickerFixed cast, which yields null for any other ticker.
  for (QCPAxis* axis : {chart_->xAxis, chart_->yAxis}) axis->setTicker(QSharedPointer<QCPAxisTickerFixed>::create());
  // The plot's size is known only once the chart has laid itself out.
  connect(chart_, &QCustomPlot::afterLayout, this, [this] {
    // A replot is queued only when a step changed, so the layout that this replot runs finds the
    // steps unchanged and stops there.
    if (FitTickSteps()) chart_->replot(QCustomPlot::rpQueuedReplot);
  });

  statisticsBox_ = new QGroupBox(this);
  statisticsBox_->setObjectName("StatisticsGroupBox");
  auto* statisticsLayout = new QVBoxLayout(statisticsBox_);
  statistics_ = new QTableWidget(probeview::kStatisticsRows, 2, statisticsBox_);
  statistics_->setObjectName("StatisticsStringGrid");
  statistics_->horizontalHeader()->hide();
  statistics_->verticalHeader()->hide();
  statistics_->verticalHeader()->setDefaultSectionSize(kStatisticsRowPx);
  statistics_->verticalHeader()->setMinimumSectionSize(kStatisticsRowPx);
  statistics_->setColumnWidth(0, kStatisticsTitleWidthPx);
  statistics_->horizontalHeader()->setStretchLastSection(true);
  statistics_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  statistics_->setSelectionMode(QAbstractItemView::NoSelection);
  statistics_->setFocusPolicy(Qt::NoFocus);
  statistics_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  statistics_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every cell gets an item up front, since ApplyTexts, ShowFrame, ShowStale and ChangeGraphType
  // all use item(row, column) directly.
  for (int row = 0; row < probeview::kStatisticsRows; ++row)
    for (int column = 0; column < 2; ++column) statistics_->setItem(row, column, new QTableWidgetItem);
  // Rows past the model's shown count are hidden, but they still get their texts and values each
  // time.
  for (int row = 0; row < probeview::kStatisticsRows; ++row) statistics_->setRowHidden(row, row >= model_.StatisticsRowsShown());
  statisticsLayout->addWidget(statistics_);
  statisticsLayout->addStretch(1);

  graphTypeGroup_ = new QGroupBox(this);
  graphTypeGroup_->setObjectName("GraphTypeGroupBox");
  auto* graphLayout = new QVBoxLayout(graphTypeGroup_);
  graphType_ = new QComboBox(graphTypeGroup_);
  graphType_->setObjectName("GraphTypeComboBox");
  // The items start empty; ApplyTexts gives them their names in the chosen language, and their
  // index is the graph type's number.
  for (int type = 0; type < probeview::kGraphTypeCount; ++type) graphType_->addItem(QString());
  graphLayout->addWidget(graphType_);
  // Connected only after the items exist, so filling the list does not run ChangeGraphType.
  connect(graphType_, &QComboBox::currentIndexChanged, this, &ProbeMeasurementView::ChangeGraphType);

  settingsBox_ = new QGroupBox(this);
  settingsBox_->setObjectName("SettingsGroupBox");
  auto* settings = new QGridLayout(settingsBox_);
  powerTitle_ = new QLabel(settingsBox_);
  finePowerTitle_ = new QLabel(settingsBox_);
  frequencyTitle_ = new QLabel(settingsBox_);
  hertzTitle_ = new QLabel(settingsBox_);
  power_ = new QSpinBox(settingsBox_);
  power_->setObjectName("PowerEdit");
  finePower_ = new QSpinBox(settingsBox_);
  finePower_->setObjectName("FinePowerEdit");
  for (QSpinBox* box : {power_, finePower_}) box->setRange(0, kPowerMax);
  frequency_ = new QLineEdit(settingsBox_);
  frequency_->setObjectName("FrequencyEdit");
  frequency_->setStyleSheet("QLineEdit { color: red; }");
  settings->addWidget(powerTitle_, 0, 0);
  settings->addWidget(power_, 0, 1);
  settings->addWidget(finePowerTitle_, 1, 0);
  settings->addWidget(finePower_, 1, 1);
  settings->addWidget(frequencyTitle_, 2, 0);
  settings->addWidget(frequency_, 2, 1);
  settings->addWidget(hertzTitle_, 2, 2);
  // Both boxes call ChangePower on every change of value, whether the operator typed it or
  // SetPowers set it.
  connect(power_, &QSpinBox::valueChanged, this,
          [this](int value) { ChangePower(probeview::PowerChannel::Coarse, value); });
  connect(finePower_, &QSpinBox::valueChanged, this,
          [this](int value) { ChangePower(probeview::PowerChannel::Fine, value); });
  connect(frequency_, &QLineEdit::editingFinished, this, &ProbeMeasurementView::LeaveFrequency);

  auto* lower = new QHBoxLayout;
  lower->addWidget(statisticsBox_, 1);
  auto* choices = new QVBoxLayout;
  choices->addWidget(graphTypeGroup_);
  choices->addWidget(settingsBox_);
  choices->addStretch(1);
  lower->addLayout(choices);
  auto* right = new QVBoxLayout;
  right->addWidget(chart_, 1);
  right->addLayout(lower);
  auto* whole = new QHBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(distancePanel);
  whole->addLayout(right, 1);
}

// texts_ is kept for the stale tooltip in ShowStale. The model receives the texts before Titles()
// is read, so the range titles it returns are in the same language.
void ProbeMeasurementView::ApplyTexts(const probeview::ProbeTexts& texts) {
  texts_ = texts;
  model_.SetTexts(texts);
  lensTitle_->setText(Text(texts.Lens) + ":");
  outOfRange_->setText(Text(texts.OutOfRange));
  outOfRdeRange_->setText(Text(texts.OutOfRdeRange));
  inRange_->setText(Text(texts.InRange));
  statisticsBox_->setTitle(Text(texts.Statistics));
  settingsBox_->setTitle(Text(texts.Settings));
  graphTypeGroup_->setTitle(Text(texts.GraphType));
  powerTitle_->setText(Text(texts.Power) + ":");
  finePowerTitle_->setText(Text(texts.FinePower) + ":");
  frequencyTitle_->setText(Text(texts.Frequency) + ":");
  hertzTitle_->setText(Text(texts.Hertz));
  // A language's longer row titles widen the column rather than being cut.
  for (int row = 0; row < probeview::kStatisticsRows; ++row)
    statistics_->item(row, 0)->setText(Text(texts.StatisticsRows[static_cast<std::size_t>(row)]));
  for (int type = 0; type < probeview::kGraphTypeCount; ++type)
    graphType_->setItemText(type, Text(texts.GraphTypes[static_cast<std::size_t>(type)]));
  // The range titles carry the unit and the language's own words.
  const probeview::RangeTitles titles = model_.Titles();
  const std::string unit = titles.UnitText;
  zTitle_->setText(Text(titles.ZTitle));
  // With the unit text "mm", for example, this title reads as the language's distance word
  // followed by " (mm)".
  distanceTitle_->setText(Text(texts.Distance + " (" + unit + ")"));
  aoUnitsTitle_->setText(Text(texts.AnalogueOutput + " (" + unit + "/v)"));
  // ShowRange appends unitText_ to the arrow values, so the arrows pick up a changed unit on the
  // next tick.
  unitText_ = Text(unit);
  zMax_->setText(Text(titles.ZMax));
  distanceMin_->setText(Text(titles.DistanceMin));
  zMin_->setText(Text(titles.ZMin));
  distanceMax_->setText(Text(titles.DistanceMax));
  aoUnits_->setText(Text(titles.AoUnitsPerVolt));
  // Every width below depends on these texts, so the panel and grid are refitted after each
  // change.
  FitToTexts();
}

void ProbeMeasurementView::SetHeadAndLens(const QString& serialNumber, const QString& lensName) {
  serialLabel_->setText(serialNumber);
  lensLabel_->setText(lensName);
  FitToTexts();
}

void ProbeMeasurementView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // All the widths FitToTexts sets come from font metrics, so a new font needs a refit.
  if (event->type() == QEvent::FontChange) FitToTexts();
}

// Sizes the distance panel, the range edits, the frequency edit and the statistics grid from the
// current texts and fonts.
void ProbeMeasurementView::FitToTexts() {
  // The range column holds two titles or two edits side by side, the middle
  // column beside the bar one read-out edit.
  int columnPx = 0;
  for (const QLabel* title : {zTitle_, distanceTitle_})
    columnPx = std::max(columnPx, title->fontMetrics().horizontalAdvance(title->text()) + 2);
  for (const QLineEdit* edit : {zMax_, distanceMin_, zMin_, distanceMax_}) {
    columnPx = std::max({columnPx, EditWidthFor(edit, edit->text()), EditWidthFor(edit, kWidestNumber)});
  }
  // Two range columns and their spacing. For example, columnPx 60 gives 123 px, which the bar row,
  // lens row, serial number and AO titles can only widen.
  int innerPx = 2 * columnPx + kPanelSpacingPx;
  innerPx = std::max(innerPx, rangeBar_->sizeHint().width() + kBarGapPx + EditWidthFor(zEdit_, kWidestNumber));
  innerPx = std::max(innerPx, lensTitle_->fontMetrics().horizontalAdvance(lensTitle_->text()) + kLensGapPx +
                                  lensLabel_->fontMetrics().horizontalAdvance(lensLabel_->text()) + 2);
  innerPx = std::max(innerPx, serialLabel_->fontMetrics().horizontalAdvance(serialLabel_->text()) + 2);
  for (const QLabel* title : {aoDistanceTitle_, aoUnitsTitle_}) {
    innerPx = std::max(innerPx, rangeBar_->sizeHint().width() + kBarGapPx +
                                    title->fontMetrics().horizontalAdvance(title->text()) + 2);
  }
  const int frame = 2 * distancePanel_->frameWidth();
  // With innerPx 123 and a 1 px frame, this gives 123 + 8 + 2 = 133, so the 137 px floor wins.
  distancePanel_->setFixedWidth(std::max(kDistancePanelWidthPx, innerPx + 2 * kPanelMarginPx + frame));
  for (QLineEdit* edit : {zMax_, distanceMin_, zMin_, distanceMax_}) edit->setMinimumWidth(columnPx);
  // Room for six digits whatever the edit currently holds.
  frequency_->setFixedWidth(EditWidthFor(frequency_, QStringLiteral("000000")));

  // The statistics grid: its title column as wide as the longest title, its
  // value column as wide as the longest value with its unit.
  const QFontMetrics grid = statistics_->fontMetrics();
  constexpr int kCellPaddingPx = 10;
  int titlePx = kStatisticsTitleWidthPx;
  for (int row = 0; row < probeview::kStatisticsRows; ++row)
    titlePx = std::max(titlePx, grid.horizontalAdvance(statistics_->item(row, 0)->text()) + kCellPaddingPx);
  statistics_->setColumnWidth(0, titlePx);
  const int valuePx = grid.horizontalAdvance(kWidestStatistic) + kCellPaddingPx;
  statistics_->setMinimumWidth(titlePx + valuePx + 2 * statistics_->frameWidth());
  // Rows are at least 16 px and grow with the font: a font 18 px high gives 20 px rows, and the
  // grid's fixed height counts only the rows the model shows.
  const int rowPx = std::max(kStatisticsRowPx, grid.height() + 2);
  for (int row = 0; row < probeview::kStatisticsRows; ++row) statistics_->setRowHeight(row, rowPx);
  statistics_->setFixedHeight(model_.StatisticsRowsShown() * rowPx + 2 * statistics_->frameWidth());
}

void ProbeMeasurementView::SetPowers(int power, int finePower) {
  // Setting a box to the value it holds sends nothing; the probe must get
  // the job's powers all the same.
  for (auto [box, value, channel] : {std::tuple{power_, power, probeview::PowerChannel::Coarse},
                                     std::tuple{finePower_, finePower, probeview::PowerChannel::Fine}}) {
    // The coarse power is handled before the fine power.
    if (box->value() == value)
      ChangePower(channel, value);
    else
      box->setValue(value);
  }
}

// Both branches put the number into the edit. Only sendNow passes it through LeaveFrequency; the
// other branch records it with the model as the frequency shown.
void ProbeMeasurementView::SetFrequency(std::int32_t hertz, bool sendNow) {
  if (sendNow) {
    frequency_->setText(QString::number(hertz));
    LeaveFrequency();
    return;
  }
  model_.SetFrequencyShown(hertz);
  frequency_->setText(QString::number(hertz));
}

int ProbeMeasurementView::Power() const { return power_->value(); }

int ProbeMeasurementView::FinePower() const { return finePower_->value(); }

// Start and Resume both only start the poll timer. The blink timer restarts on the next tick's
// ShowRange if the range still blinks.
void ProbeMeasurementView::Start() { pollTimer_->start(); }

// The blink timer stops as well, so a stopped view does not keep flashing its panel.
void ProbeMeasurementView::Stop() {
  pollTimer_->stop();
  blinkTimer_->stop();
}

void ProbeMeasurementView::Resume() { pollTimer_->start(); }

bool ProbeMeasurementView::Polling() const { return pollTimer_->isActive(); }

bool ProbeMeasurementView::BlinkTimerActive() const { return blinkTimer_->isActive(); }

// Maps the last frame's panel to its label; StatePanel::None gives nullptr, which BlinkOnce checks
// for.
QWidget* ProbeMeasurementView::StatePanelWidget() const {
  switch (frame_.Range.Panel) {
    case StatePanel::OutOfRange:
      return outOfRange_;
    case StatePanel::OutOfRdeRange:
      return outOfRdeRange_;
    case StatePanel::InRange:
      return inRange_;
    case StatePanel::None:
      break;
  }
  return nullptr;
}

void ProbeMeasurementView::PollOnce() {
  // The frame is shown even when the measurement read failed, so the read-outs and stale state
  // follow the model either way.
  const probeview::ProbeFrame frame = model_.Tick();
  ShowFrame(frame);
  if (frame.Outcome != probeview::TickOutcome::MeasurementFailed) emit Ticked();
  if (!frame.FailureQuestion.empty()) {
    // The timer stops before the signal is emitted, so no tick runs while a receiver asks the
    // operator; Resume starts polling again.
    pollTimer_->stop();
    emit ReadFailed(Text(frame.FailureQuestion));
  }
}

// Flips the phase and restyles only the panel currently shown; ShowRange resets the phase whenever
// the panel changes or stops blinking.
void ProbeMeasurementView::BlinkOnce() {
  blinkSwapped_ = !blinkSwapped_;
  if (QWidget* panel = StatePanelWidget()) panel->setStyleSheet(PanelStyle(frame_.Range.Panel, blinkSwapped_));
}

void ProbeMeasurementView::ShowFrame(const probeview::ProbeFrame& frame) {
  // Stored first because StatePanelWidget and BlinkOnce read the panel from frame_.
  frame_ = frame;
  ShowRange(frame.Range);
  zEdit_->setText(Text(frame.ZText));
  distanceEdit_->setText(Text(frame.DistanceText));
  aoDistance_->setText(Text(frame.AoVoltsText));
  for (int row = 0; row < probeview::kStatisticsRows; ++row)
    statistics_->item(row, 1)->setText(Text(frame.StatisticsValues[static_cast<std::size_t>(row)]));
  // Style sheets are re-applied only on a change: polishing every tick
  // costs more than the rest of the repaint.
  if (!staleShown_ || *staleShown_ != frame.Stale) ShowStale(frame.Stale);
  // The chart data is replaced only when the model marks the graph as changed.
  if (frame.GraphChanged) ShowGraph(frame.Graph);
}

// Sets the read-out and grid styling for a stale or live reading and records which one is shown.
void ProbeMeasurementView::ShowStale(bool stale) {
  staleShown_ = stale;
  // An earlier reading stays readable but must not look live.
  const QString readOutStyle = stale ? "QLineEdit { background: #d8d8d8; color: #606060; font-style: italic; }"
                                     : "QLineEdit { background: yellow; }";
  const QString staleTip = stale ? Text(texts_.Stale) : QString();
  for (QLineEdit* edit : {zEdit_, distanceEdit_}) {
    edit->setStyleSheet(readOutStyle);
    edit->setToolTip(staleTip);
  }
  statistics_->setToolTip(staleTip);
  for (int row = 0; row < probeview::kStatisticsRows; ++row)
    statistics_->item(row, 1)->setForeground(stale ? QBrush(Qt::gray) : QBrush(Qt::black));
}

// Shows or hides the bar, range ends, AO fields, state labels and arrows as the range view says,
// and starts or stops blinking.
void ProbeMeasurementView::ShowRange(const probeview::RangeView& range) {
  rangeBar_->setVisible(range.BarShown);
  for (QWidget* widget : {static_cast<QWidget*>(zTitle_), static_cast<QWidget*>(distanceTitle_),
                          static_cast<QWidget*>(zMax_), static_cast<QWidget*>(distanceMin_),
                          static_cast<QWidget*>(zMin_), static_cast<QWidget*>(distanceMax_)})
    widget->setVisible(range.TitlesShown);
  for (QWidget* widget : {static_cast<QWidget*>(aoDistanceTitle_), static_cast<QWidget*>(aoDistance_),
                          static_cast<QWidget*>(aoUnitsTitle_), static_cast<QWidget*>(aoUnits_)})
    widget->setVisible(range.AoShown);
  // Outside the range the marker keeps its last level, because SetLevel is not called.
  if (range.InRange) rangeBar_->SetLevel(range.LevelTopPx);
  const std::pair<QLabel*, StatePanel> panels[] = {{outOfRange_, StatePanel::OutOfRange},
                                                   {outOfRdeRange_, StatePanel::OutOfRdeRange},
                                                   {inRange_, StatePanel::InRange}};
  for (const auto& [label, kind] : panels) label->setVisible(range.Panel == kind);
  upPanel_->setVisible(range.UpArrow.has_value());
  if (range.UpArrow) upText_->setText(Text(*range.UpArrow) + " " + unitText_);
  downPanel_->setVisible(range.DownArrow.has_value());
  if (range.DownArrow) downText_->setText(Text(*range.DownArrow) + " " + unitText_);
  // QTimer::start restarts a running timer. Calling it on every 100 ms tick would keep pushing
  // back the 500 ms timeout, and the panel would never blink.
  if (range.Blinking && !blinkTimer_->isActive()) {
    blinkTimer_->start();
  } else if (!range.Blinking && blinkTimer_->isActive()) {
    blinkTimer_->stop();
  }
  // A panel starts in its own colours whenever it appears or stops blinking.
  if (range.Panel != panelShown_ || !range.Blinking) {
    // Example: a blinking OutOfRange panel caught swapped, followed by InRange without blinking,
    // resets all three styles and clears the phase. A steady panel that stays the same and is not
    // swapped is left alone, which avoids polishing on every tick.
    if (blinkSwapped_ || range.Panel != panelShown_)
      for (const auto& [label, kind] : panels) label->setStyleSheet(PanelStyle(kind, false));
    blinkSwapped_ = false;
    panelShown_ = range.Panel;
  }
}

// The final true tells QCustomPlot the X values are already ascending, so it does not sort them;
// the model's series must be given in X order.
void ProbeMeasurementView::ShowGraph(const probeview::GraphData& graph) {
  const probeview::Series* series[] = {&graph.Blue, &graph.Red};
  for (int i = 0; i < 2; ++i) {
    const auto& points = *series[i];
    chart_->graph(i)->setData(QVector<double>(points.X.begin(), points.X.end()),
                              QVector<double>(points.Y.begin(), points.Y.end()), true);
  }
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

// Keeps the axes for FitTickSteps. A step of 0 falls back to a tenth of the range, so Min 0 and
// Max 20 give ticks every 2.
void ProbeMeasurementView::ApplyAxes(const probeview::GraphAxes& axes) {
  axes_ = axes;
  const std::pair<QCPAxis*, const probeview::Axis*> pairs[] = {{chart_->xAxis, &axes.Bottom},
                                                               {chart_->yAxis, &axes.Left}};
  for (const auto& [axis, wanted] : pairs) {
    axis->setRange(wanted->Min, wanted->Max);
    auto ticker = qSharedPointerDynamicCast<QCPAxisTickerFixed>(axis->ticker());
    if (ticker) ticker->setTickStep(wanted->Step > 0.0 ? wanted->Step : (wanted->Max - wanted->Min) / 10.0);
    axis->setTickLabels(axes.LabelsShown);
    axis->setLabel(Text(wanted->Title));
  }
  // FitTickSteps may then replace that step with one that fits the plot.
  FitTickSteps();
  chart_->replot(QCustomPlot::rpQueuedReplot);
}

// Returns true only when a step changed. It returns false while labels are hidden or before the
// first layout gives the plot a size.
bool ProbeMeasurementView::FitTickSteps() {
  if (!axes_.LabelsShown) return false;
  const QRect plot = chart_->axisRect()->rect();
  if (plot.width() <= 0 || plot.height() <= 0) return false;
  bool changed = false;
  auto fit = [&](QCPAxis* axis, const probeview::Axis& wanted, int roomPx, int labelPx) {
    // FittedStep gets the number of labels that fit plus one. For example, a 400 px plot with 54
    // px labels gives 400 / 54 + 1 = 8. The max with 1 guards against a zero label size.
    const double step = probeview::FittedStep(wanted, roomPx / std::max(1, labelPx) + 1);
    auto ticker = qSharedPointerDynamicCast<QCPAxisTickerFixed>(axis->ticker());
    if (!ticker || ticker->tickStep() == step) return;
    ticker->setTickStep(step);
    changed = true;
  };
  const QFontMetrics bottomFont(chart_->xAxis->tickLabelFont());
  int widestPx = 0;
  // The widest label is estimated from Min, Max and Min + Step, each formatted with six
  // significant digits in the current locale.
  for (double value : {axes_.Bottom.Min, axes_.Bottom.Max, axes_.Bottom.Min + axes_.Bottom.Step})
    widestPx = std::max(widestPx, bottomFont.horizontalAdvance(QLocale().toString(value, 'g', 6)));
  // A gap of two digits keeps neighbouring labels apart as words.
  fit(chart_->xAxis, axes_.Bottom, plot.width(), widestPx + 2 * bottomFont.horizontalAdvance(QLatin1Char('0')));
  const QFontMetrics leftFont(chart_->yAxis->tickLabelFont());
  // Each left label is given one and a half line heights. For example, 12 px lines on a 200 px
  // plot give 200 / 18 + 1 = 12.
  fit(chart_->yAxis, axes_.Left, plot.height(), leftFont.height() * 3 / 2);
  return changed;
}

void ProbeMeasurementView::ChangeGraphType(int index) {
  // Both series are cleared so that the old type's curves do not show on the new axes before the
  // model sends the new graph.
  for (int i = 0; i < 2; ++i) chart_->graph(i)->data()->clear();
  ApplyAxes(model_.SelectGraph(probeview::GraphTypeOf(index)));
  // Rows 4..6 belong to the spectrum.
  for (int row = 4; row < probeview::kStatisticsRows; ++row) statistics_->item(row, 1)->setText(QString());
}

void ProbeMeasurementView::ChangePower(probeview::PowerChannel channel, int value) {
  // The model takes the value as decimal text, so 42 is passed as "42".
  const probeview::SettingOutcome outcome = model_.ChangePower(channel, std::to_string(value));
  if (!outcome.Warning.empty()) emit SettingRefused(Text(outcome.Warning));
}

void ProbeMeasurementView::LeaveFrequency() {
  const probeview::FrequencyOutcome outcome = model_.LeaveFrequency(frequency_->text().toStdString());
  // The edit then shows the text the model returns in place of what was typed.
  frequency_->setText(Text(outcome.Shown));
  if (!outcome.Setting.Warning.empty()) emit SettingRefused(Text(outcome.Setting.Warning));
}

}  // namespace probeview_ui
