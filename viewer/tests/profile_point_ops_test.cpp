// Profile points built on objects: the geometry of the perpendicular foot,
// the radial point and the extension that lets a line reach a crossing.
#include "viewer/profile_point_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "map_builder.h"
#include "profile_fixture.h"
#include "viewer/z_holder.h"

namespace {

using viewer::TCircleShape;
using viewer::TLineShape;

// A TLineShape's first value is Slope and its second the offset, so {1, 0, …} is z = x. The foot's
// abscissa follows (a + m(z - b)) / (1 + m²). For the rising line this is (0 + 1 × 2) / 2 = 1, and
// a level line gives the point's own abscissa.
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
    // The line's direction (1, Slope) dotted with the vector from the foot to the point must be
    // zero.
    EXPECT_NEAR((c.abscissa - x) + c.line.Slope * dz, 0, 1e-12);
  }
}

TEST(PointGeometry, RadialPoint) {
  // The centre is at (1, 2) with radius 2: the cases land on 1 ± 2 to the right and left.
  const TCircleShape circle{1, 2, 2, 1};
  struct Case {
    const char* name;
    double abscissa, z;
    double x;
  };
  // The result is the centre's abscissa plus the radius times the unit direction's abscissa
  // component. For (0, 3) the direction is (-1, 1)/√2, giving 1 - √2. For (1.3, 2.4) it is (0.3,
  // 0.4)/0.5 = (0.6, 0.8), giving 1 + 1.2.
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
  // A point on the centre, or a zero radius, gives no result.
  EXPECT_FALSE(viewer::RadialAbscissa({0, 0, 0, 1}, 1, 1)) << "a circle without radius";
}

TEST(PointGeometry, ExtensionReachesTheCrossing) {
  struct Case {
    const char* name;
    double x, smallest, largest;
    std::int32_t current, extension;
  };
  // The lines span 2 to 3, so the distance from the nearer end is measured in spans of 1. The
  // expected values fit 100 plus 250 per span, rounded up: 0.5001 span gives 225.025 and so 226.
  // An end point gives 100 even from 500. Large and overflowing ratios stop at 1000, and a zero
  // span keeps the current value.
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
  // The grid is built line by line, so cell (column, line) sits at index 4 × line + column.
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
  // Few circles without confirmation only asks the question and adds no point.
  const TSphereCentre asked = AddSphereCentre(points_, holder_, few, false);
  EXPECT_EQ(asked.Outcome, SphereCentreOutcome::AskToContinue);
  EXPECT_EQ(asked.Message,
            "There is not enough statistic data for accurate calculation of sphere center.\n"
            "Please add additional circle objects to Processing.\nDo you want to continue?");
  EXPECT_EQ(points_.Count(), 0u) << "nothing is added before the answer";
  EXPECT_EQ(AddSphereCentre(points_, holder_, few, true).Outcome, SphereCentreOutcome::Added);
  EXPECT_EQ(points_.Count(), 1u);

  // No circles is refused even when confirmed.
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
      {"right of the last column", 1.76, 0.25}, {"left of the first column", -0.3, 0.25},
      {"above the last line", 0.5, 0.63},       {"below the first line", 0.5, -0.2},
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

namespace viewer {
namespace {

using test::AddLine;
using test::kAcrossY;
using test::MakeProfileHolder;

// A profile of nine points, step 0.5: heights with two equal highest points
// (indexes 2 and 6) and two equal lowest (4 and 8).
class PanelPoints : public ::testing::Test {
 protected:
  // The heights have equal highest points at indexes 2 and 6 and equal lowest at 4 and 8.
  // Profile() rebuilds the panel view over the same marks and holder on each call.
  PanelPoints() : holder_(MakeProfileHolder({1, 2, 5, 3, -1, 2, 5, 0, -1})) {}
  TPanelProfile Profile() { return {marks_, *holder_, kAlongX, ProfileSeries::Source}; }
  const TPointEx& Point(std::size_t k) const { return marks_.Points().Items()[k]; }

  std::unique_ptr<TZHolder> holder_;
  TProfileMarks marks_;
};

TEST_F(PanelPoints, ExtremePointsTakeTheFirstOfEqualHeights) {
  auto curve = std::make_unique<TProfileCurveObject>();
  // The curve's points are indexes 5..8, with heights 2, 5, 0 and -1, so its highest is 6 and its
  // lowest 8.
  for (const std::int32_t i : {5, 6, 7, 8}) curve->FitPoints.push_back(ProfilePointAt(*holder_, kAlongX, i));
  const TProfileObject& onCurve = *marks_.Objects().AddObject(std::move(curve)).Object;
  struct Case {
    const char* name;
    ExtremeMethod method;
    const TProfileObject* object;
    std::int32_t index;
  };
  const Case cases[] = {
      {"highest of the whole profile", ExtremeMethod::Highest, nullptr, 2},
      {"lowest of the whole profile", ExtremeMethod::Lowest, nullptr, 4},
      {"highest of a curve", ExtremeMethod::Highest, &onCurve, 6},
      {"lowest of a curve", ExtremeMethod::Lowest, &onCurve, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing before each case makes the new point the only one, so it is named "a".
    marks_.ClearPoints();
    const TPointResult made = AddExtremePoint(Profile(), c.method, c.object);
    ASSERT_TRUE(made.Made()) << made.Refusal;
    const TPointEx& p = Point(0);
    EXPECT_EQ(p.Index, c.index);
    EXPECT_FLOAT_EQ(p.Abscissa, 0.5f * static_cast<float>(c.index));
    EXPECT_FLOAT_EQ(p.Z, holder_->Z()[static_cast<std::size_t>(c.index)]);
    EXPECT_FLOAT_EQ(p.Y, kAcrossY);
    EXPECT_EQ(p.Snr, 0);
    EXPECT_EQ(p.Total, 0);
    EXPECT_EQ(p.Name, "a");
  }
}

TEST_F(PanelPoints, ExtremePointRefusals) {
  auto allBad = MakeProfileHolder({test::kBad, test::kBad});
  const TPointResult none = AddExtremePoint({marks_, *allBad, kAlongX}, ExtremeMethod::Lowest, nullptr);
  EXPECT_FALSE(none.Made());
  EXPECT_EQ(none.Refusal, "The profile has no good point.");
  const TProfileCurveObject empty;
  // A curve with no fit points is refused, and no point is added by any refusal here.
  EXPECT_EQ(AddExtremePoint(Profile(), ExtremeMethod::Lowest, &empty).Refusal, "The object has no points.");
  EXPECT_EQ(marks_.Points().Count(), 0u);
}

TEST_F(PanelPoints, PerpendicularFootOnALevelLineLiesStraightBelow) {
  // A level line at z = 1, so the foot from (1, 5) is (1, 1).
  const TProfileLineObject& level = AddLine(marks_, 0, 1, {0, 4});
  TPointEx from = ProfilePointAt(*holder_, kAlongX, 2);  // (1, 5)
  const TPointResult made = AddPerpendicularFoot(Profile(), level, from);
  ASSERT_TRUE(made.Made()) << made.Refusal;
  const TPointEx& foot = *marks_.Points().FindById(*made.PointId);
  EXPECT_FLOAT_EQ(foot.Abscissa, 1.0f);
  EXPECT_FLOAT_EQ(foot.X, 1.0f);
  EXPECT_FLOAT_EQ(foot.Z, 1.0f);
  EXPECT_FLOAT_EQ(foot.Y, kAcrossY) << "the coordinate across the profile is the point's";
  EXPECT_EQ(foot.Index, 0);
  EXPECT_EQ(foot.OnObjectId, level.Id);

  // Points made on an object go with it; the others stay and follow their places.
  ASSERT_TRUE(marks_.Click(ProfileTool::Point, *holder_, kAlongX, ProfileSeries::Source, 3) ==
              ClickOutcome::PointAdded);
  // Deleting object 0 removes the foot made on it. The clicked point at index 3 remains and is
  // renamed "a".
  ASSERT_TRUE(marks_.Objects().DeleteObject(0, marks_.Points()));
  ASSERT_EQ(marks_.Points().Count(), 1u);
  EXPECT_EQ(Point(0).Index, 3);
  EXPECT_EQ(Point(0).Name, "a");
}

TEST_F(PanelPoints, LinePointsBeginMiddleEnd) {
  struct Case {
    const char* name;
    std::vector<double> abscissae;
    LinePointMethod method;
    float abscissa;
  };
  // Middle takes the entry at size / 2, which is entry 2 for both five and four entries. Z comes
  // from the line, 0.5x - 1, not from the samples.
  const Case cases[] = {
      {"middle of five is entry 2", {0, 1, 2, 3, 4}, LinePointMethod::Middle, 2},
      {"middle of four is entry 2", {0, 1, 2, 3}, LinePointMethod::Middle, 2},
      {"begin", {0.5, 1, 2, 3}, LinePointMethod::Begin, 0.5},
      {"end", {0.5, 1, 2, 3.5}, LinePointMethod::End, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProfileLineObject& line = AddLine(marks_, 0.5, -1, c.abscissae);
    const TPointResult made = AddLinePoint(Profile(), c.method, line);
    ASSERT_TRUE(made.Made()) << made.Refusal;
    const TPointEx& p = *marks_.Points().FindById(*made.PointId);
    EXPECT_FLOAT_EQ(p.Abscissa, c.abscissa);
    EXPECT_FLOAT_EQ(p.Z, 0.5f * c.abscissa - 1);
    EXPECT_EQ(p.OnObjectId, line.Id);
  }
  EXPECT_EQ(AddLinePoint(Profile(), LinePointMethod::Middle, AddLine(marks_, 1, 0, {})).Refusal,
            "The line has no points.");
}

TEST_F(PanelPoints, CrossingOfTwoLinesAndTheExtensionThatReachesIt) {
  // Slopes 1 and -1, offsets 0 and 2: they cross at (1, 1). Each line's
  // points lie one span away from the crossing.
  TProfileLineObject& a = AddLine(marks_, 1, 0, {2, 2.5, 3});
  TProfileLineObject& b = AddLine(marks_, -1, 2, {-1, -0.5, 0});
  int changes = 0;
  marks_.Objects().OnChange = [&](ObjectKinds) { ++changes; };
  // The lines cross where x = -x + 2, at x = 1. a's nearer end, 2, lies one span of 1 away, as
  // does b's end, 0. Both extensions become 350, a single OnChange fires, and the point attaches
  // to a, the line passed last.
  const TPointResult made = AddIntersection(Profile(), true, true, b, a);
  ASSERT_TRUE(made.Made()) << made.Refusal;
  const TPointEx& p = *marks_.Points().FindById(*made.PointId);
  EXPECT_FLOAT_EQ(p.Abscissa, 1.0f);
  EXPECT_FLOAT_EQ(p.Z, 1.0f);
  EXPECT_FLOAT_EQ(p.Y, kAcrossY);
  EXPECT_EQ(p.OnObjectId, a.Id);
  EXPECT_EQ(changes, 1) << "the lines' new extensions are redrawn";
  // Each drawing now reaches the crossing.
  for (const TProfileLineObject* line : {&a, &b}) {
    EXPECT_EQ(line->Extension, 350);
    const TObjectDrawing drawing = line->Drawing(ContextOf(*holder_));
    double low = drawing.Trace.front().Abscissa, high = drawing.Trace.back().Abscissa;
    for (const auto* side : {&drawing.LeftExtension, &drawing.RightExtension}) {
      for (const TTracePoint& t : *side) {
        low = std::min(low, t.Abscissa);
        high = std::max(high, t.Abscissa);
      }
    }
    EXPECT_LE(low, 1.0);
    EXPECT_GE(high, 1.0);
  }
}

TEST_F(PanelPoints, CrossingWithoutExtensionFarCrossingAndParallelLines) {
  TProfileLineObject& a = AddLine(marks_, 1, 0, {2, 3});
  TProfileLineObject& b = AddLine(marks_, -1, 2, {-2, -1});
  // With both flags false, the crossing is made but neither extension changes.
  ASSERT_TRUE(AddIntersection(Profile(), false, false, b, a).Made());
  EXPECT_EQ(a.Extension, 100);
  EXPECT_EQ(b.Extension, 100);
  // Nearly parallel: the crossing lies a million spans away; the growth
  // stops at the largest extension.
  TProfileLineObject& c = AddLine(marks_, 1 + 1e-6, 0, {0, 1});
  TProfileLineObject& d = AddLine(marks_, 1, 1, {0, 1});
  ASSERT_TRUE(AddIntersection(Profile(), true, true, d, c).Made());
  EXPECT_EQ(c.Extension, kMaxExtension);
  EXPECT_EQ(d.Extension, kMaxExtension);

  TProfileLineObject& e = AddLine(marks_, 0.5, 0, {0, 1});
  TProfileLineObject& f = AddLine(marks_, 0.5, 3, {0, 1});
  const std::size_t before = marks_.Points().Count();
  // Equal slopes give a refusal. No point is added and the extensions keep 100.
  const TPointResult parallel = AddIntersection(Profile(), true, true, f, e);
  EXPECT_FALSE(parallel.Made());
  EXPECT_EQ(parallel.Refusal, "The lines are parallel: they do not cross.");
  EXPECT_EQ(marks_.Points().Count(), before);
  EXPECT_EQ(e.Extension, 100);
}

TProfileCircleObject& AddCircle(TProfileMarks& marks, double cx, double cz, double r, int side) {
  auto circle = std::make_unique<TProfileCircleObject>();
  circle->Name = ObjectLetter(marks.Objects().Count());
  circle->CentreX = cx;
  circle->CentreZ = cz;
  circle->Radius = r;
  circle->Side = side;
  // AddObject returns the stored object as a base reference, and the cast gets the circle back,
  // since it was a circle that went in.
  return static_cast<TProfileCircleObject&>(*marks.Objects().AddObject(std::move(circle)).Object);
}

TEST_F(PanelPoints, RadialPointsOnACircle) {
  const TProfileCircleObject& lower = AddCircle(marks_, 2, 3, 1.5, 1);
  struct Case {
    const char* name;
    float abscissa, z;
    float x, height;
  };
  // The circle has centre (2, 3) and radius 1.5, and side 1 gives the lower half: height 3 - 1.5
  // straight above or below. For (2.6, 2.2) the direction is (0.6, -0.8), so x = 2 + 1.5 × 0.6 =
  // 2.9 and z = 3 - 1.5 × 0.8 = 1.8. Y is copied from the source point.
  const Case cases[] = {
      // Straight above the centre: no division, the ray's abscissa is the
      // centre's, and the height is the drawn half's there.
      {"straight above the centre", 2, 10, 2, 1.5},
      {"straight below the centre", 2, -4, 2, 1.5},
      // Level with the centre: the circle's side, at the centre's height.
      {"level with the centre, right", 9, 3, 3.5, 3},
      {"level with the centre, left", -1, 3, 0.5, 3},
      // 3-4-5 triangle: direction (0.6, -0.8), x = 2 + 0.9.
      {"below right", 2.6f, 2.2f, 2.9f, 3 - 1.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPointEx from;
    from.Abscissa = c.abscissa;
    from.Z = c.z;
    from.Y = 7.5f;
    const TPointResult made = AddRadialPoint(Profile(), lower, from);
    ASSERT_TRUE(made.Made()) << made.Refusal;
    const TPointEx& p = *marks_.Points().FindById(*made.PointId);
    EXPECT_NEAR(p.Abscissa, c.x, 1e-6);
    EXPECT_NEAR(p.Z, c.height, 1e-6);
    EXPECT_FLOAT_EQ(p.Y, 7.5f);
    EXPECT_EQ(p.OnObjectId, lower.Id);
  }
  TPointEx centre;
  centre.Abscissa = 2;
  centre.Z = 3;
  const TPointResult refused = AddRadialPoint(Profile(), lower, centre);
  EXPECT_FALSE(refused.Made());
  EXPECT_EQ(refused.Refusal, "The point lies on the circle's centre: it gives no direction.");
}

TEST_F(PanelPoints, PointOnObjectTakesTheObjectsHeight) {
  const TProfileCircleObject& circle = AddCircle(marks_, 2, 3, 1, -1);
  // Index 4 at step 0.5 is abscissa 2, the centre's, and side -1 gives the upper half, height 3 +
  // 1 = 4. Snr and Total are 0 because the height comes from the object.
  const TPointResult made = AddPointOnObject(Profile(), circle, 4);  // abscissa 2: the top
  ASSERT_TRUE(made.Made()) << made.Refusal;
  const TPointEx& p = *marks_.Points().FindById(*made.PointId);
  EXPECT_FLOAT_EQ(p.Z, 4.0f);
  EXPECT_EQ(p.Index, 4);
  EXPECT_EQ(p.Snr, 0);
  EXPECT_EQ(p.Total, 0);
  EXPECT_EQ(p.OnObjectId, circle.Id);
  // Abscissa 0 lies outside the circle's span of 1..3. Indexes 9 and -1 fall outside the nine
  // samples.
  EXPECT_EQ(AddPointOnObject(Profile(), circle, 0).Refusal, "The object has no height at this place.");
  EXPECT_EQ(AddPointOnObject(Profile(), circle, 9).Refusal, "The point lies beyond the profile.");
  EXPECT_EQ(AddPointOnObject(Profile(), circle, -1).Refusal, "The point lies beyond the profile.");
}

TEST_F(PanelPoints, SixteenthPointIsTheLastAndNamesFollowPlaces) {
  const TProfileLineObject& line = AddLine(marks_, 0, 0, {0, 1});
  for (int k = 0; k < kMaxAreaPoints; ++k) ASSERT_TRUE(AddLinePoint(Profile(), LinePointMethod::Begin, line).Made());
  const TPointResult extra = AddLinePoint(Profile(), LinePointMethod::Begin, line);
  EXPECT_FALSE(extra.Made());
  // A point past the limit is refused with an empty message, unlike the other refusals.
  EXPECT_TRUE(extra.Refusal.empty()) << "a 17th point is discarded without a message";
  EXPECT_EQ(marks_.Points().Count(), static_cast<std::size_t>(kMaxAreaPoints));

  marks_.ClearPoints();
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(AddLinePoint(Profile(), LinePointMethod::End, line).Made());
  // Deleting the middle point renames the rest by position to a and b, but the Id is kept: the
  // second point still has Id 2.
  ASSERT_TRUE(marks_.DeletePoint(1));
  ASSERT_EQ(marks_.Points().Count(), 2u);
  EXPECT_EQ(Point(0).Name, "a");
  EXPECT_EQ(Point(1).Name, "b");
  EXPECT_EQ(Point(1).Id, 2) << "the former c";
}

}  // namespace
}  // namespace viewer
