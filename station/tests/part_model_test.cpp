// The parts the station can put on its stage: the built-in demo part and a
// measured height map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "station/demo_part.h"
#include "station/grid_part.h"
#include "station/holed_part.h"
#include "station/placed_part.h"
#include "station/probe_head.h"
#include "station/steep_part.h"

namespace station {
namespace {

TEST(DemoPart, ShowsEachFeatureWhereItIs) {
  struct Case {
    const char* name;
    double xMm;
    double yMm;
    double nominalMm;  // the shape without its roughness, worked out by hand
    bool exact;        // outside the part: no roughness at all
  };
  // The cap is a sphere of radius 100 mm rising 0.3 mm above the plate. At 5 mm from its centre it
  // stands sqrt(10000 − 25) − 99.7 ≈ 0.175 mm, added to the 0.1 mm base.
  const double capAt5 = std::sqrt(100.0 * 100.0 - 5.0 * 5.0) - (100.0 - 0.3);
  // Roughness is expected only on the part. The tilted face rises 0.01 mm per mm, so 9 mm up it
  // reads 0.1 + 0.09 = 0.19 mm.
  const Case cases[] = {
      {"before the part", -5.0, -5.0, 0.1, true},
      {"beside the part", 45.0, 10.0, 0.1, true},
      {"on the plate", 2.0, 2.0, 0.1, false},
      {"on the raised block", 10.0, 15.0, 0.3, false},
      {"on the block's corner", 5.0, 5.0, 0.3, false},
      {"just off the block", 4.99, 15.0, 0.1, false},
      {"cap top", 27.0, 10.0, 0.4, false},
      {"cap flank, 5 mm from its centre", 32.0, 10.0, 0.1 + capAt5, false},
      {"tilted face, 9 mm up the slope", 29.0, 24.0, 0.1 + 0.01 * 9.0, false},
      {"past the tilted face's far step", 38.5, 24.0, 0.1, false},
  };
  const DemoPart part;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto height = part.HeightAtMm(c.xMm, c.yMm);
    ASSERT_TRUE(height.has_value());
    if (c.exact) {
      // Outside the part the height must match exactly, since no roughness is added there.
      EXPECT_EQ(*height, c.nominalMm);
    } else {
      EXPECT_NEAR(*height, c.nominalMm, DemoPart::kRoughnessAmplitudeMm);
    }
  }
}

// Every height must be measurable with the lens active when the station
// starts, with the stage's Z at 0.
TEST(DemoPart, EveryHeightLiesInsideTheDefaultLensSpanAndIsRough) {
  const DemoPart part;
  const double spanMm = RangeOf(MakeDemoLensTable().front()).SpanMm();
  double lowest = std::numeric_limits<double>::max();
  double highest = std::numeric_limits<double>::lowest();
  // Samples every 0.05 mm over a 1 mm margin around the part, so the bounds cover its outside as
  // well.
  for (double x = -1.0; x <= 41.0; x += 0.05) {
    for (double y = -1.0; y <= 31.0; y += 0.05) {
      const double h = *part.HeightAtMm(x, y);
      lowest = std::min(lowest, h);
      highest = std::max(highest, h);
    }
  }
  EXPECT_GT(lowest, 0.0);
  EXPECT_LT(highest, spanMm);

  // Along a line on the plate the roughness is a few micrometres, and the
  // same on every call.
  double sum = 0.0;
  double sumSquares = 0.0;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const double x = 0.5 + 0.002 * i;
    const double h = *part.HeightAtMm(x, 2.0) - DemoPart::kBaseMm;
    // The same point asked twice must give an equal height, so the roughness depends only on
    // position, not on the call.
    EXPECT_EQ(*part.HeightAtMm(x, 2.0), h + DemoPart::kBaseMm);
    sum += h;
    sumSquares += h * h;
  }
  // Population RMS about the mean over 4 mm of plate; it must exceed 0.5 µm and stay below the
  // roughness amplitude.
  const double rms = std::sqrt(sumSquares / n - (sum / n) * (sum / n));
  EXPECT_GT(rms, 0.0005);
  EXPECT_LT(rms, DemoPart::kRoughnessAmplitudeMm);
}

// 3 x 2 points from (10, 20), 1 mm apart in X and 2 mm in Y:
//   y = 22:  10  11  12
//   y = 20:   0   1   2
std::vector<float> SmallGrid() { return {0, 1, 2, 10, 11, 12}; }

TEST(SteepPart, ShowsEachFeatureWithItsSlope) {
  const SteepPart part;
  struct Case {
    const char* name;
    double xMm;
    double yMm;
    double heightMm;
  };
  // The ramp rises 0.05 mm per mm from x = 2: half-way at x = 4 reads 0.1 + 0.1 = 0.2, and at 5.99
  // it reads 0.1 + 0.05 × 3.99. A groove flank at 8.5 sits half-way between the plate and the
  // groove bottom at 0.05.
  const Case cases[] = {
      {"plate", 1.0, 7.0, 0.1},
      {"ramp, half-way", 4.0, 1.0, 0.2},
      {"ramp, just before its step down", 5.99, 13.0, 0.1 + 0.05 * 3.99},
      {"after the step down", 6.0, 7.0, 0.1},
      {"groove bottom", 9.0, 7.0, 0.05},
      {"groove flank", 8.5, 7.0, 0.075},
      {"block", 13.0, 3.0, 0.25},
      {"beside the block", 14.0, 2.9, 0.1},
      {"cap top", 20.0, 7.0, 0.15},
      {"outside the part", -1.0, 7.0, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(part.HeightAtMm(c.xMm, c.yMm).has_value());
    EXPECT_NEAR(*part.HeightAtMm(c.xMm, c.yMm), c.heightMm, 1e-9);
  }
  // The cap's flank is as steep as the ramp at its rim.
  const double rim = SteepPart::kCapCentreXMm + 1.99;
  // A central difference over 2e-4 mm just inside the rim must give the ramp's slope with the sign
  // reversed.
  EXPECT_NEAR((*part.HeightAtMm(rim + 1e-4, 7.0) - *part.HeightAtMm(rim - 1e-4, 7.0)) / 2e-4, -0.05, 0.001);
}

TEST(GridPart, InterpolatesBilinearlyInsideAndHasNoSurfaceOutside) {
  struct Case {
    const char* name;
    double xMm;
    double yMm;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"first point", 10.0, 20.0, 0.0},
      {"last point", 12.0, 22.0, 12.0},
      {"half way along X", 10.5, 20.0, 0.5},
      {"half way along Y", 11.0, 21.0, 6.0},
      {"middle of a cell", 10.5, 21.0, 5.5},
      // At x = 11.25 the rows read 1.25 and 11.25; y is a quarter of the way up.
      {"a quarter into the second cell", 11.25, 20.5, 0.75 * 1.25 + 0.25 * 11.25},
      {"on the last column", 12.0, 21.0, 7.0},
      {"just before the grid", 9.999, 20.0, std::nullopt},
      {"just past its last column", 12.001, 21.0, std::nullopt},
      {"just past its last row", 11.0, 22.001, std::nullopt},
  };
  // Arguments are columns, rows, first point, X step, Y step and values, with X varying fastest,
  // so the point in column i and row j is z[3j + i].
  const GridPart part(3, 2, 10.0, 20.0, 1.0, 2.0, SmallGrid());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto height = part.HeightAtMm(c.xMm, c.yMm);
    ASSERT_EQ(height.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_NEAR(*height, *c.expected, 1e-12);
    }
  }
}

TEST(GridPart, ABadPointMakesHolesOfEveryCellAroundIt) {
  std::vector<float> z = SmallGrid();
  z[4] = -1e10F;  // point (1, 1), at (11, 22)
  const GridPart part(3, 2, 10.0, 20.0, 1.0, 2.0, z);
  struct Case {
    const char* name;
    double xMm;
    double yMm;
    bool hole;
  };
  // Every cell with the bad point as a corner is a hole, including at its good corners. With one
  // row of cells, both cells here touch point (1, 1).
  const Case cases[] = {
      {"first cell", 10.5, 21.0, true},
      {"second cell", 11.5, 21.0, true},
      {"the bad point itself", 11.0, 22.0, true},
      {"a good corner of a cell with a bad one", 10.0, 20.0, true},
      {"row 0 between good points, cell with a bad corner", 10.5, 20.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!part.HeightAtMm(c.xMm, c.yMm).has_value(), c.hole);
  }
  // Only the marker value makes a hole; a deep but real height does not.
  std::vector<float> deep = SmallGrid();
  // −1e6 still counts as a real height; only the −1e10 marker makes a hole.
  deep[4] = -1e6F;
  EXPECT_TRUE(GridPart(3, 2, 10.0, 20.0, 1.0, 2.0, deep).HeightAtMm(10.5, 21.0).has_value());
}

TEST(GridPart, RunsBackwardsWithNegativeStepsAndMovesWhenPlaced) {
  // Scanned towards -X: point 0 at x = 12, point 2 at x = 10.
  const GridPart backwards(3, 2, 12.0, 20.0, -1.0, 2.0, SmallGrid());
  EXPECT_NEAR(*backwards.HeightAtMm(12.0, 20.0), 0.0, 1e-12);
  EXPECT_NEAR(*backwards.HeightAtMm(10.5, 20.0), 1.5, 1e-12);
  EXPECT_FALSE(backwards.HeightAtMm(12.5, 20.0).has_value());

  // PlacedAt moves the first point to (−1, 0), so (−0.5, 1.0) is the middle of the first cell and
  // reads 5.5, as (10.5, 21) did before. The old spot now has no surface.
  const GridPart placed = GridPart(3, 2, 10.0, 20.0, 1.0, 2.0, SmallGrid()).PlacedAt(-1.0, 0.0);
  EXPECT_NEAR(*placed.HeightAtMm(-0.5, 1.0), 5.5, 1e-12);
  EXPECT_FALSE(placed.HeightAtMm(10.5, 21.0).has_value());

  // A 1 × 1 grid has surface only at its one point.
  const GridPart single(1, 1, 3.0, 4.0, 0.5, 0.5, {7.0F});
  EXPECT_NEAR(*single.HeightAtMm(3.0, 4.0), 7.0, 1e-12);
  EXPECT_FALSE(single.HeightAtMm(3.01, 4.0).has_value());
}

TEST(GridPart, RefusesGridsThatCannotBe) {
  // The four throwing cases are: 5 values for a 3 × 2 grid, zero columns, a zero step, and a NaN
  // step.
  EXPECT_THROW(GridPart(3, 2, 0, 0, 1, 1, std::vector<float>(5)), std::invalid_argument);
  EXPECT_THROW(GridPart(0, 2, 0, 0, 1, 1, {}), std::invalid_argument);
  EXPECT_THROW(GridPart(3, 2, 0, 0, 0.0, 1, SmallGrid()), std::invalid_argument);
  EXPECT_THROW(GridPart(3, 2, 0, 0, 1, std::nan(""), SmallGrid()), std::invalid_argument);
}

TEST(HoledPart, HasNoSurfaceInsideTheHoleAndThePartsOwnOutside) {
  const auto demo = std::make_shared<const DemoPart>();
  // The hole's edges count as inside, as its corner cases at (30, 2) and (34, 6) show.
  const HoledPart part(demo, HoleRect{30.0, 2.0, 34.0, 6.0});
  struct Case {
    const char* name;
    double xMm;
    double yMm;
    bool hole;
  };
  const Case cases[] = {
      {"middle of the hole", 32.0, 4.0, true},
      {"on the hole's corner", 30.0, 2.0, true},
      {"on its far edge", 34.0, 6.0, true},
      {"just beside it", 34.001, 4.0, false},
      {"just below it", 32.0, 1.999, false},
      {"on the block", 10.0, 15.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> height = part.HeightAtMm(c.xMm, c.yMm);
    if (c.hole) {
      EXPECT_FALSE(height);
    } else {
      ASSERT_TRUE(height);
      // Away from the hole, heights pass through from the wrapped part unchanged.
      EXPECT_EQ(*height, *demo->HeightAtMm(c.xMm, c.yMm));
    }
  }
  EXPECT_THROW(HoledPart(nullptr, HoleRect{}), std::invalid_argument);
}

TEST(PlacedPart, ShowsThePartsFeaturesMovedByThePlacement) {
  const auto demo = std::make_shared<const DemoPart>();
  // A point (px, py) on the part appears at (px + 5, py − 19); outside points must agree too,
  // holes included.
  const PlacedPart part(demo, 5.0, -19.0);
  struct Case {
    const char* name;
    double partXMm;  // where on the part
    double partYMm;
  };
  const Case cases[] = {
      {"the cap's top", DemoPart::kCapCentreXMm, DemoPart::kCapCentreYMm},
      {"on the block", 10.0, 15.0},
      {"the part's corner", 0.0, 0.0},
      {"outside the part", -3.0, 40.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(part.HeightAtMm(c.partXMm + 5.0, c.partYMm - 19.0), demo->HeightAtMm(c.partXMm, c.partYMm));
  }
  // y = −9 is part y = 10; the expected cap top relies on the cap centre lying at that part y.
  EXPECT_NEAR(*part.HeightAtMm(DemoPart::kCapCentreXMm + 5.0, -9.0),
              DemoPart::kBaseMm + DemoPart::kCapHeightMm, DemoPart::kRoughnessAmplitudeMm);
  EXPECT_THROW(PlacedPart(nullptr, 0.0, 0.0), std::invalid_argument);
}

}  // namespace
}  // namespace station
