/*
 * Draws a Z histogram of the holder's height map as one-pixel columns over a value axis. The left
 * button sets a lower mark and the right button an upper mark. The control is hosted in a tool
 * form that has a one-row Min/Current/Max/Units grid. Refresh sums the holder's bins into columns
 * and rebuilds the axis; Redraw paints bars and mark lines into an off-screen image, and
 * paintEvent copies it and adds ticks, labels and a cursor line. The control reports marks and the
 * height under the pointer as signals, and the form turns these into text through the DisplayUnits
 * pointer its own Refresh stores, so that Refresh must run before any value can be shown.
 */
#include "viewer_ui/histogram_control.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "viewer/z_holder.h"
#include "viewer_ui/value_format.h"

namespace viewer_ui {

// Each screen column must sum a whole, equal number of bins, or Refresh would drop bins or index
// past columns_.
static_assert(kHistogramWidthPx * THistogramControl::kBinsPerColumn == viewer::kHistogramBins);

namespace {
constexpr int kAxisTickPx = 4;
constexpr int kAxisLabelGapPx = 8;
}  // namespace

THistogramControl::THistogramControl(QWidget* parent) : QWidget(parent) {
  setFixedSize(kHistogramWidthPx, kHistogramHeightPx + AxisHeight());
  setMouseTracking(true);
  image_ = QImage(kHistogramWidthPx, kHistogramHeightPx, QImage::Format_RGB32);
  Redraw();
}

// Gives the lower-edge height of a column in the holder's stored units. With kBinsPerColumn 4,
// BinWidth 0.5 and MinZ -10, column 3 gives 3*4*0.5-10 = -4. Column kHistogramWidthPx gives the
// top edge of the last column. Without a holder it returns 0.
double THistogramControl::HeightOfColumn(int column) const {
  if (holder_ == nullptr) return 0;
  return column * kBinsPerColumn * static_cast<double>(holder_->BinWidth) + static_cast<double>(holder_->MinZ);
}

void THistogramControl::Refresh() {
  // Columns are cleared first, so with no holder or no good points the histogram shows empty
  // rather than keeping stale bars.
  columns_.fill(0);
  if (holder_ != nullptr && holder_->GoodPoints > 0) {
    for (int bin = 0; bin < viewer::kHistogramBins; ++bin) {
      // Integer division groups consecutive bins: with four bins per column, bins 0..3 land in
      // column 0 and bins 4..7 in column 1.
      columns_[static_cast<std::size_t>(bin / kBinsPerColumn)] += holder_->ZHistogram[static_cast<std::size_t>(bin)];
    }
  }
  // Putting the mark columns at -1 and width+1 places both outside 0..width-1, so Redraw draws no
  // mark line. No MarksChanged is emitted here, so listeners keep their last values until the form
  // clears them itself.
  lowerColumn_ = -1;
  upperColumn_ = kHistogramWidthPx + 1;
  lowerMark_ = -1;
  upperMark_ = -1;
  PlaceAxis();
  Redraw();
}

// The axis strip is one tick length, one text line and two pixels of room.
int THistogramControl::AxisHeight() const { return kAxisTickPx + fontMetrics().height() + 2; }

void THistogramControl::PlaceAxis() {
  // The size is set again from the current font metrics so the axis strip always fits one text
  // line.
  setFixedSize(kHistogramWidthPx, kHistogramHeightPx + AxisHeight());
  ticks_.clear();
  tickTexts_.clear();
  placed_.clear();
  unitText_.clear();
  // Without a holder, units or good points the axis stays empty: no ticks, labels or unit text are
  // drawn.
  if (holder_ == nullptr || units_ == nullptr || holder_->GoodPoints <= 0) return;
  const QFontMetrics metrics = fontMetrics();
  unitText_ = QString::fromStdString(units_->LengthUnit);
  // The column edges read HeightOfColumn; the axis ends at the right edge
  // of the last column.
  const double start = HeightOfColumn(0) * units_->Factor;
  // Both ends are multiplied by Factor, so tick values read in the same display unit as unitText_.
  const double end = HeightOfColumn(kHistogramWidthPx) * units_->Factor;
  const auto text = [](double value) { return QString::fromStdString(FormatPlain(6, value)); };
  // ReadableTicks is given a way to measure each label's pixel width and the minimum gap, so label
  // widths can take part in choosing the ticks across the pixel span.
  ticks_ = ReadableTicks(start, end, kHistogramWidthPx,
                         [&](double value) { return metrics.horizontalAdvance(text(value)); }, kAxisLabelGapPx);
  std::vector<int> widths;
  for (const AxisTick& tick : ticks_) {
    tickTexts_.push_back(text(tick.Value));
    widths.push_back(metrics.horizontalAdvance(tickTexts_.back()));
  }
  // The unit text's width is passed as well because paintEvent draws the unit at the right edge.
  // placed_ keeps only the labels chosen, and each one refers back into ticks_ and tickTexts_ by
  // its Tick index.
  placed_ = PlaceLabels(ticks_, widths, kHistogramWidthPx, metrics.horizontalAdvance(unitText_), kAxisLabelGapPx);
  update();
}

// Returns only the placed labels' texts, in placed_ order, which can be fewer than the ticks.
QStringList THistogramControl::AxisLabels() const {
  QStringList texts;
  for (const PlacedLabel& label : placed_) texts.push_back(tickTexts_[label.Tick]);
  return texts;
}

std::vector<QRect> THistogramControl::AxisLabelRects() const {
  std::vector<QRect> rects;
  const QFontMetrics metrics = fontMetrics();
  for (const PlacedLabel& label : placed_) {
    // Uses the same geometry as paintEvent: left edge from placement, top just below the tick
    // marks, one text line high.
    rects.emplace_back(label.LeftPx, kHistogramHeightPx + kAxisTickPx,
                       metrics.horizontalAdvance(tickTexts_[label.Tick]), metrics.height());
  }
  return rects;
}

QRect THistogramControl::AxisUnitRect() const {
  if (unitText_.isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  const int unitWidth = metrics.horizontalAdvance(unitText_);
  // The unit is drawn flush with the right edge of the histogram width; with no unit text an empty
  // rect is returned.
  return {kHistogramWidthPx - unitWidth, kHistogramHeightPx + kAxisTickPx, unitWidth, metrics.height()};
}

// Unlike Refresh, Reset emits MarksChanged with -1, -1. The form turns that into empty Min, Max
// and Current cells, and the main window passes it on as the holder's cut marks.
void THistogramControl::Reset() {
  lowerColumn_ = -1;
  upperColumn_ = kHistogramWidthPx + 1;
  lowerMark_ = -1;
  upperMark_ = -1;
  Redraw();
  emit MarksChanged(lowerMark_, upperMark_);
}

bool THistogramControl::PlaceLowerMark(int column) {
  // The lower mark must stay left of the upper column; a click at or beyond it is refused,
  // returning false with no signal. After Reset the upper column is width+1, so any column
  // 0..width-1 is accepted.
  if (holder_ == nullptr || column >= upperColumn_) return false;
  lowerColumn_ = column;
  lowerMark_ = HeightOfColumn(column);
  Redraw();
  emit MarksChanged(lowerMark_, upperMark_);
  return true;
}

bool THistogramControl::PlaceUpperMark(int column) {
  // This mirrors the lower rule: the upper column must lie right of the lower one. After Reset
  // lowerColumn_ is -1, so even column 0 is accepted.
  if (holder_ == nullptr || column <= lowerColumn_) return false;
  upperColumn_ = column;
  upperMark_ = HeightOfColumn(column);
  Redraw();
  emit MarksChanged(lowerMark_, upperMark_);
  return true;
}

void THistogramControl::Redraw() {
  image_.fill(palette().color(QPalette::Button));
  QPainter painter(&image_);
  // The tallest column scales every bar so that the highest one reaches h-1 pixels.
  const std::int64_t tallest = *std::max_element(columns_.begin(), columns_.end());
  const int h = image_.height();
  QColor colour = Qt::green;
  // Columns up to and including the lower mark are green, columns between the marks are yellow,
  // and columns past the upper mark are red. With lower 10 and upper 20: 0..10 are green, 11..20
  // are yellow, and 21 onward are red.
  for (int i = 0; i < kHistogramWidthPx; ++i) {
    // The column at the upper mark keeps the colour of the one before it.
    if (i <= lowerColumn_) {
      colour = QColor(0, 160, 0);
    } else if (i < upperColumn_) {
      colour = QColor(230, 200, 0);
    } else if (i > upperColumn_) {
      colour = QColor(210, 0, 0);
    }
    // Colour is decided for every column before this skip, so an empty histogram draws no bars
    // while the mark lines below still appear.
    if (tallest <= 0) continue;
    const auto value = columns_[static_cast<std::size_t>(i)];
    // Bar height is the column's share of the tallest. A column of 50 against a tallest of 200 in
    // a 100-pixel image gives 0.25*99 = 24.75, truncated to 24 pixels.
    const int bar = static_cast<int>(static_cast<double>(value) / static_cast<double>(tallest) * (h - 1));
    if (bar > 0) painter.fillRect(i, h - bar, 1, bar, colour);
  }
  // The lower line is drawn only for a real mark; the -1 reset hides it.
  if (lowerColumn_ >= 0) {
    painter.setPen(QColor(0, 160, 0));
    painter.drawLine(lowerColumn_, 0, lowerColumn_, h - 1);
  }
  if (upperColumn_ <= kHistogramWidthPx) {
    painter.setPen(Qt::red);
    painter.drawLine(upperColumn_, 0, upperColumn_, h - 1);
  }
  painter.end();
  update();
}

void THistogramControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
  // The axis strip below the image is repainted in the Base colour on every paint, because the
  // image covers only the histogram height.
  painter.fillRect(0, kHistogramHeightPx, width(), height() - kHistogramHeightPx, palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, kHistogramHeightPx, width() - 1, kHistogramHeightPx);
  for (const AxisTick& tick : ticks_) {
    // Ticks at or beyond the right edge are clamped onto the last pixel column so they stay
    // visible.
    const int at = std::min(static_cast<int>(tick.PositionPx), width() - 1);
    painter.drawLine(at, kHistogramHeightPx, at, kHistogramHeightPx + kAxisTickPx - 1);
  }
  const QFontMetrics metrics(painter.font());
  const int baseline = kHistogramHeightPx + kAxisTickPx + metrics.ascent();
  painter.setPen(palette().color(QPalette::Text));
  for (const PlacedLabel& label : placed_) painter.drawText(label.LeftPx, baseline, tickTexts_[label.Tick]);
  if (!unitText_.isEmpty()) {
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawText(AxisUnitRect().left(), baseline, unitText_);
  }
  // XOR drawing keeps the cursor line visible over any bar colour. It is drawn only once a mouse
  // move has set crossX_ to 0 or more and while the pointer is over the control.
  if (crossX_ >= 0 && underMouse()) {
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::white);
    painter.drawLine(crossX_, 0, crossX_, kHistogramHeightPx - 1);
  }
}

void THistogramControl::mousePressEvent(QMouseEvent* event) {
  // Clicks are clamped to a valid column by x alone, so a press on the axis strip or past an edge
  // still picks the nearest column.
  const int column = std::clamp(event->position().toPoint().x(), 0, kHistogramWidthPx - 1);
  // Other buttons do nothing, and a refused placement is ignored without a message.
  if (event->button() == Qt::LeftButton) PlaceLowerMark(column);
  if (event->button() == Qt::RightButton) PlaceUpperMark(column);
}

void THistogramControl::mouseMoveEvent(QMouseEvent* event) {
  crossX_ = std::clamp(event->position().toPoint().x(), 0, kHistogramWidthPx - 1);
  update();
  // The pointer's height is reported only when the histogram has data, so the Current cell is
  // never filled from an empty map.
  if (holder_ != nullptr && holder_->GoodPoints > 0) emit CurrentChanged(HeightOfColumn(crossX_));
}

// --- the tool form ------------------------------------------------------------

namespace {
// Column order of the grid's single row.
enum GridColumn { kMin = 0, kCurrent = 1, kMax = 2, kUnits = 3 };
}

THistogram3DToolForm::THistogram3DToolForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Histogram"));
  control_ = new THistogramControl(this);
  grid_ = new QTableWidget(1, 4, this);
  grid_->setHorizontalHeaderLabels({QStringLiteral("Min"), QStringLiteral("Current"),
                                    QStringLiteral("Max"), QStringLiteral("Units")});
  grid_->setVerticalHeaderLabels({QStringLiteral("Z")});
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every cell wide enough for a height in the shared six-character format
  // (seven with a minus) and every row tall enough for the font in use: the
  // grid sizes itself, it never cuts.
  const QFontMetrics metrics(grid_->font());
  // The value width is the wider of a sample signed value and the header 'Current', plus 14 pixels
  // of cell padding.
  const int valuePx = std::max(metrics.horizontalAdvance(QStringLiteral("-8.8888")),
                               metrics.horizontalAdvance(QStringLiteral("Current"))) + 14;
  const int unitPx = std::max(metrics.horizontalAdvance(QStringLiteral("Units")),
                              metrics.horizontalAdvance(QStringLiteral("mils"))) + 14;
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  for (int column = 0; column < 3; ++column) grid_->setColumnWidth(column, valuePx);
  grid_->setColumnWidth(3, unitPx);
  grid_->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
  const int frame = 2 * grid_->frameWidth();
  // The fixed size adds the row header, three value columns, the unit column and both frame edges,
  // so all four cells show whole without scroll bars.
  grid_->setFixedWidth(grid_->verticalHeader()->sizeHint().width() + 3 * valuePx + unitPx + frame);
  grid_->setFixedHeight(grid_->horizontalHeader()->sizeHint().height() + metrics.height() + 8 + frame);
  // The items are created once here. Refresh, ShowMarks and the Current handler only set their
  // text, and Cell relies on the items existing.
  for (int column = 0; column < 4; ++column) {
    auto* item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignCenter);
    grid_->setItem(0, column, item);
  }
  grid_->item(0, kMin)->setForeground(QColor(0, 140, 0));
  grid_->item(0, kMax)->setForeground(Qt::red);

  auto* reset = new QPushButton(QStringLiteral("&Reset"), this);
  reset->setFixedWidth(80);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(control_);
  layout->addWidget(grid_);
  layout->addWidget(reset);
  layout->addStretch(1);

  // Reset goes through the control, so the grid and every other MarksChanged listener receive the
  // same -1, -1.
  connect(reset, &QPushButton::clicked, control_, &THistogramControl::Reset);
  connect(control_, &THistogramControl::MarksChanged, this, &THistogram3DToolForm::ShowMarks);
  connect(control_, &THistogramControl::CurrentChanged, this, [this](double height) {
    // Current is written only after Refresh has supplied units; before that, pointer moves leave
    // the cell as it is.
    if (units_ != nullptr) grid_->item(0, kCurrent)->setText(QString::fromStdString(FormatValue(6, height, *units_)));
  });
}

// Only a pointer to units is stored, so the caller's DisplayUnits must outlive the form's use of
// it. The three value cells are blanked here because control_->Refresh clears the marks without
// emitting MarksChanged.
void THistogram3DToolForm::Refresh(const DisplayUnits& units) {
  units_ = &units;
  control_->SetUnits(&units);
  for (int column = kMin; column <= kMax; ++column) grid_->item(0, column)->setText({});
  grid_->item(0, kUnits)->setText(QString::fromStdString(units.LengthUnit));
  control_->Refresh();
}

void THistogram3DToolForm::ShowMarks(double lowerMark, double upperMark) {
  const auto text = [this](double mark) {
    // A negative mark means no mark, so the -1 from Reset shows as an empty cell.
    return mark >= 0 && units_ != nullptr ? QString::fromStdString(FormatValue(6, mark, *units_)) : QString();
  };
  grid_->item(0, kMin)->setText(text(lowerMark));
  grid_->item(0, kMax)->setText(text(upperMark));
  // Current is blanked only when both marks are cleared; while one mark remains, the last pointer
  // height stays.
  if (lowerMark < 0 && upperMark < 0) grid_->item(0, kCurrent)->setText({});
}

QString THistogram3DToolForm::Cell(int column) const { return grid_->item(0, column)->text(); }

}  // namespace viewer_ui
