#include "viewer_ui/area_view.h"

#include <algorithm>

#include "viewer/z_holder.h"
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
  PlaceChildren(kTopViewSidePx);
  topView_->SetSources(nullptr, thumbnail_);

  connect(thumbnail_, &TThumbNailControl::WindowChanged, this, &TAreaView::Refresh);
  connect(topView_, &TRenderControl::CursorMoved, this, &TAreaView::ShowCursor);
}

namespace {
constexpr int kMarginPx = 4;
constexpr int kGapPx = 2;
constexpr int kRulerPx = 22;
constexpr int kStripPx = 100;
constexpr int kAroundPx = 2 * kMarginPx + kRulerPx + 2 * kGapPx + kStripPx;
}  // namespace

QSize TAreaView::minimumSizeHint() const { return {kTopViewSidePx + kAroundPx, kTopViewSidePx + kAroundPx}; }

void TAreaView::resizeEvent(QResizeEvent*) {
  const int side = std::max(kTopViewSidePx, std::min(width(), height()) - kAroundPx);
  if (side == topView_->width()) {
    PlaceChildren(side);
    return;
  }
  PlaceChildren(side);
  Refresh();
}

void TAreaView::PlaceChildren(int sidePx) {
  const int left = std::max(0, (width() - sidePx - kAroundPx) / 2) + kMarginPx;
  const int top = kMarginPx;
  const int inner = kRulerPx + kGapPx;
  topView_->SetSide(sidePx);
  topView_->move(left + inner, top + inner);
  rulerX_->setGeometry(left + inner, top, sidePx, kRulerPx);
  rulerY_->setGeometry(left, top + inner, kRulerPx, sidePx);
  stripY_->setGeometry(left + inner + sidePx + kGapPx, top + inner, kStripPx, sidePx);
  stripX_->setGeometry(left + inner, top + inner + sidePx + kGapPx, sidePx, kStripPx);
}

void TAreaView::SetHolder(viewer::TZHolder* holder, const DisplayUnits* units) {
  holder_ = holder;
  units_ = units;
  topView_->SetSources(holder, thumbnail_);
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
  topView_->Refresh();
  stripX_->Clear();
  stripY_->Clear();
  ShowRulerRanges();
}

void TAreaView::ShowRulerRanges() {
  if (holder_ == nullptr || units_ == nullptr || holder_->Points <= 0) {
    rulerX_->Clear();
    rulerY_->Clear();
    return;
  }
  // Read only: write access would drop the plane's gathered sums.
  const viewer::TZHolder& map = *holder_;
  // Until the cursor is over the map the rulers show the window's extent.
  const auto& window = topView_->Window();
  const auto& x = map.X();
  const auto& y = map.Y();
  const auto firstColumn = static_cast<std::size_t>(window.FirstColumn);
  const auto lastColumn = static_cast<std::size_t>(window.FirstColumn + window.VisibleColumns - 1);
  const auto bottom = static_cast<std::size_t>(window.BottomLine(holder_->PointsY));
  const auto top = bottom + static_cast<std::size_t>(window.VisibleLines - 1);
  if (lastColumn >= x.size() || top >= y.size()) return;
  const auto labels = [this](double from, double to, QString (&out)[5]) {
    for (int i = 1; i <= 5; ++i) {
      out[i - 1] = QString::fromStdString(FormatValue(6, from + i * (to - from) / 6, *units_));
    }
  };
  QString xLabels[5];
  QString yLabels[5];
  labels(static_cast<double>(x[firstColumn]), static_cast<double>(x[lastColumn]), xLabels);
  labels(static_cast<double>(y[bottom]), static_cast<double>(y[top]), yLabels);
  rulerX_->ShowRange(xLabels);
  rulerY_->ShowRange(yLabels);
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
  const double xMm = c < map.X().size() ? static_cast<double>(map.X()[c]) : 0.0;
  const double yMm = l < map.Y().size() ? static_cast<double>(map.Y()[l]) : 0.0;
  const auto text = [this](double value) { return QString::fromStdString(FormatValue(6, value, *units_)); };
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
