#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cmath>

#include "test_maps.h"
#include "viewer/z_holder.h"
#include "viewer_render/map_picture.h"

namespace viewer_render {
namespace {

using test::FillMap;
using test::MapSpec;

// Every point's pixel sits at its place on the axes: column 0 at the left
// edge, line 0 at the bottom, whichever way the coordinates run and however
// the grid's steps compare; its colour is the holder's.
TEST(MapPicture, EveryPointIsPaintedAtItsPlace) {
  struct Case {
    const char* name;
    MapSpec spec;
    QSize size;
  };
  const Case cases[] = {
      {"square grid", {10, 10, 9, 9}, {800, 600}},
      {"reversed, uneven steps", {12, 5, 40, 30, true, true}, {1200, 900}},
      {"smallest picture", {10, 10, 9, 9}, {320, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TZHolder holder;
    FillMap(holder, c.spec, [](int column, int line) {
      if (column == 2 && line == 3) return jobfile::kBadZ;
      return 0.1f * static_cast<float>(column) + 0.013f * static_cast<float>(line * line);
    });
    holder.SetColorMap(viewer::ColorMap::Viridis);
    const viewer::DisplayUnits units = viewer::UnitsFor(c.spec.Units);
    const QImage picture = RenderMapPicture(holder, QStringLiteral("test"), c.size, units);
    ASSERT_EQ(picture.size(), c.size);
    const MapPictureLayout layout = MapPictureLayoutOf(holder, c.size, units);
    const QRectF plot = layout.Plot;
    for (int line = 0; line < c.spec.PointsY; ++line) {
      for (int column = 0; column < c.spec.PointsX; ++column) {
        // Half a pixel inwards at the edges, where the frame is drawn.
        const double x = plot.left() + column * plot.width() / (c.spec.PointsX - 1);
        const double y = plot.bottom() - line * plot.height() / (c.spec.PointsY - 1);
        const int px = static_cast<int>(std::clamp(x, plot.left() + 2, plot.right() - 2));
        const int py = static_cast<int>(std::clamp(y, plot.top() + 2, plot.bottom() - 2));
        const std::size_t point = static_cast<std::size_t>(line * c.spec.PointsX + column);
        ASSERT_EQ(picture.pixel(px, py) & 0xFFFFFFu, holder.Colors[point]) << column << ", " << line;
      }
    }
  }
}

// Maps a scan can leave behind still get a whole picture: without a good
// point (no colour bar then), one column wide, without lengths.
TEST(MapPicture, DegenerateMapsStillGetAPicture) {
  struct Case {
    const char* name;
    MapSpec spec;
    float height;
    bool colorBar;
  };
  const Case cases[] = {
      {"every point bad", {6, 4, 5, 3}, jobfile::kBadZ, false},
      {"one column", {1, 5, 0, 4}, 1.0f, true},
      {"no lengths", {4, 4, 0, 0}, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TZHolder holder;
    FillMap(holder, c.spec, [&](int, int) { return c.height; });
    const QImage picture = RenderMapPicture(holder, QStringLiteral("odd"), {640, 480}, {});
    ASSERT_EQ(picture.size(), QSize(640, 480));
    const MapPictureLayout layout = MapPictureLayoutOf(holder, {640, 480}, {});
    const QPoint middle = layout.Plot.center().toPoint();
    EXPECT_EQ(picture.pixel(middle) & 0xFFFFFFu, holder.Colors[0]);
    // The strip's middle, a little right of the colour bar's left edge.
    const QPoint strip(static_cast<int>(layout.ColorBarArea.left()) + 5, static_cast<int>(layout.ColorBarArea.center().y()));
    EXPECT_EQ(picture.pixel(strip) != qRgb(255, 255, 255), c.colorBar);
  }
}

TEST(MapPicture, EmptySizeGivesNoPicture) {
  viewer::TZHolder holder;
  FillMap(holder, {3, 3, 1, 1}, [](int, int) { return 1.0f; });
  EXPECT_TRUE(RenderMapPicture(holder, QString(), QSize(0, 100), {}).isNull());
}

// Pictures to look at: a reversed map in mils with bad points and a level,
// in each colour map.
TEST(MapPicture, PicturesToLookAt) {
  const QString folder = QStringLiteral(SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(folder));
  viewer::TZHolder holder;
  FillMap(holder, {120, 60, 40, 16, true, false, 1}, [](int column, int line) {
    if ((column * 7 + line * 3) % 97 == 0) return jobfile::kBadZ;
    const double x = column / 119.0 - 0.5;
    const double y = line / 59.0 - 0.5;
    return static_cast<float>(-0.02 + 0.05 * std::exp(-8 * (x * x + y * y)) + 0.01 * x);
  });
  viewer::TLevel level;
  level.CentreZ = 0.0f;
  level.HalfWidth = 0.002f;
  level.PixelColor = 0xE03030u;
  holder.Levels.Items = {level};
  holder.UpdateColors();
  for (viewer::ColorMap map : viewer::kColorMaps) {
    holder.SetColorMap(map);
    const QImage picture = RenderMapPicture(holder, QStringLiteral("Reversed X, mils, a level at 0"), {1200, 700},
                                            viewer::UnitsFor(holder.Units));
    const QString name = QStringLiteral("%1/render-reversed-mils-%2.png")
                             .arg(folder, QString::fromLatin1(viewer::ColorMapName(map).data()));
    EXPECT_TRUE(picture.save(name));
  }
}

}  // namespace
}  // namespace viewer_render
