#include "viewer_ui/render_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "viewer/z_holder.h"
#include "viewer_render/file_names.h"
#include "viewer_render/picture_file.h"
#include "viewer_ui/holder_image.h"
#include "viewer_ui/color_bar_control.h"
#include "viewer_ui/thumbnail_control.h"

namespace viewer_ui {

TRenderControl::TRenderControl(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setCursor(Qt::BlankCursor);
  SetViewSize({kTopViewSidePx, kTopViewSidePx});
}

void TRenderControl::SetViewSize(PixelSize size) {
  if (size.Width == image_.width() && size.Height == image_.height()) return;
  resize(size.Width, size.Height);
  image_ = QImage(size.Width, size.Height, QImage::Format_RGB32);
  image_.fill(palette().color(QPalette::Button));
}

void TRenderControl::SetSources(viewer::TZHolder* holder, const TThumbNailControl* thumbnail) {
  holder_ = holder;
  thumbnail_ = thumbnail;
}

void TRenderControl::Refresh() {
  cross_.Forget();
  if (holder_ == nullptr || thumbnail_ == nullptr || holder_->Points <= 0) {
    window_ = {};
    image_.fill(palette().color(QPalette::Button));
  } else {
    window_ = thumbnail_->Window({image_.width(), image_.height()});
    DrawWindow(ImageOf(holder_->Bitmap()));
  }
  update();
  emit Refreshed();
}

void TRenderControl::DrawWindow(const QImage& source) {
  image_.fill(palette().color(QPalette::Button));
  if (source.isNull()) return;
  QPainter painter(&image_);
  // Nearest-cell sampling: every cell keeps its own colour, however large.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRectF from(window_.FirstColumn, window_.FirstLine, window_.VisibleColumns, window_.VisibleLines);
  painter.drawImage(QRectF(0, 0, image_.width(), image_.height()), source, from);
}

void TRenderControl::Equalize() {
  if (holder_ == nullptr || holder_->Points <= 0) return;
  // Read only: write access would drop the plane's gathered sums.
  const viewer::TZHolder& map = *holder_;
  viewer::TZHolder temporary;
  viewer::THolderArrays& own = temporary.Own();
  const int columns = window_.VisibleColumns;
  const int lines = window_.VisibleLines;
  const int bottom = window_.BottomLine(holder_->PointsY);
  own.X.assign(map.X().begin() + window_.FirstColumn,
               map.X().begin() + window_.FirstColumn + columns);
  own.Y.resize(static_cast<std::size_t>(lines));
  own.Z.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(lines));
  own.Snr.assign(own.Z.size(), 0);
  for (int u = 0; u < lines; ++u) {
    const auto line = static_cast<std::size_t>(bottom + u);
    own.Y[static_cast<std::size_t>(u)] = line < map.Y().size() ? map.Y()[line] : 0.0f;
    const auto from = line * static_cast<std::size_t>(holder_->PointsX) +
                      static_cast<std::size_t>(window_.FirstColumn);
    std::copy_n(map.Z().begin() + static_cast<std::ptrdiff_t>(from), columns,
                own.Z.begin() + static_cast<std::ptrdiff_t>(u) * columns);
  }
  temporary.PointsX = columns;
  temporary.PointsY = lines;
  temporary.Points = columns * lines;
  temporary.DataFlags = holder_->DataFlags;
  temporary.UpperCut = holder_->UpperCut;
  temporary.LowerCut = holder_->LowerCut;
  temporary.InvertColor = holder_->InvertColor;
  temporary.ViewMode = holder_->ViewMode;
  temporary.ColorMap = holder_->ColorMap;
  // Build colours only job kinds with two axes and starts without cut
  // levels: the window is coloured here, with the main holder's cut levels.
  temporary.Build(viewer::kAlongX);
  temporary.CutLevels = holder_->CutLevels;
  temporary.UpdateColors();
  temporary.UpdateBitmap();
  cross_.Forget();
  image_.fill(palette().color(QPalette::Button));
  QPainter painter(&image_);
  painter.drawImage(QRectF(0, 0, image_.width(), image_.height()), ImageOf(temporary.Bitmap()));
  painter.end();
  update();
  emit Equalized(viewer::BuildColorBar(temporary, TColorBarControl::kCells, TColorBarControl::kTicks));
}

bool TRenderControl::SaveBitmap(const QString& fileName) const {
  return viewer_render::WritePng(image_, viewer_render::PathFromFileName(fileName)).ok();
}

void TRenderControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
  const TCrossHairLock::Point cross = cross_.Position();
  if (cross.X < 0 || holder_ == nullptr || holder_->Points <= 0) return;
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawLine(cross.X, 0, cross.X, height() - 1);
  painter.drawLine(0, cross.Y, width() - 1, cross.Y);
}

void TRenderControl::mouseMoveEvent(QMouseEvent* event) {
  if (holder_ == nullptr || holder_->Points <= 0) return;
  const QPoint position = event->position().toPoint();
  const TCrossHairLock::Point mouse{ClampToControl(position.x(), width()),
                                    ClampToControl(position.y(), height())};
  const TCrossHairLock::Point cross =
      cross_.Move(mouse, (event->modifiers() & Qt::ControlModifier) != 0);
  update();
  const GridCell cell = CellAtPixel(window_, holder_->PointsX, holder_->PointsY, cross.X, cross.Y);
  emit CursorMoved(cell.Column, cell.Line, QPoint(cross.X, cross.Y));
}

void TRenderControl::leaveEvent(QEvent*) { update(); }

}  // namespace viewer_ui
