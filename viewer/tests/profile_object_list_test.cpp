/*
 * Tests the profile object list and the click layer over it on a one-line profile along X. The
 * fixture owns a holder, the list, the shared point list that receives circle centres and clicked
 * points, and a record of every OnChange call, so each test can check the objects and the
 * notifications together. The list fits objects over index ranges, names them by letter, gives
 * them ids, deletes and clears them, refits them when the samples change, and refuses with a
 * message when a range or the object count allows none. The last tests drive TProfileMarks, where
 * a first click marks a begin and a second click makes or refuses the object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "jobfile/job.h"
#include "viewer/profile_objects.h"
#include "viewer/profile_panel.h"

namespace viewer {
namespace {

// A sample at kBad has no height: an object over it keeps it as a skipped point and fits only the
// others.
constexpr float kBad = jobfile::kBadZ;

// A built one-line holder along X with abscissae 0, step, 2 step … and Y 3.
std::unique_ptr<TZHolder> MakeProfile(const std::vector<float>& z, float step = 0.5f) {
  // Every sample gets Snr 20 and Total 500, so a fit point's Snr can be checked as 20 whatever its
  // index.
  auto holder = std::make_unique<TZHolder>();
  THolderArrays& own = holder->Own();
  own.Z = z;
  own.Snr.assign(z.size(), 20);
  own.Total.assign(z.size(), 500);
  own.X.resize(z.size());
  for (std::size_t i = 0; i < z.size(); ++i) own.X[i] = step * static_cast<float>(i);
  // Every Y is 3, the coordinate across the profile, which the circle centre point is expected to
  // keep.
  own.Y.assign(z.size(), 3.0f);
  holder->PointsX = static_cast<std::int32_t>(z.size());
  holder->PointsY = 1;
  holder->StepX = step;
  // The length spans first to last abscissa, (n − 1) steps: the 21 bowl samples at 0.5 give 10.
  holder->LengthX = step * static_cast<float>(z.size() - 1);
  // Build runs last, after the arrays and sizes it reads are all set.
  holder->Build(kAlongX);
  return holder;
}

// Heights of a circle's lower arc (centre (5, 4), radius 3) at 0.5 mm steps,
// flat beyond it.
std::vector<float> Bowl() {
  // Twenty-one samples at abscissae 0 to 10; dx is the distance from the centre's abscissa 5.
  std::vector<float> z;
  for (int i = 0; i <= 20; ++i) {
    const double dx = 0.5 * i - 5;
    // Only indexes 5 to 15 lie strictly inside the arc; the lowest height is 1 at index 10, and
    // index 7 (dx −1.5) gives 4 − √6.75, the value checked later for a point on the circle.
    z.push_back(static_cast<float>(std::fabs(dx) < 3 ? 4 - std::sqrt(9 - dx * dx) : 4));
  }
  return z;
}

struct TListFixture : ::testing::Test {
  std::unique_ptr<TZHolder> holder = MakeProfile(Bowl());
  TProfileObjectList list;
  TPointExList points;
  // One entry per OnChange call, in call order, holding the kinds that call reported.
  std::vector<ObjectKinds> changes;

  void SetUp() override {
    // Set in SetUp so every object made in a test is recorded.
    list.OnChange = [this](ObjectKinds kinds) { changes.push_back(kinds); };
  }
  TObjectResult Make(ObjectKind kind, std::int32_t first, std::int32_t last) {
    // Every fixture object is fitted on the Source series along X, and a circle's centre goes into
    // the shared points.
    return list.CreateObjectOverRange(kind, first, last, *holder, kAlongX, ProfileSeries::Source, false, points);
  }
  // Letters of all objects in list order.
  std::vector<std::string> Names() const { return list.NamesOfKinds(kAllKinds); }
};

TEST_F(TListFixture, ObjectsOverARangeFitTheGoodPointsAndKeepTheBadOnes) {
  // With index 14 bad, the range 12 to 15 gives three fit points and one skipped point.
  holder->Z()[14] = kBad;
  // The ends are given high to low; the first fit point is still index 12.
  const TObjectResult line = Make(ObjectKind::Line, 15, 12);  // either order
  ASSERT_NE(line.Object, nullptr) << line.Refusal;
  EXPECT_EQ(line.Object->Name, "A");
  EXPECT_EQ(line.Object->Id, 0);
  ASSERT_EQ(line.Object->FitPoints.size(), 3u);
  ASSERT_EQ(line.Object->SkippedPoints.size(), 1u);
  EXPECT_EQ(line.Object->SkippedPoints[0].Index, 14);
  EXPECT_EQ(line.Object->FitPoints[0].Index, 12);
  EXPECT_EQ(line.Object->FitPoints[0].Name, "A");
  EXPECT_EQ(line.Object->FitPoints[0].Snr, 20);

  // The profile ends at index 20, so only 18, 19 and 20 are fitted.
  const TObjectResult beyond = Make(ObjectKind::Curve, 18, 400);
  ASSERT_NE(beyond.Object, nullptr);
  EXPECT_EQ(beyond.Object->Name, "B");
  EXPECT_EQ(beyond.Object->FitPoints.size(), 3u) << "indexes past the profile are left out";
  // One notification per object made, carrying that object's kinds.
  EXPECT_EQ(changes, (std::vector<ObjectKinds>{kLineKinds, kCurveKinds}));
}

TEST_F(TListFixture, ACircleOverTheBowlFindsItAndMarksItsCentre) {
  // Indexes 5 to 15 all lie on the arc, so the fit should return the circle exactly.
  const TObjectResult made = Make(ObjectKind::Circle, 5, 15);
  ASSERT_NE(made.Object, nullptr) << made.Refusal;
  const auto& circle = static_cast<const TProfileCircleObject&>(*made.Object);
  EXPECT_NEAR(circle.CentreX, 5, 1e-5);
  EXPECT_NEAR(circle.CentreZ, 4, 1e-5);
  EXPECT_NEAR(circle.Radius, 3, 1e-5);
  // Side 1 is the side of the bowl's lower arc.
  EXPECT_EQ(circle.Side, 1);
  ASSERT_EQ(points.Count(), 1u);
  const TPointEx& centre = points.Items()[0];
  EXPECT_EQ(centre.Name, "a");
  EXPECT_EQ(centre.OnObjectId, circle.Id);
  // The centre abscissa 5 at step 0.5 falls on sample index 10.
  EXPECT_EQ(centre.Index, 10);
  EXPECT_NEAR(centre.Abscissa, 5, 1e-5);
  EXPECT_NEAR(centre.X, 5, 1e-5);
  EXPECT_FLOAT_EQ(centre.Y, 3.0f);
  EXPECT_NEAR(centre.Z, 4, 1e-5);
}

TEST_F(TListFixture, RefusedRangesMakeNoObject) {
  const struct {
    const char* name;
    ObjectKind kind;
    std::int32_t first, last;
    const char* refusal;
  } cases[] = {
      {"a circle on the flat", ObjectKind::Circle, 0, 3, "The points lie on a straight line: no circle fits them."},
      {"a line over one good point", ObjectKind::Line, 19, 21, "A line needs at least two good points."},
      {"a range before the profile", ObjectKind::Curve, -5, -1, "A curve needs at least one good point."},
      {"the base kind", ObjectKind::Base, 0, 3, "Objects are lines, circles, roughness lines or curves."},
  };
  // Index 19 bad and 21 past the end leave only index 20 for the line; 0 to 3 is flat at 4; −5 to
  // −1 holds no sample.
  holder->Z()[19] = kBad;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TObjectResult result = Make(c.kind, c.first, c.last);
    EXPECT_EQ(result.Object, nullptr);
    EXPECT_EQ(result.Refusal, c.refusal);
  }
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(points.Count(), 0u);
  EXPECT_TRUE(changes.empty());
  // A refused range takes no id, so the next object still gets 0.
  EXPECT_EQ(list.NextId(), 0);
}

TEST_F(TListFixture, DeletingRenamesTheLettersAndTakesTheObjectsPoints) {
  ASSERT_TRUE(Make(ObjectKind::Line, 0, 3).Object);
  ASSERT_TRUE(Make(ObjectKind::Circle, 5, 15).Object);
  ASSERT_TRUE(Make(ObjectKind::Curve, 16, 20).Object);
  auto effective = std::make_unique<TProfileCircleObject>();
  effective->Name = "eR";
  // A name given before AddObject is kept and is not a letter that gets renumbered.
  ASSERT_TRUE(list.AddObject(std::move(effective)).Object);
  TPointEx clicked;
  clicked.Name = "b";
  points.Add(clicked);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "eR"}));
  // Cleared so only the deletion's notification is checked.
  changes.clear();

  ASSERT_TRUE(list.DeleteObject(1, points));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "eR"}));
  EXPECT_EQ(list.At(1).Kind(), ObjectKind::Curve);
  // The curve's fit points are relettered along with it.
  EXPECT_EQ(list.At(1).FitPoints.front().Name, "B");
  ASSERT_EQ(points.Count(), 1u) << "the circle's centre goes with it";
  // The circle's centre "a" is gone and the clicked point "b" that stays is relettered "a".
  EXPECT_EQ(points.Items()[0].Name, "a");
  EXPECT_EQ(changes, (std::vector<ObjectKinds>{kCircleKinds}));
  // Only three objects are left, so index 3 names none.
  EXPECT_FALSE(list.DeleteObject(3, points));
  // Ids are not renumbered: the curve keeps id 2 at its new position and id 1 leaves with the
  // circle.
  EXPECT_EQ(list.FindById(2), &list.At(1));
  EXPECT_EQ(list.FindById(1), nullptr);
}

// Ids are how recorded steps find objects: clearing one kind must not let a
// new object take the Id of one that stays.
TEST_F(TListFixture, ClearingKindsKeepsIdsUnique) {
  ASSERT_TRUE(Make(ObjectKind::Line, 0, 3).Object);
  ASSERT_TRUE(Make(ObjectKind::Curve, 16, 20).Object);
  ASSERT_TRUE(Make(ObjectKind::Line, 4, 6).Object);
  // Lines A and C (ids 0 and 2) go; curve B with id 1 stays and is relettered to the first letter.
  list.ClearKinds(kLineKinds, points);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B"}));
  const TObjectResult next = Make(ObjectKind::Roughness, 0, 4);
  ASSERT_TRUE(next.Object);
  EXPECT_NE(next.Object->Id, list.At(0).Id);
  EXPECT_EQ(list.ObjectsOfKinds(kRoughnessKinds).size(), 1u);
  EXPECT_EQ(list.ObjectsOfKinds(kLineKinds).size(), 0u) << "a roughness line is not a line here";
  list.ClearKinds(kAllKinds, points);
  EXPECT_EQ(list.Count(), 0u);
  // Once the list is empty, ids start again at 0.
  EXPECT_EQ(list.NextId(), 0);
  EXPECT_EQ(changes.back(), kAllKinds);
}

TEST_F(TListFixture, TheSeventeenthObjectIsRefused) {
  // Each curve covers one index, so all sixteen fit; the sixteenth is named "P".
  for (int i = 0; i < kMaxProfileObjects; ++i) ASSERT_TRUE(Make(ObjectKind::Curve, i, i).Object);
  EXPECT_EQ(list.At(15).Name, "P");
  const TObjectResult refused = Make(ObjectKind::Line, 0, 5);
  EXPECT_EQ(refused.Object, nullptr);
  EXPECT_EQ(refused.Refusal, "A profile takes at most 16 objects: delete one first.");
  // The count limit holds for AddObject too, which returns no object.
  EXPECT_EQ(list.AddObject(std::make_unique<TProfileLineObject>()).Object, nullptr);
  EXPECT_EQ(list.Count(), 16u);
}

TEST_F(TListFixture, ObjectsAtAnIndexAreThoseOfTheSeriesHoldingIt) {
  ASSERT_TRUE(Make(ObjectKind::Line, 0, 6).Object);
  ASSERT_TRUE(Make(ObjectKind::Curve, 5, 9).Object);
  ASSERT_TRUE(list.CreateObjectOverRange(ObjectKind::Curve, 0, 9, *holder, kAlongX, ProfileSeries::Compare, false,
                                         points)
                  .Object);
  // Index 5 lies in both the line (0 to 6) and the curve (5 to 9); 8 only in the curve; 12 in
  // none. The Compare curve counts only for Compare.
  EXPECT_EQ(list.ObjectsAtIndex(ProfileSeries::Source, 5).size(), 2u);
  EXPECT_EQ(list.ObjectsAtIndex(ProfileSeries::Source, 8).size(), 1u);
  EXPECT_EQ(list.ObjectsAtIndex(ProfileSeries::Source, 12).size(), 0u);
  EXPECT_EQ(list.ObjectsAtIndex(ProfileSeries::Compare, 8).size(), 1u);
}

// After a transformation moved the samples, an object fitted to samples is
// fitted again; one built from resampled points cannot follow and goes.
TEST_F(TListFixture, ObjectsFollowTheirSamples) {
  ASSERT_TRUE(Make(ObjectKind::Line, 0, 3).Object);
  ASSERT_TRUE(Make(ObjectKind::Circle, 5, 15).Object);
  auto built = std::make_unique<TProfileLineObject>();
  // A copy of line A's points, computed with true so that it is resampled and no longer tied to
  // samples.
  built->FitPoints = list.At(0).FitPoints;
  ASSERT_EQ(built->Compute(ContextOf(*holder), true), "");
  ASSERT_TRUE(list.AddObject(std::move(built)).Object);
  // So far the only point is the circle's centre.
  ASSERT_EQ(points.Count(), 1u);
  // Adding 0.1 per index at 0.5 mm per index gives the flat line a slope of 0.1 / 0.5 = 0.2 after
  // refitting.
  for (std::size_t i = 0; i < holder->Z().size(); ++i) holder->Z()[i] += 0.1f * static_cast<float>(i);

  list.FollowSamples(*holder, kAlongX, ProfileSeries::Source, points);
  ASSERT_EQ(list.Count(), 2u);
  const auto& line = static_cast<const TProfileLineObject&>(list.At(0));
  EXPECT_NEAR(line.Slope, 0.2, 1e-6);
  EXPECT_EQ(list.At(1).Kind(), ObjectKind::Circle);
  // The old centre is replaced, not joined, by the refitted circle's centre.
  ASSERT_EQ(points.Count(), 1u) << "the refitted circle's centre, once";
  EXPECT_EQ(points.Items()[0].OnObjectId, list.At(1).Id);
}

TEST(ProfileMarksObjects, TheSecondClickMakesTheObjectOrSaysWhyNot) {
  std::vector<float> z = Bowl();
  const auto holder = MakeProfile(z);
  TProfileMarks marks;
  const struct {
    const char* name;
    ProfileTool tool;
    std::int32_t index;
    ClickOutcome outcome;
    int objects;
  } steps[] = {
      {"first end", ProfileTool::Circle, 5, ClickOutcome::BeginMarked, 0},
      {"second end", ProfileTool::Circle, 15, ClickOutcome::ObjectAdded, 1},
      {"a flat circle's first end", ProfileTool::Circle, 0, ClickOutcome::BeginMarked, 1},
      {"its second end", ProfileTool::Circle, 2, ClickOutcome::ObjectRefused, 1},
      {"a line", ProfileTool::Line, 0, ClickOutcome::BeginMarked, 1},
      {"its end", ProfileTool::Line, 2, ClickOutcome::ObjectAdded, 2},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(marks.Click(step.tool, *holder, kAlongX, ProfileSeries::Source, step.index), step.outcome);
    EXPECT_EQ(marks.ObjectCount(), step.objects);
    if (step.outcome != ClickOutcome::BeginMarked) {
      EXPECT_FALSE(marks.BeginMarker(ProfileSeries::Source));
      EXPECT_EQ(marks.PendingBegin(), 0);
    }
    if (step.outcome == ClickOutcome::BeginMarked) {
      // The begin marker takes the letter the next object will get.
      EXPECT_EQ(marks.BeginMarker(ProfileSeries::Source)->Name, ObjectLetter(static_cast<std::size_t>(step.objects)));
    }
    if (step.outcome == ClickOutcome::ObjectRefused) {
      EXPECT_EQ(marks.Refusal(), "The points lie on a straight line: no circle fits them.");
    }
  }
  // The refused circle took no letter, so the line that follows is "B".
  EXPECT_EQ(marks.Objects().At(1).Name, "B");
  // The one point is the first circle's centre.
  EXPECT_EQ(marks.Points().Count(), 1u);
  marks.Clear();
  EXPECT_EQ(marks.ObjectCount(), 0);
  EXPECT_EQ(marks.Points().Count(), 0u);
  EXPECT_EQ(marks.Objects().NextId(), 0);
}

TEST(ProfileMarksObjects, ExtendedCirclesAreMadeInTheModeOfTheirClick) {
  const auto holder = MakeProfile(Bowl());
  TProfileMarks marks;
  marks.SetExtendedCircles(true);
  // The mode is read when the object is made; turning it off afterwards leaves the circle
  // extended.
  marks.Click(ProfileTool::Circle, *holder, kAlongX, ProfileSeries::Source, 5);
  ASSERT_EQ(marks.Click(ProfileTool::Circle, *holder, kAlongX, ProfileSeries::Source, 15), ClickOutcome::ObjectAdded);
  marks.SetExtendedCircles(false);
  const auto& circle = static_cast<const TProfileCircleObject&>(marks.Objects().At(0));
  EXPECT_TRUE(circle.ExtendedMode);
  EXPECT_NEAR(circle.Radius, 3, 1e-5);
}

TEST(ProfileMarksObjects, PointOnObjectTakesTheObjectsHeight) {
  const auto holder = MakeProfile(Bowl());
  TProfileMarks marks;
  const auto make = [&](ProfileTool tool, std::int32_t first, std::int32_t last) {
    marks.Click(tool, *holder, kAlongX, ProfileSeries::Source, first);
    ASSERT_EQ(marks.Click(tool, *holder, kAlongX, ProfileSeries::Source, last), ClickOutcome::ObjectAdded);
  };
  make(ProfileTool::Line, 0, 4);    // level at 4 mm
  make(ProfileTool::Line, 3, 8);    // through the bowl's edge
  make(ProfileTool::Circle, 6, 14);  // its centre point "a"
  const std::int32_t circleId = marks.Objects().At(2).Id;
  const auto click = [&](std::int32_t index) {
    return marks.Click(ProfileTool::PointOnObject, *holder, kAlongX, ProfileSeries::Source, index);
  };

  // The objects cover indexes 0 to 14 at most, so nothing lies under 18.
  EXPECT_EQ(click(18), ClickOutcome::NoObjectHere);
  // Only line A covers index 1: the point goes straight onto it, at its height of 4, as "b"
  // because "a" is the centre.
  ASSERT_EQ(click(1), ClickOutcome::PointAdded);
  const TPointEx& onLine = marks.Points().Items().back();
  EXPECT_EQ(onLine.Name, "b");
  EXPECT_EQ(onLine.OnObjectId, marks.Objects().At(0).Id);
  EXPECT_FLOAT_EQ(onLine.Z, 4.0f);
  // A point on an object is not a sample and carries Snr 0.
  EXPECT_EQ(onLine.Snr, 0);

  // Index 7 lies in line B (3 to 8) and in the circle (6 to 14), so the click asks for a choice,
  // listing the ids in list order.
  ASSERT_EQ(click(7), ClickOutcome::ObjectChoice);
  EXPECT_EQ(marks.ObjectChoices(), (std::vector<std::int32_t>{marks.Objects().At(1).Id, circleId}));
  ASSERT_TRUE(marks.AddPointOnObject(circleId, *holder, kAlongX, 7));
  EXPECT_NEAR(marks.Points().Items().back().Z, 4 - std::sqrt(9 - 1.5 * 1.5), 1e-5);
  EXPECT_FALSE(marks.AddPointOnObject(99, *holder, kAlongX, 7)) << "no such object";
  // Index 1 is abscissa 0.5, outside the circle's span of 2 to 8.
  EXPECT_FALSE(marks.AddPointOnObject(circleId, *holder, kAlongX, 1)) << "no circle there";
  EXPECT_FALSE(marks.AddPointOnObject(circleId, *holder, kAlongX, 400));

  // Deleting the circle takes its centre and the point made on it.
  ASSERT_TRUE(marks.Objects().DeleteObject(2, marks.Points()));
  std::vector<std::string> names;
  for (const TPointEx& p : marks.Points().Items()) names.push_back(p.Name);
  // The centre and the point on the circle both go, and the point on line A is relettered from "b"
  // to "a".
  EXPECT_EQ(names, (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace viewer
