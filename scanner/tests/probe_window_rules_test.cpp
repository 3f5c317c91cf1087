// The probe window's rules on small stations: what the scroll bars stand
// for, the region's begin and end points on each table type with each
// axis's own direction, the Move targets, the texts, the position refresh
// and what OK takes into the job.
#include "scanner/probe_window_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "scanner/scripted_operator.h"

namespace scanner {
namespace {

// Builds a station whose X stage spans 150 mm and Y stage 100 mm, each axis with its own scan
// direction: 1 runs towards the far end and -1 towards 0. Units 0 is mm and 1 is mils, as the
// cases below use them.
ProbeWindowStation Table(int type, int xDirection, int yDirection, std::int32_t units = 0) {
  ProbeWindowStation station;
  station.TableType = type;
  station.Units = units;
  station.X = {150, 2000, xDirection};
  station.Y = {100, 2000, yDirection};
  return station;
}

// In mm a bar step is 0.01 mm, so the 150 mm X stage gives 15000 steps. In mils it is 0.01 mil, so
// 150 / 0.0254 = 5905.51 mils gives 590551. The Y bar is inverted: bar 2550 is 25.5 mm on X but
// 100 - 25.5 = 74.5 mm on Y.
TEST(ProbeWindowBars, StandForStagePositionsWithYRunningDownwards) {
  struct Case {
    const char* name;
    std::int32_t units;
    int xMaximum, yMaximum;
    int bar;
    float xMm, yMm;  // what bar position `bar` stands for
  };
  const Case cases[] = {
      {"mm, origin", 0, 15000, 10000, 0, 0, 100},
      {"mm, inside", 0, 15000, 10000, 2550, 25.5F, 74.5F},
      {"mm, Y bar's end is the Y origin", 0, 15000, 10000, 10000, 100, 0},
      {"mils", 1, 590551, 393701, 100000, 25.4F, 74.6F},
      {"micrometre heights keep mm lengths", 2, 15000, 10000, 2550, 25.5F, 74.5F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses table type 3 with both axes towards 0, so only the units change the scale.
    const TProbeWindowRules rules(Table(3, -1, -1, c.units), {});
    EXPECT_EQ(rules.XMaximum(), c.xMaximum);
    EXPECT_EQ(rules.YMaximum(), c.yMaximum);
    EXPECT_NEAR(rules.XAtBar(c.bar), c.xMm, 1e-3);
    EXPECT_NEAR(rules.YAtBar(c.bar), c.yMm, 1e-3);
    // A position read back lands on the bar position that stands for it,
    // so a standing stage never makes the bar creep.
    EXPECT_EQ(rules.XBarAt(rules.XAtBar(c.bar)), c.bar);
    EXPECT_EQ(rules.YBarAt(rules.YAtBar(c.bar)), c.bar);
  }
}

// Positions off the stage clamp to the bar's ends. Because Y is inverted, -3 mm lands on the Y
// maximum and 101 mm on bar 0.
TEST(ProbeWindowBars, PositionsOffTheStageStayOnTheBar) {
  const TProbeWindowRules rules(Table(3, -1, -1), {});
  EXPECT_EQ(rules.XBarAt(-3), 0);
  EXPECT_EQ(rules.XBarAt(151), rules.XMaximum());
  EXPECT_EQ(rules.YBarAt(-3), rules.YMaximum());
  EXPECT_EQ(rules.YBarAt(101), 0);
  // The fraction is the bar position over its maximum: 7500 / 15000 = 0.5.
  EXPECT_FLOAT_EQ(rules.XBarFraction(7500), 0.5F);
  EXPECT_FLOAT_EQ(TProbeWindowRules(Table(1, 1, 1), {}).YBarFraction(0), 0);
}

TEST(ProbeWindowBars, PositionTextsMeasureFromTheRegionStartAlongEachAxisOwnDirection) {
  // Start (40, 60); bar X 5000 is X = 50, bar Y 5000 is Y = 50.
  const ProbeRegion region{40, 60, 20, 5};
  struct Case {
    const char* name;
    int xDirection, yDirection;
    bool fromStart;
    const char* x;
    const char* y;
  };
  // The offset is (position - start) times the axis direction, printed with two decimals. X gives
  // 50 - 40 = 10, shown as -10.00 towards 0. Y gives 50 - 60 = -10, shown as 10.00 towards 0.
  const Case cases[] = {
      {"absolute", -1, -1, false, "50.00", "50.00"},
      {"both towards 0", -1, -1, true, "-10.00", "10.00"},
      {"both towards the far end", 1, 1, true, "10.00", "-10.00"},
      // The Y offset follows the Y axis, whatever X does.
      {"X towards the far end, Y towards 0", 1, -1, true, "10.00", "10.00"},
      {"X towards 0, Y towards the far end", -1, 1, true, "-10.00", "-10.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TProbeWindowRules rules(Table(3, c.xDirection, c.yDirection), region);
    EXPECT_EQ(rules.XPositionText(5000, c.fromStart), c.x);
    EXPECT_EQ(rules.YPositionText(5000, c.fromStart), c.y);
  }
}

// Table type 1 shows no stage controls, type 2 shows X and the region but not Y, and types 3 and 4
// show all three.
TEST(ProbeWindowRegion, ControlsFollowTheTableType) {
  struct Case {
    int type;
    ProbeStageControls shown;
  };
  for (const Case& c : {Case{1, {false, false, false}}, Case{2, {true, false, true}}, Case{3, {true, true, true}},
                        Case{4, {true, true, true}}}) {
    SCOPED_TRACE(c.type);
    const ProbeStageControls shown = TProbeWindowRules(Table(c.type, 1, 1), {}).Controls();
    EXPECT_EQ(shown.X, c.shown.X);
    EXPECT_EQ(shown.Y, c.shown.Y);
    EXPECT_EQ(shown.Region, c.shown.Region);
  }
}

// A begin point is taken when the region, running from it along each
// axis's own direction, stays on the stage (X 150 mm, Y 100 mm).
TEST(ProbeWindowRegion, BeginPointMustLeaveTheRegionOnTheStage) {
  const ProbeRegion region{40, 60, 20, 10};
  struct Case {
    const char* name;
    int type, xDirection, yDirection;
    float xMm, yMm;
    bool taken;
    ProbeRegion after;
  };
  // Types 1 and 2 take only the X of a begin point and keep StartY at 60 whatever Y was picked,
  // and type 1 checks nothing. Types 3 and 4 take both. Towards the far end, the begin plus 20 mm
  // must stay within 150, so 130 is taken and 131 refused. Towards 0, the begin minus 20 must stay
  // at or above 0, so 20 is taken and 19 refused.
  const Case cases[] = {
      {"1000: no stage to check", 1, 1, 1, 149, 99, true, {149, 60, 20, 10}},
      {"2000 towards the far end", 2, 1, 1, 130, 99, true, {130, 60, 20, 10}},
      {"2000 towards the far end, past it", 2, 1, 1, 131, 50, false, region},
      {"2000 towards 0, near 0", 2, -1, 1, 19, 50, false, region},
      {"2000 towards 0", 2, -1, 1, 131, 50, true, {131, 60, 20, 10}},
      {"3000 towards 0", 3, -1, -1, 20, 10, true, {20, 10, 20, 10}},
      {"3000 towards 0, X below 0", 3, -1, -1, 19, 50, false, region},
      {"3000 towards 0, Y below 0", 3, -1, -1, 50, 9, false, region},
      {"3000 X towards the far end, past it", 3, 1, -1, 131, 50, false, region},
      {"3000 X towards the far end, near 0", 3, 1, -1, 5, 50, true, {5, 50, 20, 10}},
      {"microscope Y towards the far end, past it", 4, -1, 1, 50, 91, false, region},
      {"microscope Y towards the far end", 4, -1, 1, 50, 5, true, {50, 5, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProbeWindowRules rules(Table(c.type, c.xDirection, c.yDirection), region);
    // A refusal comes back as kBeginPointInvalid and leaves the region untouched. A taken point
    // moves only the start, never the length or width.
    const auto refusal =
        rules.SetBeginPoint(rules.XBarAt(c.xMm), rules.YBarAt(c.yMm));
    EXPECT_EQ(!refusal.has_value(), c.taken);
    EXPECT_EQ(refusal.value_or(kBeginPointInvalid), kBeginPointInvalid);
    EXPECT_NEAR(rules.Region().StartX, c.after.StartX, 1e-4);
    EXPECT_NEAR(rules.Region().StartY, c.after.StartY, 1e-4);
    EXPECT_EQ(rules.Region().LengthX, c.after.LengthX);
    EXPECT_EQ(rules.Region().WidthY, c.after.WidthY);
  }
}

// Length and width are the distances from the begin to the end point, which must lie on the side
// each axis scans towards. Towards 0 on both, end (25, 48) from begin (40, 60) gives 15 by 12. An
// end on the begin's X is refused. One on the begin's Y gives a single line, 1 mm wide in mm and 1
// mil (0.0254 mm) in mils. Type 2 keeps its width.
TEST(ProbeWindowRegion, EndPointMustLieAlongTheScanFromTheBegin) {
  const ProbeRegion region{40, 60, 20, 10};
  struct Case {
    const char* name;
    int type, xDirection, yDirection;
    std::int32_t units;
    float xMm, yMm;
    bool taken;
    float lengthX, widthY;
  };
  const Case cases[] = {
      {"towards 0 on both", 3, -1, -1, 0, 25, 48, true, 15, 12},
      {"left of the begin, X towards the far end", 3, 1, -1, 0, 25, 48, false, 20, 10},
      {"right of the begin, X towards the far end", 3, 1, -1, 0, 55, 48, true, 15, 12},
      {"on the begin", 3, -1, -1, 0, 40, 48, false, 20, 10},
      {"above the begin, Y towards 0", 3, -1, -1, 0, 25, 70, false, 20, 10},
      {"above the begin, Y towards the far end", 3, -1, 1, 0, 25, 70, true, 15, 10},
      {"within a Y step: one line of 1 mm", 3, -1, -1, 0, 25, 60, true, 15, 1},
      {"within a Y step in mils: 1 mil", 3, -1, -1, 1, 25, 60, true, 15, 0.0254F},
      // A one-axis table keeps its width.
      {"2000: X only", 2, 1, 1, 0, 55, 10, true, 15, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TProbeWindowRules rules(Table(c.type, c.xDirection, c.yDirection, c.units), region);
    const auto refusal = rules.SetEndPoint(rules.XBarAt(c.xMm), rules.YBarAt(c.yMm));
    EXPECT_EQ(!refusal.has_value(), c.taken);
    EXPECT_EQ(refusal.value_or(kEndPointInvalid), kEndPointInvalid);
    EXPECT_NEAR(rules.Region().LengthX, c.lengthX, 1e-3);
    EXPECT_NEAR(rules.Region().WidthY, c.widthY, 1e-3);
    // The start never moves, whether or not the end point is taken.
    EXPECT_EQ(rules.Region().StartX, region.StartX);
  }
}

TEST(ProbeWindowRegion, MoveTargetsRunAlongEachAxisOwnDirection) {
  const ProbeRegion region{40, 60, 20, 10};
  struct Case {
    int xDirection, yDirection;
    StagePoint end;
  };
  // The end target is the start plus length and width, each signed by its axis direction. X
  // towards 0 gives 40 - 20 = 20 and towards the far end 40 + 20 = 60. Y towards 0 gives 60 - 10 =
  // 50.
  for (const Case& c : {Case{-1, -1, {20, 50}}, Case{1, -1, {60, 50}}, Case{-1, 1, {20, 70}}}) {
    SCOPED_TRACE(std::to_string(c.xDirection) + " " + std::to_string(c.yDirection));
    const TProbeWindowRules rules(Table(3, c.xDirection, c.yDirection), region);
    EXPECT_EQ(rules.BeginPoint().XMm, 40);
    EXPECT_EQ(rules.BeginPoint().YMm, 60);
    EXPECT_EQ(rules.EndPoint().XMm, c.end.XMm);
    EXPECT_EQ(rules.EndPoint().YMm, c.end.YMm);
  }
}

TEST(ProbeWindowRegion, TextsShowTheRegionInTheLengthUnit) {
  const ProbeRegion region{12.5F, 60, 0.254F, 1};
  const std::array<std::string, 4> mm = TProbeWindowRules(Table(3, -1, -1, 0), region).RegionTexts();
  EXPECT_EQ(mm[0], "Start X: 12.5 mm");
  EXPECT_EQ(mm[1], "Start Y: 60 mm");
  EXPECT_EQ(mm[2], "Length X: 0.254 mm");
  EXPECT_EQ(mm[3], "Width Y: 1 mm");
  // In mils every length is divided by 0.0254: 12.5 mm is 492.13 mils and 0.254 mm is 10 mils. The
  // X axis title carries the unit too.
  const std::array<std::string, 4> mils = TProbeWindowRules(Table(3, -1, -1, 1), region).RegionTexts();
  EXPECT_EQ(mils[0], "Start X: 492.13 mils");
  EXPECT_EQ(mils[2], "Length X: 10 mils");
  EXPECT_EQ(TProbeWindowRules(Table(3, -1, -1, 1), region).XTitle(), "X (mils)");
}

TEST(ProbeWindowRefresh, SlowControllersAreAskedEveryFifthTick) {
  struct Case {
    int type, kind, every;
  };
  // Each case is table type, table kind and expected ticks per refresh. Type 2, and type 3 with
  // kinds 2, 4 and 5, refresh every fifth tick; the rest, including type 4 kind 2, refresh every
  // tick.
  const Case cases[] = {{1, 0, 1}, {2, 0, 5}, {2, 3, 5}, {3, 0, 1}, {3, 1, 1}, {3, 2, 5},
                        {3, 3, 1}, {3, 4, 5}, {3, 5, 5}, {3, 6, 1}, {4, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "-" + std::to_string(c.kind));
    ProbeWindowStation station = Table(c.type, 1, 1);
    station.TableKind = c.kind;
    TProbeWindowRules rules(station, {});
    EXPECT_EQ(rules.RefreshEveryTicks(), c.every);
    // Two rounds show the count starts over after each refresh: CountTick is false for every - 1
    // calls, then true once.
    for (int round = 0; round < 2; ++round) {
      for (int tick = 1; tick < c.every; ++tick) EXPECT_FALSE(rules.CountTick());
      EXPECT_TRUE(rules.CountTick());
    }
  }
}

// A job station with fixed answers: table type 3, units 0, factors of 1 and probe frequency 100.
// SetJobAvailable does nothing, so availability is never observed here.
class FixedJobStation : public JobStation {
 public:
  std::uint8_t ScanTableType() const override { return 3; }
  std::int32_t HeadSN() const override { return 41027; }
  ActiveLensFacts ActiveLens() const override { return {"L3-1mm", 40, 12, 0.25F, 1.25F}; }
  std::int32_t ProbeFrequency() const override { return 100; }
  float RadiusFactor() const override { return 1; }
  float ZFactor() const override { return 1; }
  std::int32_t Units() const override { return 0; }
  void SetJobAvailable(bool) override {}
};

// OK on a 3000 table (150 mm stages, scans towards 0) takes the window's
// values through the job dialog's checks.
class ProbeWindowAccept : public ::testing::Test {
 protected:
  // The job starts with region (40, 60, 20, 10). The station allows frequencies from 20 to 4000,
  // which the refused case below exceeds with 5000.
  void SetUp() override {
    job_.NewJob(std::chrono::system_clock::now());
    job_.Name = "Gauge block";
    job_.StartX = 40;
    job_.StartY = 60;
    job_.LengthX = 20;
    job_.WidthY = 10;
    station_.TableType = 3;
    station_.MinFrequency = 20;
    station_.MaxFrequency = 4000;
    station_.X = {150, false, 2000, 1000};
    station_.Y = {150, false, 2000, 1000};
  }
  // Marks the job as holding heights, with DataFlags 1 and one height of 0.5 per grid point. The
  // accept tests can then see whether the heights are dropped.
  void GiveHeights() {
    job_.DataFlags = 1;
    job_.Z.assign(static_cast<std::size_t>(job_.PointsX) * static_cast<std::size_t>(job_.PointsY), 0.5F);
  }

  FixedJobStation jobStation_;
  ScriptedOperator op_;
  // job_ is built with references to jobStation_ and op_, so both must be declared before it,
  // since members are constructed in declaration order.
  TJob job_{jobStation_, op_};
  PropertiesStation station_;
};

TEST_F(ProbeWindowAccept, TakesTheRegionAndTheProbeSettings) {
  // The region is (StartX, StartY, LengthX, WidthY) and the settings are (power, fine power,
  // frequency). The values reach the job unrounded, and no message is shown.
  ASSERT_TRUE(AcceptProbeWindow(job_, station_, op_, {35.123456F, 55, 12.5F, 3}, {17, 40, 250}));
  EXPECT_EQ(job_.StartX, 35.123456F);
  EXPECT_EQ(job_.StartY, 55);
  EXPECT_EQ(job_.LengthX, 12.5F);
  EXPECT_EQ(job_.WidthY, 3);
  EXPECT_EQ(job_.Power, 17);
  EXPECT_EQ(job_.FinePower, 40);
  EXPECT_EQ(job_.Frequency, 250);
  EXPECT_TRUE(op_.Shown().empty());
}

TEST_F(ProbeWindowAccept, RefusedValuesLeaveTheJobAsItWas) {
  struct Case {
    const char* name;
    ProbeRegion region;
    std::int32_t frequency;
    const char* messageStart;
  };
  // The first region starts 10 mm from 0 but scans 20 mm towards 0. The second starts at Y 151 on
  // a 150 mm stage. The third asks for a frequency of 5000 against a maximum of 4000.
  const Case cases[] = {
      {"scan below X = 0", {10, 60, 20, 10}, 100, "The 'Region of interest' specified is invalid."},
      {"start past the stage", {40, 151, 20, 10}, 100, "The 'Region of interest' specified is invalid."},
      {"frequency above the probe's", {40, 60, 20, 10}, 5000, "Frequency value is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    op_.ClearShown();
    EXPECT_FALSE(AcceptProbeWindow(job_, station_, op_, c.region, {30, 30, c.frequency}));
    ASSERT_EQ(op_.Shown().size(), 1U);
    // rfind at position 0 checks that the message begins with the expected text, leaving the rest
    // of it free.
    EXPECT_EQ(op_.Shown()[0].text.rfind(c.messageStart, 0), 0U) << op_.Shown()[0].text;
    EXPECT_EQ(job_.StartX, 40);
    EXPECT_EQ(job_.StartY, 60);
    // Power 30 is the refused call's value, so it must not have reached the job.
    EXPECT_NE(job_.Power, 30);
  }
}

TEST_F(ProbeWindowAccept, AMovedRegionAsksBeforeTheHeightsGo) {
  GiveHeights();
  // The answer is queued before the call because the question raised by the moved region consumes
  // it. No leaves the region and the heights as they were.
  op_.QueueAnswer(Answer::No);
  EXPECT_FALSE(AcceptProbeWindow(job_, station_, op_, {45, 60, 20, 10}, {30, 30, 100}));
  ASSERT_EQ(op_.Shown().size(), 1U);
  EXPECT_EQ(op_.Shown()[0].kind, BoxKind::Question);
  EXPECT_EQ(job_.StartX, 40);
  EXPECT_EQ(job_.DataFlags, 1);

  op_.QueueAnswer(Answer::Yes);
  // Yes takes the moved region and drops the heights: DataFlags goes to 0 and Z is emptied.
  EXPECT_TRUE(AcceptProbeWindow(job_, station_, op_, {45, 60, 20, 10}, {30, 30, 100}));
  EXPECT_EQ(job_.StartX, 45);
  EXPECT_EQ(job_.DataFlags, 0);
  EXPECT_TRUE(job_.Z.empty());
}

TEST_F(ProbeWindowAccept, AnUnmovedRegionKeepsTheHeightsWithoutAsking) {
  job_.StartX = 40.0123456F;  // more digits than the dialog's fields show
  GiveHeights();
  // RegionOf gives back the job's own region, so nothing moved. The unrounded StartX survives, no
  // question is asked, the heights stay and only the probe settings change.
  EXPECT_TRUE(AcceptProbeWindow(job_, station_, op_, RegionOf(job_), {31, 32, 100}));
  EXPECT_TRUE(op_.Shown().empty());
  EXPECT_EQ(job_.StartX, 40.0123456F);
  EXPECT_EQ(job_.DataFlags, 1);
  EXPECT_EQ(job_.Power, 31);
}

}  // namespace
}  // namespace scanner
