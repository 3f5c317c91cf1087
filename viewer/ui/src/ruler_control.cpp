/*
 * Draws a ruler along one edge of a view, with value ticks, number labels, an axis title and an
 * optional cursor read-out box. ShowAxis stores the value range and unit and calls Place. Place
 * chooses the ticks and decides which labels fit the current length, and it runs again on every
 * resize. The results go into ticks_, tickTexts_ and placed_, which paintEvent and the rectangle
 * helpers read. A vertical ruler is drawn in a rotated frame, so the same along/across arithmetic
 * serves both orientations. ShowLabel sets the cursor box, and Clear drops the axis and the cursor
 * together.
 */
#include "viewer_ui/ruler_control.h"

#include <QPainter>
#include <algorithm>

namespace viewer_ui {

namespace {
constexpr int kLongTickPx = 5;
constexpr int kLabelGapPx = 8;
constexpr int kEdgePx = 2;
}  // namespace

TRulerControl::TRulerControl(Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
  resize(Thickness(), Thickness());
}

// The thickness fits one line of label text plus a long tick and 3 pixels of slack. For example, a
// font height of 13 gives 13 + 5 + 3 = 21 pixels.
int TRulerControl::Thickness() const { return fontMetrics().height() + kLongTickPx + 3; }

int TRulerControl::Length() const { return orientation_ == Orientation::Horizontal ? width() : height(); }

void TRulerControl::ShowAxis(const QString& name, double valueAtFirstMm, double valueAtLastMm,
                             const DisplayUnits& units) {
  name_ = name;
  // The ruler draws in its own frame, which for a vertical ruler starts at
  // the bottom.
  const bool vertical = orientation_ == Orientation::Vertical;
  // Values are multiplied by units.Factor, so ticks and labels are in display units. For example,
  // with first 2, last 8 and Factor 1, a horizontal ruler runs 2 to 8, while a vertical one has
  // start 8 and end 2.
  startValue_ = (vertical ? valueAtLastMm : valueAtFirstMm) * units.Factor;
  endValue_ = (vertical ? valueAtFirstMm : valueAtLastMm) * units.Factor;
  unit_ = QString::fromStdString(units.LengthUnit);
  hasAxis_ = true;
  // Place must run before the repaint so that paintEvent sees ticks and labels for the new range.
  Place();
  update();
}

void TRulerControl::ShowLabel(const QString& text, int positionPx) {
  cursorText_ = text;
  cursorPx_ = positionPx;
  update();
}

void TRulerControl::Clear() {
  hasAxis_ = false;
  title_.clear();
  unit_.clear();
  ticks_.clear();
  tickTexts_.clear();
  placed_.clear();
  cursorText_.clear();
  // -1 means no cursor; CursorBox returns an invalid rectangle for any negative position.
  cursorPx_ = -1;
  update();
}

// The length along the ruler changes with the size, so the labels that fit must be chosen again.
void TRulerControl::resizeEvent(QResizeEvent*) { Place(); }

void TRulerControl::Place() {
  ticks_.clear();
  tickTexts_.clear();
  placed_.clear();
  // With no axis the three lists stay empty, so paintEvent draws only the background.
  if (!hasAxis_) return;
  const QFontMetrics metrics = fontMetrics();
  // The same formatter serves both the measurements below and the drawn texts, so measured widths
  // match what is painted.
  const auto text = [](double value) { return QString::fromStdString(FormatPlain(6, value)); };
  // ReadableTicks receives a width callback, so it can space the ticks with at least kLabelGapPx
  // between neighbouring labels.
  ticks_ = ReadableTicks(startValue_, endValue_, Length(),
                         [&](double value) { return metrics.horizontalAdvance(text(value)); }, kLabelGapPx);
  std::vector<int> widths;
  // tickTexts_ runs parallel to ticks_, and PlacedLabel::Tick indexes into both.
  for (const AxisTick& tick : ticks_) {
    tickTexts_.push_back(text(tick.Value));
    widths.push_back(metrics.horizontalAdvance(tickTexts_.back()));
  }
  // A short ruler drops the unit from its title before it drops a label:
  // the cursor's box and the read-outs still name it.
  for (const QString& unit : {unit_, QString()}) {
    title_ = QString::fromStdString(AxisTitle(name_.toStdString(), unit.toStdString(), endValue_ > startValue_));
    // The usable length stops kEdgePx short of the end. The title's width plus kEdgePx is passed
    // as well, matching where TitleRect puts the title at the far end.
    placed_ = PlaceLabels(ticks_, widths, Length() - kEdgePx, metrics.horizontalAdvance(title_) + kEdgePx,
                          kLabelGapPx);
    if (placed_.size() >= 2) break;
  }
}

QStringList TRulerControl::ShownLabels() const {
  QStringList texts;
  for (const PlacedLabel& label : placed_) texts.push_back(tickTexts_[label.Tick]);
  return texts;
}

std::vector<QRect> TRulerControl::ShownLabelRects() const {
  std::vector<QRect> rects;
  const QFontMetrics metrics = fontMetrics();
  for (const PlacedLabel& label : placed_) {
    // Labels sit at y = 1, which matches paintEvent's baseline of ascent + 1.
    rects.emplace_back(label.LeftPx, 1, metrics.horizontalAdvance(tickTexts_[label.Tick]), metrics.height());
  }
  return rects;
}

QRect TRulerControl::TitleRect() const {
  // An empty title gives a null rectangle, so paintEvent skips it.
  if (title_.isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  const int titleWidth = metrics.horizontalAdvance(title_);
  // The title is right-aligned, ending kEdgePx before the far end of the ruler.
  return {Length() - kEdgePx - titleWidth, 1, titleWidth, metrics.height()};
}

void TRulerControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const bool horizontal = orientation_ == Orientation::Horizontal;
  const int length = Length();
  const int thickness = horizontal ? height() : width();
  // Work in the ruler's own frame: along its length, across its thickness.
  if (!horizontal) {
    // Translating by the height and then rotating -90 degrees makes x run from bottom to top along
    // the height, and y run across the width.
    painter.translate(0, height());
    painter.rotate(-90);
  }
  const QFontMetrics metrics(painter.font());
  painter.setPen(palette().color(QPalette::Mid));
  for (const AxisTick& tick : ticks_) {
    const int at = static_cast<int>(tick.PositionPx);
    // Ticks hang from the edge opposite the labels, kLongTickPx long, ending at the last pixel
    // row.
    painter.drawLine(at, thickness - kLongTickPx, at, thickness - 1);
  }
  // The cursor's box, when there is one, hides the tick labels it touches
  // rather than leave pieces of them beside it.
  const QRect cursorBox = CursorBox();
  painter.setPen(palette().color(QPalette::Text));
  const std::vector<QRect> labelRects = ShownLabelRects();
  for (std::size_t i = 0; i < placed_.size(); ++i) {
    // Each label is widened by 2 pixels on each side before the test, so a label that merely
    // touches the box is hidden as well.
    if (cursorBox.isValid() && labelRects[i].adjusted(-2, 0, 2, 0).intersects(cursorBox)) continue;
    painter.drawText(placed_[i].LeftPx, metrics.ascent() + 1, tickTexts_[placed_[i].Tick]);
  }
  // The title is hidden under the same widened-overlap rule as the labels.
  if (!title_.isEmpty() && !(cursorBox.isValid() && TitleRect().adjusted(-2, 0, 2, 0).intersects(cursorBox))) {
    const QRect title = TitleRect();
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawText(title.left(), metrics.ascent() + 1, title_);
  }
  if (!cursorBox.isValid()) return;
  painter.fillRect(cursorBox, QColor(255, 255, 225));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(cursorBox.adjusted(0, 0, -1, -1));
  painter.setPen(Qt::black);
  painter.drawText(cursorBox.left() + 3, metrics.ascent() + 1, cursorText_);
  // In the rotated frame a vertical ruler counts from the bottom. For example, a length of 200 and
  // cursorPx_ 50 give along = 149.
  const int along = horizontal ? cursorPx_ : length - 1 - cursorPx_;
  painter.setPen(QPen(Qt::red, 1));
  // The red marker runs from just below the box to the far edge, where the ticks are.
  painter.drawLine(along, cursorBox.bottom() + 1, along, thickness - 1);
}

QRect TRulerControl::CursorBox() const {
  // A box needs both a position and some text.
  if (cursorPx_ < 0 || cursorText_.isEmpty()) return {};
  const QFontMetrics metrics = fontMetrics();
  const int length = Length();
  // Vertical rulers measure from the bottom in their rotated frame.
  const int along = orientation_ == Orientation::Horizontal ? cursorPx_ : length - 1 - cursorPx_;
  // The box adds 3 pixels of padding on each side; paintEvent draws the text at left + 3.
  const int boxWidth = metrics.horizontalAdvance(cursorText_) + 6;
  // The box is centred on the cursor and clamped inside the ruler. For example, length 100, box 30
  // and along 95 give 80, which is clamped to 70. std::max keeps the range valid when the box is
  // wider than the ruler, and left is then 0.
  const int left = std::clamp(along - boxWidth / 2, 0, std::max(0, length - boxWidth));
  return {left, 0, boxWidth, metrics.height() + 2};
}

}  // namespace viewer_ui
