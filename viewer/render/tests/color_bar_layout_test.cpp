/*
 * Checks the colour bar layout on maps with known extremes in three unit systems and every colour
 * map, checks that an empty bar lays out nothing, and samples painted pixels to check the strip's
 * colour order. Text is measured with a 10 pt font on images at 3780 dots per metre, the
 * resolution of map pictures.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <vector>

#include "test_maps.h"
#include "viewer/color_bar.h"
#include "viewer/z_holder.h"
#include "viewer_render/color_bar_layout.h"
#include "viewer_render/color_bar_painter.h"

namespace viewer_render {
namespace {

using test::FillMap;

QFont LabelFont() {
  QFont font;
  font.setPointSizeF(10);
  return font;
}

QImage Device(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  return image;
}

// Heights from `low` to `high` in equal steps over a 9 x 9 map.
void FillRamp(viewer::TZHolder& holder, float low, float high, std::uint8_t units) {
  FillMap(holder, {9, 9, 8, 8, false, false, units}, [&](int column, int line) {
    // The index line * 9 + column runs from 0 to 80, so the first point holds `low` and the last
    // exactly `high`.
    return low + (high - low) * static_cast<float>(line * 9 + column) / 80.0f;
  });
}

// The ends of the bar name the map's lowest and highest heights exactly as
// every read-out of the viewer would, at the strip's bottom and top.
TEST(ColorBarLayout, EndLabelsCarryTheMapsExtremes) {
  struct Case {
    const char* name;
    float low, high;
    std::uint8_t units;
    double areaHeight;
    QString lowText, highText, caption;
  };
  // Unit codes 0, 1 and 2 give mm, mils and µm; the expected texts are the extremes shown in those
  // units, such as -0.35 mm as -13.7795 mils.
  const Case cases[] = {
      {"demo heights", 0.0965037f, 0.402231f, 0, 600, "0.09650", "0.40223", "Z (mm)"},
      {"below zero, in mils", -0.35f, 0.12f, 1, 400, "-13.7795", "4.72441", "Z (mils)"},
      {"micrometres", 0.0012f, 0.0034f, 2, 300, "1.2", "3.4", "Z (µm)"},
      {"a short bar", 1.0f, 2.0f, 0, 70, "1", "2", "Z (mm)"},
  };
  const QImage device = Device({10, 10});
  const QFontMetricsF metrics(LabelFont(), &device);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TZHolder holder;
    FillRamp(holder, c.low, c.high, c.units);
    const viewer::DisplayUnits units = viewer::UnitsFor(c.units);
    // Every colour map is run, since the labels and their places must not depend on the colours.
    for (viewer::ColorMap map : viewer::kColorMaps) {
      SCOPED_TRACE(viewer::ColorMapName(map));
      holder.SetColorMap(map);
      const viewer::ColorBar bar = viewer::BuildColorBar(holder, 64, 10);
      const QRectF area(20, 30, 90, c.areaHeight);
      const ColorBarLayout layout = LayOutColorBar(area, bar, units, metrics);
      // Even the 70 px case must keep both ends, which go in before any inner label is tried.
      ASSERT_GE(layout.Labels.size(), 2u);
      EXPECT_EQ(layout.Caption, c.caption);
      EXPECT_EQ(layout.Labels[0].Text, c.lowText);
      EXPECT_EQ(layout.Labels[1].Text, c.highText);
      // Labels[0] is the lowest end and Labels[1] the highest, the order in which LayOutColorBar
      // places them.
      EXPECT_DOUBLE_EQ(layout.Labels[0].TickY, layout.Strip.bottom());
      EXPECT_DOUBLE_EQ(layout.Labels[1].TickY, layout.Strip.top());
      EXPECT_FALSE(layout.CaptionBox.intersects(layout.Labels[1].Box));
      for (std::size_t i = 0; i < layout.Labels.size(); ++i) {
        const ColorBarLabel& label = layout.Labels[i];
        EXPECT_GE(label.Box.top(), area.top()) << i;
        EXPECT_LE(label.Box.bottom(), area.bottom()) << i;
        EXPECT_GE(label.TickY, layout.Strip.top()) << i;
        EXPECT_LE(label.TickY, layout.Strip.bottom()) << i;
        for (std::size_t j = i + 1; j < layout.Labels.size(); ++j) {
          EXPECT_FALSE(label.Box.intersects(layout.Labels[j].Box)) << i << " and " << j;
        }
      }
      // A tall bar has room for round heights between the ends.
      if (c.areaHeight >= 300) {
        EXPECT_GE(layout.Labels.size(), 4u);
      }
      // Every label box starts at the same x, so checking the first one covers them all.
      EXPECT_LE(layout.Strip.right() + layout.TickLength, layout.Labels[0].Box.left());
      // The width the bar asks for holds every label.
      for (const ColorBarLabel& label : layout.Labels) {
        // The 1e-9 allows for rounding, since the bar's width and the boxes' right edges are
        // summed in different orders.
        EXPECT_LE(label.Box.right(), area.left() + ColorBarWidth(bar, units, metrics) + 1e-9);
      }
    }
  }
}

TEST(ColorBarLayout, EmptyBarLaysOutNothing) {
  const QImage device = Device({10, 10});
  const ColorBarLayout layout =
      LayOutColorBar(QRectF(0, 0, 80, 300), viewer::ColorBar{}, viewer::DisplayUnits{}, QFontMetricsF(LabelFont(), &device));
  EXPECT_TRUE(layout.Labels.empty());
  EXPECT_TRUE(layout.Strip.isEmpty());
}

// The painted strip runs from the lowest height's colour at the bottom to
// the highest's at the top.
TEST(ColorBarPainter, PaintsTheLowestColourAtTheBottom) {
  viewer::TZHolder holder;
  FillRamp(holder, 0.0f, 1.0f, 0);
  holder.SetColorMap(viewer::ColorMap::Viridis);
  const viewer::ColorBar bar = viewer::BuildColorBar(holder, 16, 5);
  QImage image = Device({120, 400});
  QPainter painter(&image);
  painter.setFont(LabelFont());
  PaintColorBar(painter, QRect(0, 0, 120, 400), bar, viewer::DisplayUnits{});
  painter.end();
  const ColorBarLayout layout =
      LayOutColorBar(QRectF(0, 0, 120, 400), bar, viewer::DisplayUnits{}, QFontMetricsF(LabelFont(), &image));
  const int x = static_cast<int>(layout.Strip.center().x());
  // Sampled 3 px inside the strip's ends; the mask drops the alpha byte of the pixel before
  // comparing it with the cell's colour.
  EXPECT_EQ(image.pixel(x, static_cast<int>(layout.Strip.bottom()) - 3) & 0xFFFFFFu, bar.Cells.front());
  EXPECT_EQ(image.pixel(x, static_cast<int>(layout.Strip.top()) + 3) & 0xFFFFFFu, bar.Cells.back());
  // With 16 cells the strip's centre is the edge between cells 7 and 8, and 3 px above it lies in
  // cell 8.
  EXPECT_EQ(image.pixel(x, static_cast<int>(layout.Strip.center().y()) - 3) & 0xFFFFFFu, bar.Cells[8]);
}

}  // namespace
}  // namespace viewer_render
