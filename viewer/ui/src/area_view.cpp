/*
 * Lays out and feeds the area view: a rendered top view with X and Y profile strips, two rulers
 * and a colour bar, all placed by LayOutArea within the room available. The thumbnail control
 * decides which window of the map is shown, and its WindowChanged triggers Refresh, which resets
 * readouts, sizes the colour bar, places the children and redraws. Cursor moves from the top view
 * flow through ShowCursor into the strips, ruler labels and readout bar. The reading steps return
 * early until SetHolder has given a map and units.
 */
#include "viewer_ui/area_view.h"

#include <algorithm>

#include "viewer/z_holder.h"
#include "viewer_ui/axis_ticks.h"
#include "viewer_ui/color_bar_control.h"
#include "viewer_ui/profile_strip.h"
#include "viewer_ui/readout_bar.h"
#include "viewer_ui/render_control.h"
#include "viewer_ui/ruler_control.h"
#include "viewer_ui/thumbnail_control.h"
#include "viewer_ui/value_format.h"

namespace viewer_ui {

TAreaView::TAreaView(TThumbNailControl* thumbnail, TReadoutBar* readouts, QWidget* parent)
    : QWidget(parent), thumbnail_(thumbnail), readouts_(readouts) {
  topView_ = new TRenderControl(this);
  stripX_ = new TProfileControl(TProfileControl::Direction::AlongX, this);
  stripY_ = new TProfileControl(TProfileControl::Direction::AlongY, this);
  rulerX_ = new TRulerControl(TRulerControl::Orientation::Horizontal, this);
  rulerY_ = new TRulerControl(TRulerControl::Orientation::Vertical, this);
  colorBar_ = new TColorBarControl(this);
  PlaceChildren();
  topView_->SetSources(nullptr, thumbnail_);

  connect(thumbnail_, &TThumbNailControl::WindowChanged, this, &TAreaView::Refresh);
  connect(topView_, &TRenderControl::CursorMoved, this, &TAreaView::ShowCursor);
  connect(topView_, &TRenderControl::Equalized, colorBar_, &TColorBarControl::ShowBar);
}

namespace {
constexpr int kStripPx = 100;
constexpr int kSmallestViewPx = 160;
}  // namespace

AreaParts TAreaView::Parts() const {
  AreaParts parts;
  parts.RulerPx = std::max(rulerX_->Thickness(), rulerY_->Thickness());
  parts.StripPx = kStripPx;
  parts.ColorBarPx = colorBar_->PreferredWidth();
  return parts;
}

QSize TAreaView::minimumSizeHint() const {
  const AreaParts parts = Parts();
  // The minimum reserves 40 in place of the strip width; the colour bar and its gap count only
  // when the bar wants width.
  const int around = 2 * parts.MarginPx + parts.RulerPx + 2 * parts.GapPx + 40;
  return {kSmallestViewPx + around + (parts.ColorBarPx > 0 ? parts.ColorBarPx + parts.GapPx : 0),
          kSmallestViewPx + around};
}

QSize TAreaView::sizeHint() const {
  const AreaParts parts = Parts();
  const int around = 2 * parts.MarginPx + parts.RulerPx + 2 * parts.GapPx + parts.StripPx;
  return {kTopViewSidePx + around + (parts.ColorBarPx > 0 ? parts.ColorBarPx + parts.GapPx : 0),
          kTopViewSidePx + around};
}

PixelSize TAreaView::Room() const {
  // Before the widget exists or while it is hidden its size is not real yet, so layout works from
  // sizeHint instead.
  if (testAttribute(Qt::WA_WState_Created) && isVisible()) return {width(), height()};
  const QSize hint = sizeHint();
  return {hint.width(), hint.height()};
}

void TAreaView::resizeEvent(QResizeEvent*) { Refresh(); }

void TAreaView::PlaceChildren() {
  // Fitting to aspect applies only with the thumbnail in fit mode and a map with points; without a
  // map both aspects are 1.
  const bool fit = thumbnail_->IsFit() && holder_ != nullptr && holder_->Points > 0;
  const double aspectX = holder_ ? static_cast<double>(holder_->AspectX) : 1.0;
  const double aspectY = holder_ ? static_cast<double>(holder_->AspectY) : 1.0;
  const AreaLayout layout = LayOutArea(Room(), Parts(), fit, aspectX, aspectY);
  const auto place = [](QWidget* widget, const PixelRect& r) { widget->setGeometry(r.Left, r.Top, r.Width, r.Height); };
  // The top view takes a size and a position separately, while the other children take a full
  // geometry.
  topView_->SetViewSize({layout.TopView.Width, layout.TopView.Height});
  topView_->move(layout.TopView.Left, layout.TopView.Top);
  place(rulerX_, layout.RulerX);
  place(rulerY_, layout.RulerY);
  place(stripX_, layout.StripX);
  place(stripY_, layout.StripY);
  place(colorBar_, layout.ColorBar);
}

void TAreaView::SetHolder(viewer::TZHolder* holder, const DisplayUnits* units) {
  holder_ = holder;
  units_ = units;
  topView_->SetSources(holder, thumbnail_);
  colorBar_->SetHolder(holder, units);
  stripX_->SetHolder(holder);
  stripY_->SetHolder(holder);
}

void TAreaView::Refresh() {
  readouts_->ClearValues();
  if (units_ != nullptr) {
    const QString length = QString::fromStdString(units_->LengthUnit);
    readouts_->SetUnit(TReadoutBar::X, length);
    readouts_->SetUnit(TReadoutBar::Y, length);
    readouts_->SetUnit(TReadoutBar::Z, length);
    readouts_->SetUnit(TReadoutBar::Snr, QStringLiteral("%"));
    readouts_->SetUnit(TReadoutBar::Total, QString());
  }
  // The bar first: its labels decide its width, and so the top view's room.
  colorBar_->Refresh();
  PlaceChildren();
  topView_->Refresh();
  stripX_->Clear();
  stripY_->Clear();
  ShowRulerAxes();
}

void TAreaView::ShowRulerAxes() {
  rulerX_->Clear();
  rulerY_->Clear();
  // The rulers stay cleared when there is no map, no units or no points.
  if (holder_ == nullptr || units_ == nullptr || holder_->Points <= 0) return;
  const MapWindow& window = topView_->Window();
  // Read only: write access would drop the plane's gathered sums.
  const viewer::TZHolder& map = *holder_;
  const auto& x = map.X();
  const auto& y = map.Y();
  const auto firstColumn = static_cast<std::size_t>(window.FirstColumn);
  const auto lastColumn = static_cast<std::size_t>(window.FirstColumn + window.VisibleColumns - 1);
  const auto bottom = static_cast<std::size_t>(window.BottomLine(holder_->PointsY));
  // Example: with a bottom line of 10 and 5 visible lines, the rows span 10 to 14, so top is 14.
  const auto top = bottom + static_cast<std::size_t>(window.VisibleLines - 1);
  // A window reaching past the coordinate arrays leaves the rulers empty rather than reading out
  // of range.
  if (lastColumn >= x.size() || top >= y.size()) return;
  // The coordinates as the job stores them, whichever way they run: the
  // top row of the view is the window's top line.
  const AxisEnds alongX = EndsOfCells(static_cast<double>(x[firstColumn]), static_cast<double>(x[lastColumn]),
                                      window.VisibleColumns);
  // Y is read from the top line to the bottom line so the ruler's start matches the view's top
  // row.
  const AxisEnds alongY =
      EndsOfCells(static_cast<double>(y[top]), static_cast<double>(y[bottom]), window.VisibleLines);
  rulerX_->ShowAxis(QStringLiteral("X"), alongX.AtStart, alongX.AtEnd, *units_);
  rulerY_->ShowAxis(QStringLiteral("Y"), alongY.AtStart, alongY.AtEnd, *units_);
}

void TAreaView::ShowCursor(int column, int line, QPoint crossPx) {
  if (holder_ == nullptr || units_ == nullptr) return;
  // Read only: write access would drop the plane's gathered sums.
  const viewer::TZHolder& map = *holder_;
  const MapWindow& window = topView_->Window();
  const GridCell cell{column, line};
  stripX_->ShowCursor(window, cell, crossPx);
  stripY_->ShowCursor(window, cell, crossPx);
  const auto c = static_cast<std::size_t>(column);
  const auto l = static_cast<std::size_t>(line);
  const std::size_t index = l * static_cast<std::size_t>(holder_->PointsX) + c;
  // A coordinate outside its array reads as 0, and a value outside Z, Snr or Total shows as empty
  // text.
  const double xMm = c < map.X().size() ? static_cast<double>(map.X()[c]) : 0.0;
  const double yMm = l < map.Y().size() ? static_cast<double>(map.Y()[l]) : 0.0;
  const auto text = [this](double value) { return QString::fromStdString(FormatValue(6, value, *units_)); };
  // Ruler labels carry the unit and follow the cross pixel; readouts show bare numbers because
  // Refresh already set their units.
  rulerX_->ShowLabel(QString::fromStdString(FormatValueUnit(6, xMm, *units_)), crossPx.x());
  rulerY_->ShowLabel(QString::fromStdString(FormatValueUnit(6, yMm, *units_)), crossPx.y());
  readouts_->SetValue(TReadoutBar::X, text(xMm));
  readouts_->SetValue(TReadoutBar::Y, text(yMm));
  readouts_->SetValue(TReadoutBar::Z, index < map.Z().size() ? text(static_cast<double>(map.Z()[index])) : QString());
  readouts_->SetValue(TReadoutBar::Snr,
                      index < holder_->Snr().size() ? QString::number(holder_->Snr()[index]) : QString());
  readouts_->SetValue(TReadoutBar::Total,
                      index < holder_->Total().size() ? QString::number(holder_->Total()[index]) : QString());
}

}  // namespace viewer_ui
