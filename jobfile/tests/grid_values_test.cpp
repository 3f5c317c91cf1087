// Grid steps and the X and Y values of jobs that do not store them.
#include <gtest/gtest.h>

#include <vector>

#include "fixture_writer.h"
#include "jobfile/grid_values.h"
#include "jobfile/job_io.h"

namespace {

using jobfile::TJob;
using namespace jobfile_test;

// SetPointsX recomputes StepX from LengthX and updates Points. Time mode divides by points - 1
// (5/9). Pulse and time-trigger divide by points (5/10 = 0.5). Zero or one point gives the whole
// length, and mode 7 leaves the step alone.
TEST(GridSteps, FollowPointsAndScanMode) {
  struct Case {
    const char* name;
    std::uint8_t scanMode;
    std::int32_t pointsX;
    float lengthX;
    float stepX;
  };
  const Case cases[] = {
      {"one point: the length", jobfile::kScanModeTime, 1, 5.0f, 5.0f},
      {"no points: the length", jobfile::kScanModePulse, 0, 5.0f, 5.0f},
      {"time: between points", jobfile::kScanModeTime, 10, 5.0f, 5.0f / 9.0f},
      {"pulse: per point", jobfile::kScanModePulse, 10, 5.0f, 0.5f},
      {"time-trigger: per point", jobfile::kScanModeTimeTrigger, 10, 5.0f, 0.5f},
      {"other mode: unchanged", 7, 10, 5.0f, 0.125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJob job;
    // Preset to 0.125 so that a step left unchanged by an unknown mode can be told apart from a
    // computed one.
    job.StepX = 0.125f;
    job.ScanMode = c.scanMode;
    job.LengthX = c.lengthX;
    // PointsY is set first, so the Points check proves that SetPointsX multiplies by the current
    // PointsY.
    job.SetPointsY(3);
    job.SetPointsX(c.pointsX);
    EXPECT_FLOAT_EQ(job.StepX, c.stepX);
    EXPECT_EQ(job.Points, c.pointsX * 3);
  }

  TJob job;
  job.WidthY = 6.0f;
  job.ScanMode = jobfile::kScanModePulse;  // Y steps ignore the mode
  job.SetPointsY(4);
  // 6 / (4 - 1) = 2: Y divides by points - 1, as time mode does for X.
  EXPECT_FLOAT_EQ(job.StepY, 2.0f);
  job.SetPointsY(1);
  EXPECT_FLOAT_EQ(job.StepY, 6.0f);
}

// Loads a v132 file of the given kind and grid with an optional X block.
TJob Load(std::int64_t kind, std::int64_t pointsX, std::int64_t pointsY, float lengthX,
          float widthY, const std::vector<float>& storedX = {}) {
  JobFixture fixture;
  fixture.fields = {{"ScanTableKind", kind}, {"PointsX", pointsX}, {"PointsY", pointsY},
                 {"LengthX", static_cast<double>(lengthX)}, {"WidthY", static_cast<double>(widthY)},
                 {"ScanMode", std::int64_t{0}}, {"DataFlags", std::int64_t{storedX.empty() ? 0 : 8}}};
  if (!storedX.empty()) fixture.blocks = {FloatBlock(storedX)};
  const Bytes file = WriteFixture(fixture);
  jobfile::Result<TJob> job = jobfile::ParseJob(AsBytes(file), jobfile::ViewerLoadOptions(), "a.job");
  // On failure a default job is returned, so each case also fails on its own expectations.
  EXPECT_TRUE(job.ok()) << job.error().Describe();
  return job.ok() ? *job : TJob{};
}

// Without a stored X block, kind 1 numbers the samples and sets LengthX to the point count (4).
// With an X block, LengthX is the last X (2.75). For kinds 2 to 4, X is column × 6/(points - 1),
// giving 0, 3, 6 or 0, 6, and Y is line × 4.5/(4 - 1), giving 0, 1.5, 3, 4.5, or zeros for a
// single line.
TEST(GridValues, DerivedFromTheKindWhenNotStored) {
  struct Case {
    const char* name;
    std::int64_t kind, pointsX, pointsY;
    std::vector<float> storedX;
    float lengthX;  // after loading
    std::vector<float> x, y;
  };
  const Case cases[] = {
      {"time series: sample numbers, length = points", 1, 4, 1, {}, 4.0f,
       {0, 1, 2, 3}, {0, 0, 0, 0}},
      {"time series with X: length = last X", 1, 3, 1, {0.5f, 1.5f, 2.75f}, 2.75f,
       {0.5f, 1.5f, 2.75f}, {0, 0, 0}},
      {"one axis: columns times step", 2, 3, 1, {}, 6.0f, {0, 3, 6}, {0, 0, 0}},
      {"two axes, one line: zeros for Y", 3, 3, 1, {}, 6.0f, {0, 3, 6}, {0, 0, 0}},
      {"two axes, four lines: lines times step", 3, 2, 4, {}, 6.0f, {0, 6},
       {0, 1.5f, 3.0f, 4.5f}},
      {"other two-axis table", 4, 2, 4, {}, 6.0f, {0, 6}, {0, 1.5f, 3.0f, 4.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TJob job = Load(c.kind, c.pointsX, c.pointsY, 6.0f, 4.5f, c.storedX);
    EXPECT_EQ(job.LengthX, c.lengthX);
    EXPECT_EQ(jobfile::XValues(job), c.x);
    EXPECT_EQ(jobfile::YValues(job), c.y);
  }
}

}  // namespace
