// The job record itself: its defaults, Clear, creation time and load progress.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "fixture_writer.h"
#include "jobfile/job_io.h"

namespace {

using jobfile::TJob;

// After Clear the job must equal a fresh TJob with only Power and FinePower carried over, so the
// name, grid size, DataFlags and arrays all return to their defaults.
TEST(JobModel, ClearKeepsOnlyThePowerSettings) {
  TJob job;
  job.Name = "used";
  job.Power = 33;
  job.FinePower = 44;
  job.Frequency = 5000;
  job.SetPointsY(2);
  job.SetPointsX(2);
  job.DataFlags = jobfile::kDataZ;
  job.Z = {1, 2, 3, 4};
  job.Clear();

  TJob expected;
  expected.Power = 33;
  expected.FinePower = 44;
  EXPECT_TRUE(job == expected);
  // These pin the defaults the equality above depends on.
  EXPECT_EQ(expected.Name, "Untitled");
  EXPECT_EQ(expected.Version, "2.1.4");
  EXPECT_EQ(expected.ProbeSNText, "Unknown");
}

// TZ is set to UTC and tzset is called so the expected day fractions do not depend on the
// machine's time zone.
TEST(JobModel, CreationTimeCountsDaysFrom30December1899) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  struct Case {
    std::time_t unixSeconds;
    double date, time;
  };
  // Worked: 946706400 s is 10957 days and 21600 s, so 25569 + 10957 = 36526 and 21600 / 86400 =
  // 0.25; the last case is 86399 s into day 19431, giving 45000 and just under 1.0.
  const Case cases[] = {
      {0, 25569.0, 0.0},                   // 1970-01-01 00:00
      {946706400, 36526.0, 0.25},          // 2000-01-01 06:00
      {1678881600 + 43199, 45000.0, 1.0 - 1.0 / 86400.0},  // 2023-03-15 23:59:59
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unixSeconds);
    const TJob job = jobfile::MakeJob(std::chrono::system_clock::from_time_t(c.unixSeconds));
    // Whole days compare exactly; the fraction uses EXPECT_DOUBLE_EQ to allow for rounding.
    EXPECT_EQ(job.Date, c.date);
    EXPECT_DOUBLE_EQ(job.Time, c.time);
  }
}

TEST(JobModel, ProgressStepsOncePerBlockPosition) {
  using namespace jobfile_test;
  JobFixture fixture;
  fixture.fields = {{"PointsX", std::int64_t{2}}, {"PointsY", std::int64_t{1}},
                 {"DataFlags", std::int64_t{jobfile::kDataSnr}}};
  fixture.blocks = {ByteBlock({1, 2})};
  std::vector<int> steps;
  jobfile::LoadOptions options = jobfile::ViewerLoadOptions();
  // The callback records each step reported during the parse; the expected list pins both the
  // number of steps and their order for a 2 x 1 job with one SNR block.
  options.onProgress = [&steps](int step) { steps.push_back(step); };
  ASSERT_TRUE(jobfile::ParseJob(AsBytes(WriteFixture(fixture)), options, "a.job").ok());
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
