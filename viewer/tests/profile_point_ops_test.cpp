// Profile points built on objects: the geometry of the perpendicular foot,
// the radial point and the extension that lets a line reach a crossing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "map_builder.h"
#include "viewer/profile_point_ops.h"
#include "viewer/z_holder.h"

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

namespace viewer {
namespace {


// 4 columns x 3 lines, X = 0.5 mm x column, Y = 0.25 mm x line, height
// 0.1 x column + line, SNR 10 x line + column.
class SphereCentreMap : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<float> z;
    std::vector<std::uint8_t> snr;
    std::vector<std::uint16_t> total;
    for (int line = 0; line < 3; ++line) {
      for (int column = 0; column < 4; ++column) {
        z.push_back(0.1f * static_cast<float>(column) + static_cast<float>(line));
        snr.push_back(static_cast<std::uint8_t>(10 * line + column));
        total.push_back(static_cast<std::uint16_t>(1000 + 10 * line + column));
      }
    }
    test::Fill(holder_, 4, 3, z, snr, total);
  }
  TZHolder holder_;
  TPointExList points_;
};

TEST_F(SphereCentreMap, CentreTakesItsCellAndKeepsItsPlace) {
  // 1.1 / 0.5 rounds to column 2, 0.45 / 0.25 to line 2.
  const TCircleCentres centres{1.1, 0.45, CentresCode::Enough};
  const TSphereCentre made = AddSphereCentre(points_, holder_, centres, false);
  ASSERT_EQ(made.Outcome, SphereCentreOutcome::Added);
  ASSERT_EQ(points_.Count(), 1u);
  const TPointEx& p = points_.Items()[0];
  EXPECT_EQ(p.Name, "a");
  EXPECT_EQ(p.Index, 2);
  EXPECT_EQ(p.Line, 2);
  EXPECT_FLOAT_EQ(p.X, 1.1f);
  EXPECT_FLOAT_EQ(p.Y, 0.45f);
  EXPECT_FLOAT_EQ(p.Z, 2.2f);
  EXPECT_EQ(p.Snr, 22);
  EXPECT_EQ(p.Total, 1022);
}

TEST_F(SphereCentreMap, FewCirclesAskFirstNoneRefuse) {
  const TCircleCentres few{0.5, 0.25, CentresCode::Few};
  const TSphereCentre asked = AddSphereCentre(points_, holder_, few, false);
  EXPECT_EQ(asked.Outcome, SphereCentreOutcome::AskToContinue);
  EXPECT_EQ(asked.Message,
            "There is not enough statistic data for accurate calculation of sphere center.\n"
            "Please add additional circle objects to Processing.\nDo you want to continue?");
  EXPECT_EQ(points_.Count(), 0u) << "nothing is added before the answer";
  EXPECT_EQ(AddSphereCentre(points_, holder_, few, true).Outcome, SphereCentreOutcome::Added);
  EXPECT_EQ(points_.Count(), 1u);

  const TSphereCentre refused = AddSphereCentre(points_, holder_, {0, 0, CentresCode::None}, true);
  EXPECT_EQ(refused.Outcome, SphereCentreOutcome::NotEnoughCircles);
  EXPECT_EQ(refused.Message, "There is not enough statistic data to complete this operation.");
  EXPECT_EQ(points_.Count(), 1u);
}

TEST_F(SphereCentreMap, CentreBeyondTheMapOrAFullListAddsNothing) {
  struct Case {
    const char* name;
    double x, y;
  };
  const Case beyond[] = {
      {"right of the last column", 1.76, 0.25},
      {"left of the first column", -0.3, 0.25},
      {"above the last line", 0.5, 0.63},
      {"below the first line", 0.5, -0.2},
      {"not a number", std::nan(""), 0.25},
  };
  for (const Case& c : beyond) {
    SCOPED_TRACE(c.name);
    const TSphereCentre made = AddSphereCentre(points_, holder_, {c.x, c.y, CentresCode::Enough}, false);
    EXPECT_EQ(made.Outcome, SphereCentreOutcome::OutsideMap);
    EXPECT_EQ(made.Message, "The sphere centre lies outside the map.");
    EXPECT_EQ(points_.Count(), 0u);
  }
  // The last column and line are inside.
  EXPECT_EQ(AddSphereCentre(points_, holder_, {1.74, 0.62, CentresCode::Enough}, false).Outcome,
            SphereCentreOutcome::Added);
  while (!points_.Full()) ASSERT_TRUE(AddPointAtCell(points_, holder_, 0, 0));
  EXPECT_EQ(AddSphereCentre(points_, holder_, {0.5, 0.25, CentresCode::Enough}, false).Outcome,
            SphereCentreOutcome::ListFull);
  EXPECT_EQ(points_.Count(), static_cast<std::size_t>(kMaxAreaPoints));
}

}  // namespace
}  // namespace viewer
