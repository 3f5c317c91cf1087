/*
 * Exercises the profile panel logic on one-line holders: tracing samples into chart keys and
 * values, choosing vertical and horizontal axis ranges, reading the cursor, placing marks and
 * drawing a small outline picture. MakeLine builds every holder used here by filling the arrays
 * first, then the step, extent and point counts, and calling Build last. Sample i gets Snr 10 + i
 * and Total 1000 + i, so a readout or mark shows which sample it took. Most tests walk a case
 * table under SCOPED_TRACE, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "jobfile/job.h"
#include "viewer/profile.h"
#include "viewer/profile_panel.h"

namespace viewer {
namespace {

// Any height equal to this marker counts as a bad point in the cases below; every other value is
// good.
constexpr float kBad = jobfile::kBadZ;

// A built one-line holder: abscissae 0, step, 2 step … along X (or Y).
std::unique_ptr<TZHolder> MakeLine(const std::vector<float>& z, float step = 0.5f, int direction = kAlongX) {
  // Abscissae go into the array along the direction, and the other coordinate is held at 3.0 for
  // every sample, which the readout test expects back as "3" or "3000".
  auto holder = std::make_unique<TZHolder>();
  THolderArrays& own = holder->Own();
  // The point count is taken as int32 because PointsX and PointsY use that type.
  const auto n = static_cast<std::int32_t>(z.size());
  own.Z = z;
  own.Snr.resize(z.size());
  own.Total.resize(z.size());
  std::vector<float> along(z.size());
  for (std::size_t i = 0; i < z.size(); ++i) {
    along[i] = step * static_cast<float>(i);
    own.Snr[i] = static_cast<std::uint8_t>(10 + i);
    own.Total[i] = static_cast<std::uint16_t>(1000 + i);
  }
  // Along Y the line has one column and n lines, so the step and extent go into the Y fields and X
  // stays fixed.
  if (direction == kAlongY) {
    own.Y = along;
    own.X.assign(z.size(), 3.0f);
    holder->PointsX = 1;
    holder->PointsY = n;
    holder->StepY = step;
    // The extent spans n - 1 steps: four points at 0.5 give 1.5.
    holder->WidthY = step * static_cast<float>(n - 1);
  } else {
    own.X = along;
    own.Y.assign(z.size(), 3.0f);
    holder->PointsX = n;
    holder->PointsY = 1;
    holder->StepX = step;
    holder->LengthX = step * static_cast<float>(n - 1);
  }
  // Build runs only after the arrays and the geometry fields above are set.
  holder->Build(direction);
  return holder;
}

// Gives n equal heights, used for level profiles and for the oversized outline case.
std::vector<float> Flat(std::size_t n, float h) { return std::vector<float>(n, h); }

TEST(ProfileTrace, BreaksAtBadPointsAndAddsTheEndPointOnlyAfterAGoodOne) {
  struct Case {
    const char* name;
    std::vector<float> z;
    int lengthPx;
    int pieces;
    std::size_t gaps;  // NaN values in the trace
    bool endPoint;
  };
  // With 400 pixels every case has fewer points than pixels and no end point. With 3 pixels, the
  // six-point cases add an end point only when the last height is good. Runs of bad points
  // collapse into one NaN, and a leading bad point yields no NaN.
  const Case cases[] = {
      {"all good, wide chart", {1, 2, 3, 4}, 400, 1, 0, false},
      {"one bad point splits the line", {1, 2, kBad, 4, 5}, 400, 2, 1, false},
      {"a run of bad points is one gap", {1, kBad, kBad, kBad, 5}, 400, 2, 1, false},
      {"bad ends draw nothing", {kBad, 2, 3, kBad}, 400, 1, 1, false},
      {"more points than pixels, last good", {1, 2, kBad, 4, 5, 6}, 3, 2, 1, true},
      {"more points than pixels, last bad", {1, 2, 3, 4, 5, kBad}, 3, 1, 1, false},
      {"as many points as pixels", {1, 2, 3}, 3, 1, 0, false},
      {"nothing good", {kBad, kBad}, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto holder = MakeLine(c.z);
    const TProfileTrace trace = TraceOf(*holder, kAlongX, c.lengthPx);
    EXPECT_EQ(trace.Pieces, c.pieces);
    EXPECT_EQ(trace.EndPointAdded, c.endPoint);
    // Keys and Values are parallel arrays, so a gap is a NaN value at some key.
    ASSERT_EQ(trace.Keys.size(), trace.Values.size());
    std::size_t gaps = 0;
    for (const double value : trace.Values) gaps += std::isnan(value) ? 1u : 0u;
    EXPECT_EQ(gaps, c.gaps);
    // An all-bad line gives an empty trace, which has no front to check.
    if (!trace.Values.empty()) {
      EXPECT_FALSE(std::isnan(trace.Values.front()));
    }
  }
}

TEST(ProfileTrace, EndPointLiesThePixelShareOfStepsBeyondTheLast) {
  const auto holder = MakeLine({1, 2, 3, 4, 5, 6}, 0.5f);
  // Six points over four pixels is 1.5 points per pixel. The last point lies at 5 × 0.5 = 2.5, so
  // the end point falls at 2.5 + 1.5 × 0.5 = 3.25 and repeats the last height, 6.
  const TProfileTrace trace = TraceOf(*holder, kAlongX, 4);  // 1.5 points per pixel
  ASSERT_TRUE(trace.EndPointAdded);
  EXPECT_DOUBLE_EQ(trace.Keys.back(), 2.5 + 1.5 * 0.5);
  EXPECT_DOUBLE_EQ(trace.Values.back(), 6.0);

  // With step 0.25 along Y the last point is at 1.25, and the end point is at 1.25 + 0.375 =
  // 1.625.
  const auto alongY = MakeLine({1, 2, 3, 4, 5, 6}, 0.25f, kAlongY);
  const TProfileTrace yTrace = TraceOf(*alongY, kAlongY, 4);
  EXPECT_DOUBLE_EQ(yTrace.Keys.front(), 0.0);  // abscissae are Y along Y
  EXPECT_DOUBLE_EQ(yTrace.Keys.back(), 1.25 + 1.5 * 0.25);
}

TEST(ProfileAxes, VerticalScales) {
  const TAxisRange bottom{0, 10};
  const TAxisRange current{-7, 7};
  const TZHolder::MinMax heights{3.0f, 1.0f};  // max, min
  struct Case {
    const char* name;
    ProfileScale scale;
    std::optional<TZHolder::MinMax> heights;
    double aspect;
    TAxisRange expected;
  };
  // Heights 1 to 3 have their middle at 2, and the bottom axis is 10 wide. At 1:1 on a square plot
  // the span is 10 around 2, giving -3 to 7. Aspect 0.5 or a 2:1 scale halves the span to 5, 5:1
  // gives 2 and 10:1 gives 1. Fit pads the height span of 2 by 0.5 % (0.01) on each side. Free, or
  // no good height, returns the current range.
  const Case cases[] = {
      {"1:1 square plot: the bottom's width around the middle", ProfileScale::OneToOne, heights, 1, {-3, 7}},
      {"1:1 plot half as high as wide", ProfileScale::OneToOne, heights, 0.5, {-0.5, 4.5}},
      {"2:1 magnifies twice", ProfileScale::TwoToOne, heights, 1, {-0.5, 4.5}},
      {"5:1", ProfileScale::FiveToOne, heights, 1, {1, 3}},
      {"10:1", ProfileScale::TenToOne, heights, 1, {1.5, 2.5}},
      {"fit", ProfileScale::Fit, heights, 1, {1 - 0.01, 1 + 2.01}},
      {"free keeps the axis", ProfileScale::Free, heights, 1, current},
      {"no good height keeps the axis", ProfileScale::Fit, std::nullopt, 1, current},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TAxisRange range = VerticalRange(c.scale, c.heights, bottom, current, c.aspect);
    EXPECT_NEAR(range.Min, c.expected.Min, 1e-9);
    EXPECT_NEAR(range.Max, c.expected.Max, 1e-9);
  }
}

// A zero height span is fitted as 0.001, so the margins are 0.5 % of that, 0.000005 on each side:
// 2.5 - 0.000005 to 2.5 + 0.001005. Show leaves the scale at Fit.
TEST(ProfileAxes, FitOnEqualHeightsSpansOneMicrometre) {
  const auto holder = MakeLine(Flat(20, 2.5f));
  TProfileAxes axes;
  axes.Show(*holder, kAlongX, 1);
  EXPECT_EQ(axes.Scale(), ProfileScale::Fit);
  EXPECT_NEAR(axes.Left().Min, 2.5 - 0.000005, 1e-9);
  EXPECT_NEAR(axes.Left().Max, 2.5 + 0.001005, 1e-9);
}

TEST(ProfileAxes, FitTakesOnlyTheHeightsShown) {
  std::vector<float> z = Flat(20, 1);
  // With step 1 the spike of 50 sits at abscissa 0 and the height 2 at abscissa 10.
  z[0] = 50;  // left of the zoomed range
  z[10] = 2;
  const auto holder = MakeLine(z, 1);
  TProfileAxes axes;
  axes.Show(*holder, kAlongX, 1);
  EXPECT_GT(axes.Left().Max, 50);
  // Zooming to 5..15 drops the spike, so the fit covers only heights 1 to 2. That span of 1 gets a
  // margin of 0.005 on each side.
  ASSERT_TRUE(axes.MouseZoom({5, 15}, *holder, kAlongX, 1));
  EXPECT_NEAR(axes.Left().Min, 1 - 0.005, 1e-6);
  EXPECT_NEAR(axes.Left().Max, 1 + 1.005, 1e-6);
}

TEST(ProfileAxes, ZoomStepsCentreTheProfile) {
  const auto holder = MakeLine(Flat(41, 0), 0.25f);  // 0 … 10 mm
  struct Case {
    int zoom;
    TAxisRange expected;
  };
  // The profile is 10 wide and centred on 5. The expected widths are 40, 20, 10, 5 and 2, which
  // are 4, 2, 1, 1/2 and 1/5 times the profile's length.
  const Case cases[] = {
      {0, {-15, 25}},  // 25 %: the profile fills the middle quarter
      {1, {-5, 15}},
      {2, {0, 10}},  // 100 %: edge to edge
      {3, {2.5, 7.5}},
      {6, {4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    TProfileAxes axes;
    axes.Show(*holder, kAlongX, 1);
    axes.SetZoom(c.zoom, *holder, kAlongX, 1);
    EXPECT_NEAR(axes.Bottom().Min, c.expected.Min, 1e-9);
    EXPECT_NEAR(axes.Bottom().Max, c.expected.Max, 1e-9);
    EXPECT_EQ(axes.ZoomIndex(), c.zoom);
    EXPECT_EQ(axes.RequestedZoom(), c.zoom);
  }
  // Choosing custom after step 3 leaves the step-3 range in place. ZoomIndex keeps 3 while
  // RequestedZoom reports custom.
  const TProfileAxes shown = [&] {
    TProfileAxes axes;
    axes.Show(*holder, kAlongX, 1);
    axes.SetZoom(3, *holder, kAlongX, 1);
    axes.SetZoom(kZoomCustom, *holder, kAlongX, 1);
    return axes;
  }();
  // "Custom" keeps the range and the step it came from.
  EXPECT_EQ(shown.Bottom(), (TAxisRange{2.5, 7.5}));
  EXPECT_EQ(shown.ZoomIndex(), 3);
  EXPECT_EQ(shown.RequestedZoom(), kZoomCustom);
  // Zoom indexes 8 and -1 give no range.
  EXPECT_FALSE(ZoomRange(8, {0, 1}));
  EXPECT_FALSE(ZoomRange(-1, {0, 1}));
}

TEST(ProfileAxes, MouseZoomNarrowerThanOneStepIsRefused) {
  std::vector<float> z(21);
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = static_cast<float>(i) * 0.1f;
  // The heights rise 0.1 per sample, so any change in the shown range changes the fitted left
  // axis.
  const auto holder = MakeLine(z, 0.5f);  // 0 … 10 mm, one step 0.5 mm
  TProfileAxes axes;
  axes.Show(*holder, kAlongX, 1);
  EXPECT_DOUBLE_EQ(axes.MinRangeX(), 0.5);
  const TAxisRange bottom = axes.Bottom();
  const TAxisRange left = axes.Left();

  struct Case {
    const char* name;
    TAxisRange asked;
    bool accepted;
  };
  const Case cases[] = {
      {"narrower than a step", {4.0, 4.4}, false},
      {"backwards", {6, 4}, false},
      {"exactly one step", {4.0, 4.5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on a copy, so every attempt starts from the full view that Show produced.
    TProfileAxes tried = axes;
    EXPECT_EQ(tried.MouseZoom(c.asked, *holder, kAlongX, 1), c.accepted);
    // An accepted zoom sets exactly the asked range. It marks the request custom, keeps the step
    // index at 100 % and refits the heights.
    if (c.accepted) {
      EXPECT_EQ(tried.Bottom(), c.asked);
      EXPECT_EQ(tried.RequestedZoom(), kZoomCustom);
      EXPECT_EQ(tried.ZoomIndex(), kZoom100);
      EXPECT_NE(tried.Left(), left);  // the scale follows the heights shown
      tried.UndoMouseZoom(*holder, kAlongX, 1);
    }
    // A refused zoom leaves both axes untouched, and an accepted one is returned to them by
    // UndoMouseZoom.
    EXPECT_EQ(tried.Bottom(), bottom);
    EXPECT_EQ(tried.Left(), left);
  }
}

TEST(ProfileAxes, ScrollMovesTheBottomAndRefitsTheHeights) {
  std::vector<float> z(21, 1.0f);
  // Only the last sample, at abscissa 10, is high, so a view that excludes it fits near 1.
  z[20] = 9;
  const auto holder = MakeLine(z, 0.5f);
  TProfileAxes axes;
  axes.Show(*holder, kAlongX, 1);
  ASSERT_TRUE(axes.MouseZoom({0, 4}, *holder, kAlongX, 1));
  EXPECT_LT(axes.Left().Max, 9);
  // From 0..4, Scroll(6) keeps the width of 4 and shows 6..10, which brings the high sample back
  // into the fit.
  axes.Scroll(6, *holder, kAlongX, 1);
  EXPECT_EQ(axes.Bottom(), (TAxisRange{6, 10}));
  EXPECT_GT(axes.Left().Max, 9);
}

TEST(ProfileCursor, ReadoutsOfTheNearestPoint) {
  const auto holder = MakeLine({0.125f, kBad, 1.5f, -0.25f}, 0.5f);
  const DisplayUnits mm = UnitsFor(jobfile::kUnitsMillimetres);
  const DisplayUnits um = UnitsFor(jobfile::kUnitsMicrometres);
  struct Case {
    const char* name;
    double abscissa;
    const DisplayUnits* units;
    std::int32_t index;
    const char* x;
    const char* z;
    const char* snr;
    const char* total;
    bool tick;
  };
  // Abscissae are 0, 0.5, 1 and 1.5. Positions outside the line clamp to the first or last sample,
  // and 0.75, midway between two samples, takes index 2. A bad height reads "(Bad)" and gives no
  // HeightMm tick. Micrometre units multiply X, Y and Z by 1000 but leave Snr and Total as they
  // are.
  const Case cases[] = {
      {"left of the first", -3, &mm, 0, "0", "0.125", "10", "1000", true},
      {"half-way takes the upper", 0.75, &mm, 2, "1", "1.5", "12", "1002", true},
      {"on a bad point", 0.5, &mm, 1, "0.5", "(Bad)", "11", "1001", false},
      {"right of the last", 99, &mm, 3, "1.5", "-0.25", "13", "1003", true},
      {"display unit", 1.0, &um, 2, "1000", "1500", "12", "1002", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TCursorReadout> readout = ReadoutAt(*holder, kAlongX, c.abscissa, *c.units);
    ASSERT_TRUE(readout);
    EXPECT_EQ(readout->Index, c.index);
    EXPECT_EQ(readout->X, c.x);
    EXPECT_EQ(readout->Y, c.units == &um ? "3000" : "3");
    EXPECT_EQ(readout->Z, c.z);
    EXPECT_EQ(readout->Snr, c.snr);
    EXPECT_EQ(readout->Total, c.total);
    EXPECT_EQ(readout->HeightMm.has_value(), c.tick);
    // Position is the index divided by 4 for this four-point line: 0, 0.25, 0.5 or 0.75.
    EXPECT_DOUBLE_EQ(readout->Position, c.index / 4.0);
  }
  // An empty holder has no sample to read, so no readout is given.
  EXPECT_FALSE(ReadoutAt(TZHolder(), kAlongX, 0, mm));
}

TEST(ProfileMarks, PointToolAddsUpToSixteenOnGoodHeights) {
  std::vector<float> z(40, 1.0f);
  z[5] = kBad;
  const auto holder = MakeLine(z, 0.5f);
  TProfileMarks marks;
  // Clicks on a bad height or on an index outside 0..39 add nothing.
  EXPECT_EQ(marks.Click(ProfileTool::Point, *holder, kAlongX, ProfileSeries::Source, 5), ClickOutcome::Ignored);
  EXPECT_EQ(marks.Click(ProfileTool::Point, *holder, kAlongX, ProfileSeries::Source, 40), ClickOutcome::Ignored);
  EXPECT_EQ(marks.Click(ProfileTool::Point, *holder, kAlongX, ProfileSeries::Source, -1), ClickOutcome::Ignored);
  for (std::int32_t i = 0; i < kMaxAreaPoints; ++i) {
    ASSERT_EQ(marks.Click(ProfileTool::Point, *holder, kAlongX, ProfileSeries::Source, 10 + i),
              ClickOutcome::PointAdded);
  }
  // Once kMaxAreaPoints points exist, a further click is ignored.
  EXPECT_EQ(marks.Click(ProfileTool::Point, *holder, kAlongX, ProfileSeries::Source, 30), ClickOutcome::Ignored);
  ASSERT_EQ(marks.Points().Count(), static_cast<std::size_t>(kMaxAreaPoints));
  // The second point was clicked at index 11. It is named "b" and lies at 11 × 0.5 = 5.5, with Snr
  // 10 + 11 and Total 1000 + 11.
  const TPointEx& second = marks.Points().Items()[1];
  EXPECT_EQ(second.Name, "b");
  EXPECT_EQ(second.Index, 11);
  EXPECT_FLOAT_EQ(second.Abscissa, 5.5f);
  EXPECT_FLOAT_EQ(second.Z, 1.0f);
  EXPECT_EQ(second.Snr, 21);
  EXPECT_EQ(second.Total, 1011);
  // "Point on Object" also stops at sixteen points.
  EXPECT_EQ(marks.Click(ProfileTool::PointOnObject, *holder, kAlongX, ProfileSeries::Source, 3),
            ClickOutcome::Ignored);
  marks.ClearPoints();
  // With room again but no object in the marks, the object tool reports that no object is here.
  EXPECT_EQ(marks.Click(ProfileTool::PointOnObject, *holder, kAlongX, ProfileSeries::Source, 3),
            ClickOutcome::NoObjectHere);
}

// A move or a turn shifts the samples; the points and the begin marker go
// with their samples instead of staying where the samples were.
TEST(ProfileMarks, PointsFollowTheirSamplesThroughAMove) {
  // The marks are taken on this holder, and the profile holds its own copy of the same heights.
  const auto holder = MakeLine({1, 2, 3, 4, 5, 6}, 0.5f);
  TProfileMarks marks;
  // Point a is at index 1 (0.5, height 2), point b at index 4 (2.0, 5), and the begin marker at
  // index 2 (1.0, 3).
  ASSERT_EQ(marks.Click(ProfileTool::Point, *holder, kAlongX, ProfileSeries::Source, 1), ClickOutcome::PointAdded);
  ASSERT_EQ(marks.Click(ProfileTool::Point, *holder, kAlongX, ProfileSeries::Source, 4), ClickOutcome::PointAdded);
  ASSERT_EQ(marks.Click(ProfileTool::Line, *holder, kAlongX, ProfileSeries::Source, 2), ClickOutcome::BeginMarked);
  TProfile profile(MakeLine({1, 2, 3, 4, 5, 6}, 0.5f), kAlongX);
  // Home as A and the first point's sample as B: B lands on Home.
  ASSERT_TRUE(profile.MoveProfile(MoveAxes::Both, std::nullopt, TProfileAnchor{0.5, 2.0}));
  // The anchor (0.5, 2) moves to the origin, so every sample shifts by -0.5 along the profile and
  // by -2 in height. That takes a to (0, 0), b to (1.5, 3) and the marker to (0.5, 1).
  marks.FollowSamples(profile.Holder(), kAlongX, ProfileSeries::Source);
  const std::vector<TPointEx>& points = marks.Points().Items();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].Name, "a");
  EXPECT_FLOAT_EQ(points[0].Abscissa, 0.0f);
  EXPECT_FLOAT_EQ(points[0].Z, 0.0f);
  EXPECT_FLOAT_EQ(points[1].Abscissa, 1.5f);
  EXPECT_FLOAT_EQ(points[1].Z, 3.0f);
  ASSERT_TRUE(marks.BeginMarker(ProfileSeries::Source).has_value());
  EXPECT_FLOAT_EQ(marks.BeginMarker(ProfileSeries::Source)->Abscissa, 0.5f);
  EXPECT_FLOAT_EQ(marks.BeginMarker(ProfileSeries::Source)->Z, 1.0f);
}

TEST(ProfileMarks, ObjectToolsMarkTheBeginOfEachSeries) {
  std::vector<float> z(10, 1.0f);
  z[4] = kBad;
  const auto holder = MakeLine(z, 0.5f);
  struct Step {
    const char* name;
    ProfileTool tool;
    ProfileSeries series;
    std::int32_t index;
    ClickOutcome outcome;
    std::uint8_t pending;
  };
  // PendingBegin holds one bit per series: Source is 1 and Compare is 2, so both pending give 3. A
  // click on a bad height, or on the sample that already holds the marker, changes nothing.
  const Step steps[] = {
      {"a bad point marks nothing", ProfileTool::Line, ProfileSeries::Source, 4, ClickOutcome::Ignored, 0},
      {"first end", ProfileTool::Circle, ProfileSeries::Source, 2, ClickOutcome::BeginMarked, 1},
      {"the marker's own point", ProfileTool::Circle, ProfileSeries::Source, 2, ClickOutcome::Ignored, 1},
      {"the compare series' own bit", ProfileTool::Roughness, ProfileSeries::Compare, 3, ClickOutcome::BeginMarked, 3},
  };
  TProfileMarks marks;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(marks.Click(step.tool, *holder, kAlongX, step.series, step.index), step.outcome);
    EXPECT_EQ(marks.PendingBegin(), step.pending);
  }
  const std::optional<TPointEx>& marker = marks.BeginMarker(ProfileSeries::Source);
  ASSERT_TRUE(marker);
  // The begin marker is named with a capital letter and is not a point, so the point list stays
  // empty.
  EXPECT_EQ(marker->Name, "A");
  EXPECT_EQ(marker->Index, 2);
  EXPECT_FLOAT_EQ(marker->Abscissa, 1.0f);
  EXPECT_EQ(marks.Points().Count(), 0u);

  marks.ClearBeginMarker(ProfileSeries::Source);
  EXPECT_FALSE(marks.BeginMarker(ProfileSeries::Source));
  // Clearing the source marker drops only bit 1. Begin markers create no object, so ObjectCount
  // stays 0.
  EXPECT_EQ(marks.PendingBegin(), 2);
  EXPECT_EQ(marks.ObjectCount(), 0);
  marks.BeginDrag(true, false);
  // BeginDrag(true, …) adds the shift-drag bit on top of the series bits.
  EXPECT_EQ(marks.PendingBegin(), 2 | TProfileMarks::kShiftDragBit);
  // EndDrag reports a drag only once: the second call returns false.
  EXPECT_TRUE(marks.EndDrag());
  EXPECT_FALSE(marks.EndDrag());
  marks.BeginDrag(false, true);
  // Clear resets every pending bit and both series' markers.
  marks.Clear();
  EXPECT_EQ(marks.PendingBegin(), 0);
  EXPECT_FALSE(marks.BeginMarker(ProfileSeries::Compare));
}

TEST(ProfileOutline, PictureAtTheProfilesAspectWithGapsAtBadPoints) {
  struct Case {
    const char* name;
    std::vector<float> z;
    float step;
    int width;
    int height;
    std::size_t segments;
  };
  const Case cases[] = {
      // length 3 mm over a height range of 1 mm: 20 pixels wide, 7 high
      {"longer than high", {0, 1, 0.5f, 0.25f}, 1.0f, 20, 7, 3},
      // length 0.3 mm over 1 mm: as high as five pixels a point, narrower
      {"higher than long", {0, 1, 0.5f, 0.25f}, 0.1f, 6, 20, 3},
      {"bad point leaves two segments out", {0, 1, kBad, 0.25f, 0.5f}, 1.0f, 25, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto holder = MakeLine(c.z, c.step);
    const TOutlineResult result = OutlineOf(*holder, kAlongX);
    // On failure the refusal text is printed to explain it.
    ASSERT_TRUE(result.Outline) << result.Refusal;
    const TProfileOutline& outline = *result.Outline;
    EXPECT_EQ(outline.WidthPx, c.width);
    EXPECT_EQ(outline.HeightPx, c.height);
    // n good points joined in order give n - 1 segments. A bad point removes both segments that
    // touch it, so five points with one bad leave 2.
    ASSERT_EQ(outline.Segments.size(), c.segments);
    for (const TProfileOutline::Segment& s : outline.Segments) {
      // Both ends of each segment must fall within the picture's pixel grid.
      for (const auto& [x, y] : {std::pair{s.X1, s.Y1}, std::pair{s.X2, s.Y2}}) {
        EXPECT_TRUE(x >= 0 && x < outline.WidthPx && y >= 0 && y < outline.HeightPx) << x << "," << y;
      }
    }
    // The highest point on the top row, the lowest on the bottom one.
    EXPECT_EQ(outline.Segments[0].Y1, outline.HeightPx - 1);
    // Rows count from the top. The first segment runs from height 0, the lowest, at row HeightPx -
    // 1, to height 1, the highest, at row 0.
    EXPECT_EQ(outline.Segments[0].Y2, 0);
  }
}

TEST(ProfileOutline, RefusesWhatHasNoPicture) {
  struct Case {
    const char* name;
    std::vector<float> z;
  };
  // A single point, no good height, or 10000 points each yield no outline and a non-empty refusal.
  const Case cases[] = {
      {"one point", {1}},
      {"no good height", {kBad, kBad, kBad}},
      {"too many points", Flat(10000, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto holder = MakeLine(c.z);
    const TOutlineResult result = OutlineOf(*holder, kAlongX);
    EXPECT_FALSE(result.Outline);
    EXPECT_FALSE(result.Refusal.empty());
  }
}

}  // namespace
}  // namespace viewer
