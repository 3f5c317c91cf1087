// Profile points built on objects: the geometry of the perpendicular foot,
// the radial point and the extension that lets a line reach a crossing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "viewer/profile_point_ops.h"

namespace {

using viewer::TCircleShape;
using viewer::TLineShape;

TEST(PointGeometry, PerpendicularFoot) {
  struct Case {
    const char* name;
    TLineShape line;
    double abscissa, z;
    double foot;
  };
  const Case cases[] = {
      // A level line: the foot is straight below the point.
      {"level line", {0, 1, 0}, 2.5, 7, 2.5},
      {"level line, point below", {0, 1, 0}, -3, -4, -3},
      // z = x from (0, 2): the perpendicular z = 2 - x meets it at 1.
      {"rising line", {1, 0, 45}, 0, 2, 1},
      // z = -2x + 1 from (3, 3): foot at (3 + -2 (3 - 1)) / 5 = -0.2.
      {"falling line", {-2, 1, 116.565}, 3, 3, -0.2},
      {"point on the line", {0.5, 1, 26.565}, 4, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double x = viewer::PerpendicularFootAbscissa(c.line, c.abscissa, c.z);
    EXPECT_NEAR(x, c.foot, 1e-12);
    // The foot's segment to the point is at right angles to the line.
    const double dz = c.z - c.line.ValueAt(x);
    EXPECT_NEAR((c.abscissa - x) + c.line.Slope * dz, 0, 1e-12);
  }
}

TEST(PointGeometry, RadialPoint) {
  const TCircleShape circle{1, 2, 2, 1};
  struct Case {
    const char* name;
    double abscissa, z;
    double x;
  };
  const Case cases[] = {
      {"straight above the centre", 1, 10, 1},
      {"straight below the centre", 1, -5, 1},
      {"to the right", 7, 2, 3},
      {"to the left", -4, 2, -1},
      {"at 45 degrees up left", 0, 3, 1 - std::sqrt(2.0)},
      {"inside the circle", 1.3, 2.4, 1 + 2 * 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto x = viewer::RadialAbscissa(circle, c.abscissa, c.z);
    ASSERT_TRUE(x);
    EXPECT_NEAR(*x, c.x, 1e-12);
  }
  EXPECT_FALSE(viewer::RadialAbscissa(circle, 1, 2)) << "a point on the centre gives no direction";
  EXPECT_FALSE(viewer::RadialAbscissa({0, 0, 0, 1}, 1, 1)) << "a circle without radius";
}

TEST(PointGeometry, ExtensionReachesTheCrossing) {
  struct Case {
    const char* name;
    double x, smallest, largest;
    std::int16_t current, extension;
  };
  const Case cases[] = {
      // One span away from the nearer end: 250 % more, and the line drawn
      // over span * (ext / 200 - 0.5) beyond each end (1.25) reaches it.
      {"one span beyond the right end", 4, 2, 3, 100, 350},
      {"one span before the left end", 1, 2, 3, 100, 350},
      {"half a span away, rounded up", 3.5001, 2, 3, 100, 226},
      {"on an end", 3, 2, 3, 500, 100},
      {"far away: held at the limit", 1e6, 2, 3, 100, 1000},
      {"beyond any number: held at the limit", 1e300, 0, 1e-300, 100, 1000},
      {"a line without span keeps its extension", 7, 2, 2, 300, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(viewer::ExtensionToReach(c.x, c.smallest, c.largest, c.current), c.extension);
  }
}

}  // namespace
