// The per-array figures jobtool reports, and the JSON they are written in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "jobfile/job_summary.h"

namespace {

using jobfile::ArraySummary;

TEST(Summary, BadValuesAreCountedAndLeftOutOfTheFigures) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The expected values use the float -9.9e9f widened to double, not the decimal -9.9e9, which a
  // float cannot hold exactly.
  const double kLow = static_cast<double>(-9.9e9f);
  struct Case {
    const char* name;
    std::vector<float> z;
    std::int64_t bad;
    std::optional<double> min, max, mean;
  };
  // Bad values are kBadZ, values below the limit such as -2e10f, NaN and both infinities; min, max
  // and mean use only the rest, so "mixed" keeps 1, 3 and 2 with mean 2, and with no good value
  // all three are empty.
  const Case cases[] = {
      {"mixed", {1.0f, jobfile::kBadZ, 3.0f, -2e10f, 2.0f}, 2, 1.0, 3.0, 2.0},
      {"just above the bad limit is good", {-9.9e9f, 1.0f}, 0, kLow, 1.0, (kLow + 1.0) / 2},
      {"not numbers are bad", {nan, inf, -inf, 0.5f}, 3, 0.5, 0.5, 0.5},
      {"all bad", {jobfile::kBadZ}, 1, std::nullopt, std::nullopt, std::nullopt},
      {"empty", {}, 0, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ArraySummary s = jobfile::SummariseHeights(c.z);
    // count covers every value, good or bad.
    EXPECT_EQ(s.count, static_cast<std::int64_t>(c.z.size()));
    EXPECT_EQ(s.bad, c.bad);
    EXPECT_EQ(s.min, c.min);
    EXPECT_EQ(s.max, c.max);
    EXPECT_EQ(s.mean, c.mean);
  }

  const std::vector<std::uint16_t> totals = {65535, 0, 1};
  // Unsigned totals have no bad value; the mean (65535 + 0 + 1) / 3 is compared exactly.
  const ArraySummary t = jobfile::SummariseValues(totals);
  EXPECT_EQ(t.bad, 0);
  EXPECT_EQ(t.min, 0.0);
  EXPECT_EQ(t.max, 65535.0);
  EXPECT_EQ(t.mean, 65536.0 / 3);
}

TEST(Summary, JsonEscapesTextsAndWritesNullForNonNumbers) {
  jobfile::TJob job;
  job.Name = "a \"quoted\"\tname\\";
  job.Description = "line\r\nnext\x01";
  // NaN has no JSON number, so StartX must come out as null.
  job.StartX = std::numeric_limits<float>::quiet_NaN();
  job.LengthX = 0.1f;
  job.SetPointsY(1);
  job.SetPointsX(2);
  job.DataFlags = jobfile::kDataZ | jobfile::kDataLine;
  job.Z = {jobfile::kBadZ, jobfile::kBadZ};
  job.LineData = {{1.5f, 0.25f}};
  const std::string json = jobfile::JobInfoJson(job, "dir/a.job");

  // 0.1f must print as 0.1, not its longer exact value; Z with only bad heights reports a null
  // min; line data is summarised under "LineDistance", whose min 1.5 comes from the first value of
  // each entry.
  const std::string expectedParts[] = {
      "\"file\": \"dir/a.job\"",
      "\"Name\": \"a \\\"quoted\\\"\\tname\\\\\"",
      "\"Description\": \"line\\r\\nnext\\u0001\"",
      "\"StartX\": null",
      "\"LengthX\": 0.1,",
      "\"Z\": {\n      \"count\": 2,\n      \"bad\": 2,\n      \"min\": null,",
      "\"LineDistance\": {\n      \"count\": 1,\n      \"bad\": 0,\n      \"min\": 1.5,",
  };
  for (const std::string& part : expectedParts) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\nin\n" << json;
  }
  // The password never appears in the output.
  EXPECT_EQ(json.find("Password"), std::string::npos);
  EXPECT_EQ(json.back(), '\n');
}

}  // namespace
