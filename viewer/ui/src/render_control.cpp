/*
 * Shows the map window that the thumbnail selects as a scaled image, with point marks, their names
 * and an XOR cross-hair drawn over it. It turns mouse moves and clicks into cursor signals, new
 * marks and a context menu. Refresh copies the holder's bitmap for the current window into image_.
 * Equalize instead recolours only the cells in that window, so the colours span just the visible
 * heights. paintEvent draws image_ and the overlays. TrackCursor, shared by moves and presses,
 * moves the cross-hair and records the cell under it, which the menu's profile actions and clicks
 * then use.
 */
#include "viewer_ui/render_control.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "viewer/z_holder.h"
#include "viewer_render/file_names.h"
#include "viewer_render/picture_file.h"
#include "viewer_ui/area_marks.h"
#include "viewer_ui/holder_image.h"
#include "viewer_ui/color_bar_control.h"
#include "viewer_ui/thumbnail_control.h"

namespace viewer_ui {

TRenderControl::TRenderControl(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setCursor(Qt::BlankCursor);
  SetViewSize({kTopViewSidePx, kTopViewSidePx});
  CreatePopupMenu();
}

void TRenderControl::CreatePopupMenu() {
  popup_ = new QMenu(this);
  popup_->setToolTipsVisible(true);
  // Each action carries an object name, which ShowPopupMenu looks up to enable it or not.
  const struct {
    const char* name;
    const char* text;
    ProfileChoice choice;
  } profiles[] = {{"profileX", "X profile...", ProfileChoice::AlongX},
                  {"profileY", "Y profile...", ProfileChoice::AlongY},
                  {"profileDialog", "Profile...", ProfileChoice::Dialog}};
  for (const auto& item : profiles) {
    QAction* action = popup_->addAction(QString::fromLatin1(item.text));
    action->setObjectName(QString::fromLatin1(item.name));
    connect(action, &QAction::triggered, this, [this, choice = item.choice] {
      // cursorCell_ is read when the action fires; the right press that opened the menu set it
      // first.
      if (OnProfile) OnProfile(choice, cursorCell_);
    });
  }
  popup_->addSeparator();
  QAction* exportView = popup_->addAction(QStringLiteral("Export..."));
  exportView->setObjectName(QStringLiteral("export"));
  connect(exportView, &QAction::triggered, this, [this] {
    if (OnExport) OnExport();
  });
  popup_->addSeparator();
  QAction* cancel = popup_->addAction(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("cancel"));
  // Cancel only closes the menu.
  connect(cancel, &QAction::triggered, popup_, &QMenu::close);
}

void TRenderControl::SetMarks(TAreaMarks* marks) {
  marks_ = marks;
  connect(marks_, &TAreaMarks::PointsChanged, this, qOverload<>(&QWidget::update));
}

void TRenderControl::SetViewSize(PixelSize size) {
  // An unchanged size keeps the current image; a new size starts a blank one, filled like the
  // empty control.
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
  // The old cross-hair position belongs to the old window and is dropped.
  cross_.Forget();
  if (holder_ == nullptr || thumbnail_ == nullptr || holder_->Points <= 0) {
    // Without a holder, a thumbnail or points, the window is emptied and the control shows only
    // background.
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
  // The source rectangle is the window in cells of the holder's bitmap; it is stretched over the
  // whole control.
  const QRectF from(window_.FirstColumn, window_.FirstLine, window_.VisibleColumns, window_.VisibleLines);
  painter.drawImage(QRectF(0, 0, image_.width(), image_.height()), source, from);
}

void TRenderControl::Equalize() {
  if (holder_ == nullptr || holder_->Points <= 0) return;
  // Read only: write access would drop the plane's gathered sums.
  const viewer::TZHolder& map = *holder_;
  viewer::TZHolder temporary;
  viewer::THolderArrays& own = temporary.Own();
  // The copy below covers exactly the visible window: columns by lines, starting at its first
  // column and bottom line.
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
    // A line with no Y value gets 0.
    own.Y[static_cast<std::size_t>(u)] = line < map.Y().size() ? map.Y()[line] : 0.0f;
    const auto from = line * static_cast<std::size_t>(holder_->PointsX) +
                      static_cast<std::size_t>(window_.FirstColumn);
    // Row u of the copy is map line bottom + u, taken from the window's first column and as many
    // values long as there are columns.
    std::copy_n(map.Z().begin() + static_cast<std::ptrdiff_t>(from), columns,
                own.Z.begin() + static_cast<std::ptrdiff_t>(u) * columns);
  }
  temporary.PointsX = columns;
  temporary.PointsY = lines;
  // A window of 100 by 80 cells gives 8000 points.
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
  // The recoloured image replaces the picture under any cross-hair, so its position is dropped as
  // in Refresh.
  cross_.Forget();
  image_.fill(palette().color(QPalette::Button));
  QPainter painter(&image_);
  painter.drawImage(QRectF(0, 0, image_.width(), image_.height()), ImageOf(temporary.Bitmap()));
  painter.end();
  update();
  // The colour bar comes from the temporary holder, so it shows the window's own colour range.
  emit Equalized(viewer::BuildColorBar(temporary, TColorBarControl::kCells, TColorBarControl::kTicks));
}

bool TRenderControl::SaveBitmap(const QString& fileName) const {
  // True only when the PNG write reports success.
  return viewer_render::WritePng(image_, viewer_render::PathFromFileName(fileName)).ok();
}

void TRenderControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
  DrawPointLabels(painter);
  const TCrossHairLock::Point cross = cross_.Position();
  // No cross-hair is drawn while its X is negative or while there is no data to point at.
  if (cross.X < 0 || holder_ == nullptr || holder_->Points <= 0) return;
  // XOR drawing inverts what lies under the lines, so the cross-hair shows over every colour.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 1));
  painter.drawLine(cross.X, 0, cross.X, height() - 1);
  painter.drawLine(0, cross.Y, width() - 1, cross.Y);
}

void TRenderControl::mouseMoveEvent(QMouseEvent* event) {
  if (holder_ == nullptr || holder_->Points <= 0) return;
  TrackCursor(*event);
}

void TRenderControl::TrackCursor(const QMouseEvent& event) {
  const QPoint position = event.position().toPoint();
  // The mouse is clamped into the control before it moves the cross-hair.
  const TCrossHairLock::Point mouse{ClampToControl(position.x(), width()),
                                    ClampToControl(position.y(), height())};
  // Ctrl is passed as the lock flag; the cell below follows the returned cross-hair, not the raw
  // mouse.
  const TCrossHairLock::Point cross =
      cross_.Move(mouse, (event.modifiers() & Qt::ControlModifier) != 0);
  update();
  cursorCell_ = CellAtPixel(window_, holder_->PointsX, holder_->PointsY, cross.X, cross.Y);
  emit CursorMoved(cursorCell_.Column, cursorCell_.Line, QPoint(cross.X, cross.Y));
}

void TRenderControl::mousePressEvent(QMouseEvent* event) {
  if (holder_ == nullptr || holder_->Points <= 0) return;
  // A click acts where the cross-hair is, which an axis lock may hold off
  // the mouse.
  TrackCursor(*event);
  // The right button opens the menu after the cell has been tracked, so its profile actions cut
  // through the clicked cell.
  if (event->button() == Qt::RightButton) {
    ShowPopupMenu(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton || marks_ == nullptr) return;
  // A click the lists refuse (a 17th point or level) is ignored silently.
  if (tool_ == Tool::Point) {
    marks_->AddPointAt(cursorCell_);
  } else {
    marks_->AddLevelAt(cursorCell_);
  }
}

void TRenderControl::ShowPopupMenu(QPoint globalPx) {
  // Profile and export actions are enabled only while their callbacks are set; when not, a tool
  // tip says why.
  const bool profiles = static_cast<bool>(OnProfile);
  for (const char* name : {"profileX", "profileY", "profileDialog"}) {
    QAction* action = popup_->findChild<QAction*>(QString::fromLatin1(name));
    if (action == nullptr) continue;
    action->setEnabled(profiles);
    action->setToolTip(profiles ? QString() : QStringLiteral("Profiles of the map are not available yet"));
  }
  if (QAction* exportView = popup_->findChild<QAction*>(QStringLiteral("export"))) {
    const bool exports = static_cast<bool>(OnExport);
    exportView->setEnabled(exports);
    exportView->setToolTip(exports ? QString() : QStringLiteral("Export is not available here"));
  }
  popup_->popup(globalPx);
}

QFont TRenderControl::LabelFont() const {
  QFont bold = font();
  bold.setBold(true);
  return bold;
}

std::vector<QRect> TRenderControl::LabelRects() const {
  std::vector<QRect> rects;
  // Returns an empty list when there is nothing to label.
  if (marks_ == nullptr || holder_ == nullptr || holder_->Points <= 0) return rects;
  const QFontMetrics metrics(LabelFont());
  for (const viewer::TPointEx& point : marks_->Points().Items()) {
    const GridCell cell{point.Index, point.Line};
    if (!CellInWindow(window_, holder_->PointsY, cell)) {
      // Points outside the window get a null rectangle, so rects stays index for index with the
      // points list.
      rects.emplace_back();
      continue;
    }
    const QString name = QString::fromStdString(point.Name);
    // The label is two pixels wider than its text, matching the one-pixel offset the text is drawn
    // at.
    const PixelRect place = PointLabelRect(CentreOfCell(window_, holder_->PointsY, cell),
                                           {metrics.horizontalAdvance(name) + 2, metrics.height()}, {width(), height()});
    rects.emplace_back(place.Left, place.Top, place.Width, place.Height);
  }
  return rects;
}

void TRenderControl::DrawPointLabels(QPainter& painter) {
  const std::vector<QRect> rects = LabelRects();
  if (rects.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QFont font = LabelFont();
  const QFontMetrics metrics(font);
  // Red on a white rim reads over every colour of the map.
  const QPen rim(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const QColor red(220, 0, 0);
  const std::vector<viewer::TPointEx>& points = marks_->Points().Items();
  // Checks both limits, since the point list is read again here after LabelRects.
  for (std::size_t i = 0; i < points.size() && i < rects.size(); ++i) {
    if (rects[i].isNull()) continue;
    const PixelPoint mark = CentreOfCell(window_, holder_->PointsY, {points[i].Index, points[i].Line});
    QPainterPath cross;
    cross.moveTo(mark.X - 4, mark.Y);
    cross.lineTo(mark.X + 4, mark.Y);
    cross.moveTo(mark.X, mark.Y - 4);
    cross.lineTo(mark.X, mark.Y + 4);
    // The white rim is stroked first and the red drawn over it, so a rim stays around each red
    // stroke.
    painter.strokePath(cross, rim);
    painter.strokePath(cross, QPen(red, 1.5));
    QPainterPath text;
    // Text is placed by its baseline, so the top of the rectangle is moved down by the ascent.
    text.addText(rects[i].left() + 1, rects[i].top() + metrics.ascent(), font, QString::fromStdString(points[i].Name));
    painter.strokePath(text, rim);
    painter.fillPath(text, red);
  }
  painter.restore();
}

void TRenderControl::leaveEvent(QEvent*) { update(); }

}  // namespace viewer_ui
