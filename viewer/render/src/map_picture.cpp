/*
 * Renders a holder's map as a standalone picture. The layout comes first, from fonts measured at
 * 96 dots per inch; then the title, the map clipped to its plot, the frame, the axis ticks and
 * labels, the colour bar and the scale bar are drawn in that order onto a white image.
 * MapPictureLayoutOf measures on a one-pixel image with the picture's resolution, so its positions
 * match the text drawn on the real picture. The colour bar's tick count is chosen only after the
 * layout, from the height its strip will get.
 */
#include "viewer_render/map_picture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "viewer/color_bar.h"
#include "viewer/z_holder.h"
#include "viewer_render/color_bar_layout.h"
#include "viewer_render/color_bar_painter.h"
#include "viewer_render/holder_image.h"
#include "viewer_render/map_picture_layout.h"

namespace viewer_render {

namespace {

constexpr int kColorBarCells = 256;
// 96 / 0.0254 ≈ 3779.5 dots per metre, rounded to a whole number.
constexpr int kDotsPerMetre = 3780;  // 96 dots per inch

QFont PictureFont(double points, bool bold) {
  QFont font;
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QFont LabelFont() { return PictureFont(10, false); }
QFont TitleFont() { return PictureFont(12, true); }

// A device with the picture's resolution, for measuring text.
QImage Measure() {
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(kDotsPerMetre);
  device.setDotsPerMeterY(kDotsPerMetre);
  return device;
}

// About one colour-bar tick for every two and a half label lines.
int TickCountFor(double stripPixels, double linePixels) {
  // A 500 px strip with 16 px lines gives 500 / 40 = 12; a 100 px strip gives 2.5, cut to 2, which
  // is also the least allowed.
  return std::clamp(static_cast<int>(stripPixels / (2.5 * linePixels)), 2, 12);
}

// Draws the map's image so that each point's pixel is centred on its place:
// the edge points' outer halves fall outside the plot and are clipped.
void DrawMap(QPainter& painter, const viewer::TZHolder& holder, const QRectF& plot) {
  const QImage image = ImageOf(holder.Bitmap());
  if (image.isNull()) return;
  // Half a point's spacing on each side: a 600 px plot with 11 columns puts the points 60 px
  // apart, so the image is stretched 30 px past each side.
  const double halfColumn = holder.PointsX > 1 ? plot.width() / (holder.PointsX - 1) / 2 : 0;
  const double halfLine = holder.PointsY > 1 ? plot.height() / (holder.PointsY - 1) / 2 : 0;
  painter.save();
  painter.setClipRect(plot);
  painter.drawImage(plot.adjusted(-halfColumn, -halfLine, halfColumn, halfLine), image);
  painter.restore();
}

}  // namespace

MapPictureLayout MapPictureLayoutOf(const viewer::TZHolder& holder, QSize size, const viewer::DisplayUnits& units) {
  const QImage device = Measure();
  const QFontMetricsF labels(LabelFont(), &device);
  const QFontMetricsF titles(TitleFont(), &device);
  // The bar's width depends only on its labels' texts.
  const viewer::ColorBar sizing = viewer::BuildColorBar(holder, 1, 12);
  return LayOutMapPicture(QSizeF(size), MapExtentOf(holder), units, ColorBarWidth(sizing, units, labels), labels,
                          titles);
}

QImage RenderMapPicture(const viewer::TZHolder& holder, const QString& title, QSize size,
                        const viewer::DisplayUnits& units) {
  if (size.isEmpty()) return {};
  QImage picture(size, QImage::Format_RGB32);
  picture.setDotsPerMeterX(kDotsPerMetre);
  picture.setDotsPerMeterY(kDotsPerMetre);
  picture.fill(Qt::white);

  const QFont labelFont = LabelFont();
  const QFont titleFont = TitleFont();
  const QFontMetricsF labels(labelFont, &picture);
  const QFontMetricsF titles(titleFont, &picture);
  const MapPictureLayout layout = MapPictureLayoutOf(holder, size, units);
  // The colour bar area holds 1.5 lines above the strip and 0.5 below it, so this is the strip
  // height LayOutColorBar will give.
  const double strip = layout.ColorBarArea.height() - 2 * labels.height();
  const viewer::ColorBar bar = viewer::BuildColorBar(holder, kColorBarCells, TickCountFor(strip, labels.height()));

  QPainter painter(&picture);
  painter.setPen(Qt::black);
  painter.setFont(titleFont);
  painter.drawText(layout.TitleBox, Qt::AlignHCenter | Qt::AlignVCenter,
                   titles.elidedText(title, Qt::ElideMiddle, layout.TitleBox.width()));

  // The map goes down before the frame, so the frame's line is drawn over the image's clipped
  // edge.
  DrawMap(painter, holder, layout.Plot);
  painter.setFont(labelFont);
  painter.drawRect(layout.Plot);
  for (const AxisLabel& label : layout.XLabels) {
    painter.drawLine(QPointF(label.Pixel, layout.Plot.bottom()),
                     QPointF(label.Pixel, layout.Plot.bottom() + layout.TickLength));
    painter.drawText(label.Box, Qt::AlignCenter, label.Text);
  }
  for (const AxisLabel& label : layout.YLabels) {
    painter.drawLine(QPointF(layout.Plot.left() - layout.TickLength, label.Pixel),
                     QPointF(layout.Plot.left(), label.Pixel));
    painter.drawText(label.Box, Qt::AlignRight | Qt::AlignVCenter, label.Text);
  }
  painter.drawText(layout.XCaptionBox, Qt::AlignHCenter | Qt::AlignVCenter, layout.XCaption);
  painter.drawText(layout.YCaptionBox, Qt::AlignLeft | Qt::AlignVCenter, layout.YCaption);

  PaintColorBar(painter, layout.ColorBarArea.toAlignedRect(), bar, units);

  // Flat caps end the 3 px line exactly at ScaleBar's endpoints instead of extending it by half
  // the pen's width.
  QPen scalePen(Qt::black, 3);
  scalePen.setCapStyle(Qt::FlatCap);
  painter.setPen(scalePen);
  painter.drawLine(layout.ScaleBar);
  painter.setPen(Qt::black);
  painter.drawText(layout.ScaleTextBox, Qt::AlignRight | Qt::AlignVCenter, layout.ScaleText);
  return picture;
}

}  // namespace viewer_render
