#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <vector>

#include "test_maps.h"
#include "viewer/z_holder.h"
#include "viewer_render/map_picture_layout.h"

namespace viewer_render {
namespace {

using test::FillMap;
using test::MapSpec;

// The picture's own fonts: 10 pt labels, a 12 pt bold title, 96 dpi.
struct Fonts {
  Fonts() : device(1, 1, QImage::Format_RGB32) {
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    QFont label;
    label.setPointSizeF(10);
    QFont heading;
    heading.setPointSizeF(12);
    heading.setBold(true);
    labels = std::make_unique<QFontMetricsF>(label, &device);
    title = std::make_unique<QFontMetricsF>(heading, &device);
  }
  QImage device;
  std::unique_ptr<QFontMetricsF> labels;
  std::unique_ptr<QFontMetricsF> title;
};

MapPictureLayout LayOut(const viewer::TZHolder& holder, QSizeF size, const viewer::DisplayUnits& units = {}) {
  static const Fonts fonts;
  return LayOutMapPicture(size, MapExtentOf(holder), units, 70, *fonts.labels, *fonts.title);
}

float Flat(int, int) { return 0.5f; }

bool Inside(const QRectF& box, QSizeF picture) {
  return box.left() >= 0 && box.top() >= 0 && box.right() <= picture.width() && box.bottom() <= picture.height();
}

// A 40 x 30 mm part is 4:3 however many points it has and whatever the
// picture's shape; the plot fills the room its limiting side leaves.
TEST(MapPictureLayout, PlotKeepsTheMapsTrueAspect) {
  struct Case {
    const char* name;
    MapSpec spec;
    QSizeF picture;
    double share = 0.6;  // of the picture's width or height the plot takes at least
  };
  const Case cases[] = {
      {"40 x 30 mm, 321 x 241 points", {321, 241, 40, 30}, {1200, 900}},
      {"40 x 30 mm, 80 x 20 points", {80, 20, 40, 30}, {1200, 900}},
      {"40 x 30 mm, 200 x 40 points, wide picture", {200, 40, 40, 30}, {3000, 800}},
      {"40 x 30 mm, 20 x 80 points, tall picture", {20, 80, 40, 30}, {700, 1400}},
      {"80 x 20 mm, 81 x 81 points", {81, 81, 80, 20}, {1200, 900}},
      {"10 x 40 mm", {11, 41, 10, 40}, {1200, 900}},
      {"smallest picture: the labels take their share", {321, 241, 40, 30}, {320, 240}, 0.45},
      {"reversed axes", {50, 40, 40, 30, true, true}, {1000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TZHolder holder;
    FillMap(holder, c.spec, Flat);
    const MapPictureLayout layout = LayOut(holder, c.picture);
    const double aspect = static_cast<double>(c.spec.LengthXMm) / static_cast<double>(c.spec.WidthYMm);
    EXPECT_NEAR(layout.Plot.width(), layout.Plot.height() * aspect, 1.0);
    EXPECT_TRUE(Inside(layout.Plot, c.picture));
    EXPECT_TRUE(Inside(layout.ColorBarArea, c.picture));
    EXPECT_GE(layout.ColorBarArea.left(), layout.Plot.right());
    EXPECT_GE(layout.Plot.top(), layout.TitleBox.bottom());
    // The plot is as large as the room allows on one side at least.
    EXPECT_TRUE(layout.Plot.width() > c.share * c.picture.width() ||
                layout.Plot.height() > c.share * c.picture.height())
        << layout.Plot.width() << " x " << layout.Plot.height();
  }
}

// Labels read the coordinates of the job's X and Y arrays: column 0 on the
// left and line 0 at the bottom, so a reversed axis counts down.
TEST(MapPictureLayout, AxisLabelsReadThePartsCoordinates) {
  struct Case {
    const char* name;
    bool reversedX, reversedY;
    std::vector<QString> x;  // left to right
    std::vector<QString> y;  // bottom to top
  };
  // X from 5 to 45 mm, Y from -2 to 28 mm.
  const Case cases[] = {
      {"rising", false, false, {"5", "10", "15", "20", "25", "30", "35", "40", "45"}, {"0", "5", "10", "15", "20", "25"}},
      {"falling", true, true, {"45", "40", "35", "30", "25", "20", "15", "10", "5"}, {"25", "20", "15", "10", "5", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TZHolder holder;
    FillMap(holder, {41, 31, 40, 30, c.reversedX, c.reversedY}, Flat);
    const MapPictureLayout layout = LayOut(holder, {800, 600});
    std::vector<QString> x, y;
    for (const AxisLabel& label : layout.XLabels) x.push_back(label.Text);
    for (const AxisLabel& label : layout.YLabels) y.push_back(label.Text);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // Each tick sits where its coordinate lies between the edge points.
    const MapExtent extent = MapExtentOf(holder);
    for (const AxisLabel& label : layout.XLabels) {
      const double share = (label.Text.toDouble() - extent.LeftXMm) / (extent.RightXMm - extent.LeftXMm);
      EXPECT_NEAR(label.Pixel, layout.Plot.left() + share * layout.Plot.width(), 1e-6) << label.Text.toStdString();
      EXPECT_NEAR(label.Box.center().x(), label.Pixel, 1e-6);
    }
    for (const AxisLabel& label : layout.YLabels) {
      const double share = (label.Text.toDouble() - extent.BottomYMm) / (extent.TopYMm - extent.BottomYMm);
      EXPECT_NEAR(label.Pixel, layout.Plot.bottom() - share * layout.Plot.height(), 1e-6) << label.Text.toStdString();
    }
  }
}

// However the picture is sized, no label covers another, the plot or the
// picture's edge.
TEST(MapPictureLayout, LabelsStayClearOfEachOther) {
  const QSizeF sizes[] = {{320, 240}, {800, 600}, {1200, 900}, {3000, 800}, {500, 2000}};
  const MapSpec specs[] = {{321, 241, 40, 30}, {50, 50, 0.012f, 0.009f}, {101, 11, 250, 2, true, false, 1}};
  for (const MapSpec& spec : specs) {
    viewer::TZHolder holder;
    FillMap(holder, spec, Flat);
    for (const QSizeF size : sizes) {
      SCOPED_TRACE(testing::Message() << spec.LengthXMm << " x " << spec.WidthYMm << " mm in " << size.width()
                                      << " x " << size.height());
      const MapPictureLayout layout = LayOut(holder, size, viewer::UnitsFor(spec.Units));
      std::vector<QRectF> boxes = {layout.TitleBox, layout.XCaptionBox, layout.YCaptionBox, layout.ScaleTextBox};
      for (const AxisLabel& label : layout.XLabels) boxes.push_back(label.Box);
      for (const AxisLabel& label : layout.YLabels) boxes.push_back(label.Box);
      EXPECT_GE(layout.XLabels.size(), 2u);
      EXPECT_GE(layout.YLabels.size(), 1u);
      // The Y caption heads the Y labels' column, however far the plot
      // moved to the middle.
      static const Fonts fonts;
      double column = fonts.labels->horizontalAdvance(layout.YCaption);
      for (const AxisLabel& label : layout.YLabels) {
        EXPECT_LE(layout.YCaptionBox.left(), label.Box.left());
        column = std::max(column, label.Box.width());
      }
      EXPECT_LT(layout.Plot.left() - layout.YCaptionBox.left(), 3 * column);
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(Inside(boxes[i], size)) << i;
        EXPECT_FALSE(boxes[i].intersects(layout.Plot)) << i;
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
          EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
        }
      }
    }
  }
}

TEST(MapPictureLayout, ScaleBarIsARoundLengthOnTheAxisScale) {
  struct Case {
    const char* name;
    MapSpec spec;
    QString text;
    double lengthMm;
  };
  const Case cases[] = {
      {"40 mm", {41, 31, 40, 30}, "10 mm", 10},
      {"reversed 40 mm", {41, 31, 40, 30, true}, "10 mm", 10},
      {"12 µm wide", {13, 10, 0.012f, 0.009f}, "0.005 mm", 0.005},
      {"40 mm in mils", {41, 31, 40, 30, false, false, 1}, "500 mils", 500 / 39.370079},
      {"3 mm in µm", {31, 31, 3, 3, false, false, 2}, "1000 µm", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TZHolder holder;
    FillMap(holder, c.spec, Flat);
    const MapPictureLayout layout = LayOut(holder, {1200, 900}, viewer::UnitsFor(c.spec.Units));
    EXPECT_EQ(layout.ScaleText, c.text);
    EXPECT_NEAR(layout.ScaleBarMm, c.lengthMm, c.lengthMm * 1e-6);
    const double pixelsPerMm = layout.Plot.width() / static_cast<double>(c.spec.LengthXMm);
    EXPECT_NEAR(layout.ScaleBar.length(), c.lengthMm * pixelsPerMm, 0.01);
    EXPECT_EQ(layout.ScaleBar.y1(), layout.ScaleBar.y2());
    EXPECT_NEAR(layout.ScaleBar.x2(), layout.Plot.right(), 1e-9);
  }
}

// Every map gets a picture: coordinates that do not spread run from the
// start over the length, a missing length comes from the coordinates.
TEST(MapPictureLayout, ExtentOfOddGeometry) {
  struct Case {
    const char* name;
    std::vector<float> x;
    float lengthX;
    MapExtent expected;  // only the X side is checked
  };
  const Case cases[] = {
      {"spread", {5, 6, 7}, 2, {2, 1, 5, 7, 0, 0}},
      {"falling", {7, 6, 5}, 2, {2, 1, 7, 5, 0, 0}},
      {"all equal", {3, 3, 3}, 2, {2, 1, 4, 6, 0, 0}},  // from StartX 4
      {"no length", {5, 6, 7}, 0, {2, 1, 5, 7, 0, 0}},
      {"nothing at all", {3, 3, 3}, 0, {1, 1, 4, 5, 0, 0}},
      {"not a number", {5, 6, 7}, std::nanf(""), {2, 1, 5, 7, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::TZHolder holder;
    FillMap(holder, {3, 2, 1, 1}, Flat);
    holder.Own().X = c.x;
    holder.LengthX = c.lengthX;
    holder.StartX = 4;
    const MapExtent extent = MapExtentOf(holder);
    EXPECT_DOUBLE_EQ(extent.LengthXMm, c.expected.LengthXMm);
    EXPECT_DOUBLE_EQ(extent.LeftXMm, c.expected.LeftXMm);
    EXPECT_DOUBLE_EQ(extent.RightXMm, c.expected.RightXMm);
    const MapPictureLayout layout = LayOut(holder, {800, 600});
    EXPECT_TRUE(std::isfinite(layout.Plot.width()) && layout.Plot.width() >= 1);
  }
}

}  // namespace
}  // namespace viewer_render
