#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <variant>

#include "jobfile/job.h"
#include "map_builder.h"
#include "viewer/filters.h"
#include "viewer/z_holder.h"

namespace viewer {
namespace {

using test::Fill;
using test::kBad;

// Heights 0..7 on 4 columns x 2 lines; SNR and total follow the heights.
void FillFourByTwo(TZHolder& holder) {
  Fill(holder, 4, 2, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7},
       {100, 101, 102, 103, 104, 105, 106, 107});
}

TEST(HolderTransform, RotationsMovePointsAndGeometry) {
  struct Case {
    RotateKind kind;
    std::int32_t width, height;
    std::vector<float> z;
  };
  const Case cases[] = {
      // First line: the old last column from the bottom line up.
      {RotateKind::Quarter, 2, 4, {3, 7, 2, 6, 1, 5, 0, 4}},
      {RotateKind::Half, 4, 2, {7, 6, 5, 4, 3, 2, 1, 0}},
      {RotateKind::ThreeQuarters, 2, 4, {4, 0, 5, 1, 6, 2, 7, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TZHolder holder;
    FillFourByTwo(holder);
    holder.StartX = 10;
    holder.StartY = 20;
    int changes = 0;
    holder.OnChange = [&](TZHolder&) { ++changes; };
    const float lengthX = holder.LengthX, widthY = holder.WidthY, stepX = holder.StepX,
                stepY = holder.StepY, aspectY = holder.AspectY;
    const std::vector<float> x = holder.X(), y = holder.Y();
    holder.Rotate(c.kind);

    EXPECT_EQ(changes, 1);
    EXPECT_EQ(holder.PointsX, c.width);
    EXPECT_EQ(holder.PointsY, c.height);
    EXPECT_EQ(holder.Z(), c.z);
    std::vector<std::uint8_t> snr(c.z.begin(), c.z.end());
    EXPECT_EQ(holder.Snr(), snr);
    EXPECT_EQ(holder.Total()[0], 100 + static_cast<int>(c.z[0]));
    const bool quarter = c.kind != RotateKind::Half;
    EXPECT_EQ(holder.LengthX, quarter ? widthY : lengthX);
    EXPECT_EQ(holder.WidthY, quarter ? lengthX : widthY);
    EXPECT_EQ(holder.StepX, quarter ? stepY : stepX);
    EXPECT_EQ(holder.StepY, quarter ? stepX : stepY);
    EXPECT_EQ(holder.AspectX, quarter ? aspectY : 1.0f);
    EXPECT_EQ(holder.StartX, quarter ? 20.0f : 10.0f);
    EXPECT_EQ(holder.X(), quarter ? y : x);
    EXPECT_EQ(holder.Y(), quarter ? x : y);
    // The colours moved with their points and the image follows.
    EXPECT_EQ(holder.Bitmap().Width, c.width);
    EXPECT_EQ(holder.Bitmap().Height, c.height);
    TZHolder fresh;
    Fill(fresh, c.width, c.height, c.z);
    EXPECT_EQ(holder.Colors, fresh.Colors);
  }
}

// Square maps turn in place, others into new arrays: both must follow the
// same rule, across the tile edges too.
TEST(HolderTransform, RotationsFollowTheRuleOnEveryShape) {
  struct Shape {
    std::int32_t width, height;
  };
  // Squares of whole 8 x 8 tiles, an odd and an even number of them, turn
  // tile by tile.
  const Shape shapes[] = {{5, 3}, {3, 5}, {1, 4}, {1, 1}, {6, 6}, {37, 37}, {70, 33}, {8, 8}, {24, 24}, {32, 32}};
  std::mt19937 random(21);
  for (const Shape& shape : shapes) {
    const test::RandomMap map = test::MakeRandomMap(random, shape.width, shape.height, 0.1);
    for (RotateKind kind : {RotateKind::Quarter, RotateKind::Half, RotateKind::ThreeQuarters}) {
      SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height << " kind "
                                      << static_cast<int>(kind));
      TZHolder holder;
      Fill(holder, map.width, map.height, map.z, map.snr, map.total);
      holder.Rotate(kind);
      const int w = map.width, h = map.height;
      const int newWidth = kind == RotateKind::Half ? w : h;
      for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
          int line = 0, column = 0;
          if (kind == RotateKind::Quarter) line = w - 1 - c, column = r;
          if (kind == RotateKind::Half) line = h - 1 - r, column = w - 1 - c;
          if (kind == RotateKind::ThreeQuarters) line = c, column = h - 1 - r;
          const auto from = static_cast<std::size_t>(r * w + c);
          const auto to = static_cast<std::size_t>(line * newWidth + column);
          ASSERT_EQ(holder.Z()[to], map.z[from]) << r << ", " << c;
          ASSERT_EQ(holder.Snr()[to], map.snr[from]);
          ASSERT_EQ(holder.Total()[to], map.total[from]);
        }
      }
      // The image turned the opposite way to the map (its rows run from the
      // last line down): the colours sit on their points, as freshly coloured.
      TZHolder fresh;
      Fill(fresh, holder.PointsX, holder.PointsY, holder.Z());
      EXPECT_EQ(holder.Bitmap().Width, fresh.Bitmap().Width);
      EXPECT_EQ(holder.Bitmap().Pixels, fresh.Bitmap().Pixels);
    }
  }
}

TEST(HolderTransform, CompositionsOfRotationsAndFlips) {
  using Step = std::variant<RotateKind, FlipKind>;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Step> same;
  };
  const Case cases[] = {
      {"two quarters make a half", {RotateKind::Quarter, RotateKind::Quarter}, {RotateKind::Half}},
      {"quarter then three quarters", {RotateKind::Quarter, RotateKind::ThreeQuarters}, {}},
      {"three quarters then quarter", {RotateKind::ThreeQuarters, RotateKind::Quarter}, {}},
      {"four quarters", {RotateKind::Quarter, RotateKind::Quarter, RotateKind::Quarter, RotateKind::Quarter}, {}},
      {"two halves", {RotateKind::Half, RotateKind::Half}, {}},
      {"both flips make a half", {FlipKind::Horizontal, FlipKind::Vertical}, {RotateKind::Half}},
      {"flip twice", {FlipKind::Horizontal, FlipKind::Horizontal}, {}},
      // Both transpose the map: a flip not yet drawn must reach the turn.
      {"flip then quarter", {FlipKind::Horizontal, RotateKind::Quarter},
       {RotateKind::ThreeQuarters, FlipKind::Horizontal}},
      {"flip, vertical flip, three quarters", {FlipKind::Horizontal, FlipKind::Vertical, RotateKind::ThreeQuarters},
       {RotateKind::Quarter}},
      {"vertical flip twice", {FlipKind::Vertical, FlipKind::Vertical}, {}},
  };
  std::mt19937 random(7);
  for (const auto& [width, height] : {std::pair{5, 3}, std::pair{34, 34}}) {
    const test::RandomMap map = test::MakeRandomMap(random, width, height, 0.2);
    auto apply = [&](const std::vector<Step>& steps, TZHolder& holder) {
      Fill(holder, map.width, map.height, map.z, map.snr, map.total);
      for (const Step& s : steps) {
        if (const auto* r = std::get_if<RotateKind>(&s)) holder.Rotate(*r);
        if (const auto* f = std::get_if<FlipKind>(&s)) holder.Flip(*f);
      }
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      TZHolder a, b;
      apply(c.steps, a);
      apply(c.same, b);
      EXPECT_EQ(a.PointsX, b.PointsX);
      EXPECT_EQ(a.LengthX, b.LengthX);
      EXPECT_EQ(a.Z(), b.Z());
      EXPECT_EQ(a.Snr(), b.Snr());
      EXPECT_EQ(a.Total(), b.Total());
      EXPECT_EQ(a.X(), b.X());
      EXPECT_EQ(a.Colors, b.Colors);
      a.UpdateColors();  // a recolouring drops a mirror not yet drawn
      EXPECT_EQ(a.Colors, b.Colors);
      EXPECT_EQ(a.Bitmap().Pixels, b.Bitmap().Pixels);
    }
  }
}

TEST(HolderTransform, FlipsOfOddSizesKeepTheMiddle) {
  struct Case {
    FlipKind kind;
    std::int32_t width, height;
    std::vector<float> before, after;
  };
  const Case cases[] = {
      {FlipKind::Horizontal, 3, 2, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {FlipKind::Vertical, 2, 3, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}},
      {FlipKind::Horizontal, 1, 2, {1, 2}, {1, 2}},
      {FlipKind::Vertical, 3, 1, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    TZHolder holder;
    std::vector<std::uint16_t> total(c.before.begin(), c.before.end());
    Fill(holder, c.width, c.height, c.before, {}, total);
    const std::vector<float> x = holder.X();
    holder.Flip(c.kind);
    EXPECT_EQ(holder.Z(), c.after);
    EXPECT_EQ(holder.Total(), std::vector<std::uint16_t>(c.after.begin(), c.after.end()));
    EXPECT_EQ(holder.X(), x);  // the axes stay
    TZHolder fresh;
    Fill(fresh, c.width, c.height, c.after);
    // The colours as read before the image is drawn, then the drawn image.
    EXPECT_EQ(holder.Colors, fresh.Colors);
    EXPECT_EQ(holder.Bitmap().Pixels, fresh.Bitmap().Pixels);
    EXPECT_EQ(holder.Colors, fresh.Colors);
  }
}

// Lines are reversed several values from each end at a time; every width
// around those steps must still come out as the line read backwards.
TEST(HolderTransform, HorizontalFlipReversesLinesOfEveryWidth) {
  for (std::int32_t width : {2, 7, 8, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100}) {
    SCOPED_TRACE(width);
    const std::int32_t height = 3;
    std::vector<float> before;
    std::vector<float> after;
    for (std::int32_t line = 0; line < height; ++line) {
      for (std::int32_t column = 0; column < width; ++column) {
        before.push_back(static_cast<float>(line * 1000 + column));
        after.push_back(static_cast<float>(line * 1000 + width - 1 - column));
      }
    }
    TZHolder holder;
    Fill(holder, width, height, before, {}, std::vector<std::uint16_t>(before.begin(), before.end()));
    holder.Flip(FlipKind::Horizontal);
    EXPECT_EQ(holder.Z(), after);
    EXPECT_EQ(holder.Total(), std::vector<std::uint16_t>(after.begin(), after.end()));
    TZHolder fresh;
    Fill(fresh, width, height, after);
    EXPECT_EQ(holder.Bitmap().Pixels, fresh.Bitmap().Pixels);
  }
}

TEST(HolderUndo, RestoresHeightsAndGeometryOnce) {
  TZHolder holder;
  FillFourByTwo(holder);
  holder.Z()[5] = kBad;
  holder.Build(kAlongX);
  const std::vector<float> before = holder.Z();
  EXPECT_FALSE(holder.Undo());  // nothing saved yet

  holder.SaveUndo();
  TAverageFilter filter(holder);
  filter.Execute();
  holder.Build(kAlongX);
  ASSERT_NE(holder.Z(), before);
  int changes = 0;
  holder.OnChange = [&](TZHolder&) { ++changes; };
  EXPECT_TRUE(holder.Undo());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(holder.Z(), before);
  EXPECT_FALSE(holder.Undo());
  EXPECT_EQ(changes, 1);

  holder.SaveUndo();
  holder.DropUndo();
  EXPECT_FALSE(holder.Undo());
}

// Filter, then transform, then undo: the transformed map without the filter,
// heights, axes and geometry in step with SNR, totals and colours.
TEST(HolderUndo, TransformationsCarryTheUndoCopy) {
  using Step = std::variant<RotateKind, FlipKind>;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"horizontal flip", {FlipKind::Horizontal}},
      {"vertical flip", {FlipKind::Vertical}},
      {"quarter turn", {RotateKind::Quarter}},
      {"half turn", {RotateKind::Half}},
      {"three-quarter turn", {RotateKind::ThreeQuarters}},
      {"quarter turn, horizontal flip", {RotateKind::Quarter, FlipKind::Horizontal}},
      {"three-quarter turn, vertical flip, quarter turn",
       {RotateKind::ThreeQuarters, FlipKind::Vertical, RotateKind::Quarter}},
  };
  std::mt19937 random(11);
  // Odd non-square sizes show a flip or turn on the wrong grid; the square
  // one takes the in-place quarter turns.
  for (const auto& [width, height] : {std::pair{5, 3}, std::pair{6, 6}}) {
    const test::RandomMap map = test::MakeRandomMap(random, width, height, 0.2);
    auto fill = [&](TZHolder& holder) {
      Fill(holder, map.width, map.height, map.z, map.snr, map.total);
      holder.StartX = 1;  // distinct origins show a missed exchange
      holder.StartY = 2;
    };
    auto transform = [](TZHolder& holder, const std::vector<Step>& steps) {
      for (const Step& s : steps) {
        if (const auto* r = std::get_if<RotateKind>(&s)) holder.Rotate(*r);
        if (const auto* f = std::get_if<FlipKind>(&s)) holder.Flip(*f);
      }
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << width << " x " << height << ", " << c.name);
      TZHolder undone, plain;
      fill(undone);
      undone.SaveUndo();
      TAverageFilter filter(undone);
      filter.Execute();
      undone.Build(kAlongX);
      ASSERT_NE(undone.Z(), map.z);
      transform(undone, c.steps);
      ASSERT_TRUE(undone.Undo());
      undone.Build(kAlongX);
      EXPECT_FALSE(undone.HasUndo());

      fill(plain);
      transform(plain, c.steps);
      plain.Build(kAlongX);
      EXPECT_EQ(undone.PointsX, plain.PointsX);
      EXPECT_EQ(undone.PointsY, plain.PointsY);
      EXPECT_EQ(undone.LengthX, plain.LengthX);
      EXPECT_EQ(undone.WidthY, plain.WidthY);
      EXPECT_EQ(undone.StartX, plain.StartX);
      EXPECT_EQ(undone.StartY, plain.StartY);
      EXPECT_EQ(undone.StepX, plain.StepX);
      EXPECT_EQ(undone.StepY, plain.StepY);
      EXPECT_EQ(undone.AspectX, plain.AspectX);
      EXPECT_EQ(undone.X(), plain.X());
      EXPECT_EQ(undone.Y(), plain.Y());
      EXPECT_EQ(undone.Z(), plain.Z());
      EXPECT_EQ(undone.Snr(), plain.Snr());
      EXPECT_EQ(undone.Total(), plain.Total());
      EXPECT_EQ(undone.Colors, plain.Colors);
      EXPECT_EQ(undone.Bitmap().Pixels, plain.Bitmap().Pixels);
    }
  }
}

jobfile::TJob MakeAreaJob() {
  jobfile::TJob job;
  job.ScanTableKind = jobfile::kKindTwoAxes;
  job.ScanMode = jobfile::kScanModePulse;
  job.LengthX = 4;
  job.WidthY = 1;
  job.StartX = 3;
  job.StartY = 5;
  job.SetPointsX(4);  // pulse mode: StepX = 4 / 4 = 1
  job.SetPointsY(2);
  job.ZFactor = 2;
  job.DataFlags = jobfile::kDataZ | jobfile::kDataSnr;
  job.Z = {1, 2, kBad, 4, 5, 6, 7, 8};
  job.Snr = {1, 2, 3, 4, 5, 6, 7, 8};
  return job;
}

TEST(HolderJob, SharesTheJobsArraysAndHandsBackGeometry) {
  jobfile::TJob job = MakeAreaJob();
  TZHolder holder;
  holder.AttachJob(job, false);
  EXPECT_FALSE(holder.OwnsData());
  EXPECT_EQ(holder.LengthX, 3.0f);  // spans the points: 3 steps of 1
  EXPECT_EQ(holder.StepX, 1.0f);
  EXPECT_EQ(holder.StartX, 3.0f);
  EXPECT_EQ(job.Z, (std::vector<float>{2, 4, kBad, 8, 10, 12, 14, 16}));  // Z factor, once
  EXPECT_EQ(holder.MaxZ, 16.0f);
  EXPECT_EQ(holder.X(), (std::vector<float>{0, 1, 2, 3}));

  holder.Rotate(RotateKind::Quarter);
  EXPECT_EQ(job.PointsX, 2);
  EXPECT_EQ(job.PointsY, 4);
  EXPECT_EQ(job.Points, 8);
  EXPECT_EQ(job.StartX, 5.0f);
  EXPECT_EQ(job.Snr, (std::vector<std::uint8_t>{4, 8, 3, 7, 2, 6, 1, 5}));
  EXPECT_EQ(job.Z[0], 8.0f);

  jobfile::TJob profileJob = MakeAreaJob();
  TZHolder profile;
  profile.AttachJob(profileJob, true);
  EXPECT_EQ(profile.StartX, 0.0f);
  EXPECT_EQ(profile.StartY, 0.0f);
}

// A holder built on one thread against a job that is then moved elsewhere
// must, once taken over, be the very holder AttachJob would have built on
// the moved job: same derived data, and every array (and the hand-back) the
// new job's. The receiver's own colouring options and levels still apply.
TEST(HolderJob, TakenOverHolderEqualsOneAttachedInPlace) {
  struct Case {
    const char* name;
    bool asProfile;
    bool storedX;   // the job stores X values (else the holder derives them)
    bool invert;    // the receiving holder colours inverted
    bool level;     // the receiving holder has a level holding height 8
  };
  const Case cases[] = {
      {"area, derived axes", false, false, false, false},
      {"area, stored X", false, true, false, false},
      {"profile", true, false, false, false},
      {"receiver inverts", false, false, true, false},
      {"receiver has a level", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto prepare = [&](TZHolder& holder) {
      holder.InvertColor = c.invert;
      if (c.level) {
        TLevel level;
        level.CentreZ = 8;
        level.PixelColor = 0x0000FFu;
        holder.Levels.Items.push_back(level);
      }
    };
    jobfile::TJob source = MakeAreaJob();
    if (c.storedX) source.X = {10, 11, 12, 13};

    jobfile::TJob direct = source;
    TZHolder expected;
    prepare(expected);
    expected.AttachJob(direct, c.asProfile);

    auto job = std::make_unique<jobfile::TJob>(source);
    auto built = std::make_unique<TZHolder>();
    built->AttachJob(*job, c.asProfile);
    jobfile::TJob moved = std::move(*job);
    job.reset();  // the holder's old job object is gone
    TZHolder taken;
    prepare(taken);
    taken.TakeBuilt(*built, moved);

    EXPECT_FALSE(taken.OwnsData());
    EXPECT_TRUE(built->OwnsData());
    EXPECT_TRUE(built->Colors.empty());
    EXPECT_EQ(taken.Z().data(), moved.Z.data());
    EXPECT_EQ(&taken.Snr(), &moved.Snr);
    EXPECT_EQ(moved.Z, direct.Z);  // the Z factor applied once, not twice
    EXPECT_EQ(taken.X(), expected.X());
    EXPECT_EQ(taken.Y(), expected.Y());
    EXPECT_EQ(taken.StartX, expected.StartX);
    EXPECT_EQ(taken.StepX, expected.StepX);
    EXPECT_EQ(taken.LengthX, expected.LengthX);
    EXPECT_EQ(taken.AspectY, expected.AspectY);
    EXPECT_EQ(taken.GoodPoints, expected.GoodPoints);
    EXPECT_EQ(taken.MinZ, expected.MinZ);
    EXPECT_EQ(taken.MaxIndex, expected.MaxIndex);
    EXPECT_EQ(taken.AverageZ, expected.AverageZ);
    EXPECT_EQ(taken.AverageSnr, expected.AverageSnr);
    EXPECT_EQ(taken.BinWidth, expected.BinWidth);
    EXPECT_EQ(taken.ZHistogram, expected.ZHistogram);
    EXPECT_EQ(taken.SnrHistogram, expected.SnrHistogram);
    EXPECT_EQ(taken.Cumulative, expected.Cumulative);
    EXPECT_EQ(taken.Colors, expected.Colors);
    EXPECT_EQ(taken.Bitmap().Pixels, expected.Bitmap().Pixels);
    ASSERT_EQ(taken.Levels.Items.size(), expected.Levels.Items.size());
    for (std::size_t i = 0; i < taken.Levels.Items.size(); ++i) {
      EXPECT_EQ(taken.Levels.Items[i].Points.size(), expected.Levels.Items[i].Points.size());
    }

    // Geometry changes go back to the job the holder now shares.
    taken.Rotate(RotateKind::Quarter);
    expected.Rotate(RotateKind::Quarter);
    EXPECT_EQ(moved.PointsX, direct.PointsX);
    EXPECT_EQ(moved.StartX, direct.StartX);
    EXPECT_EQ(moved.Z, direct.Z);
  }
}

}  // namespace
}  // namespace viewer
