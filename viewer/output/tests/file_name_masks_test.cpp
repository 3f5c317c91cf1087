/*
 * Tests ApplyFileNameMasks, which replaces %-masks in a name with values from MaskValues and calls
 * back for each %s. Also tests MaskValuesOf, which fills those values from a job.
 */
#include <gtest/gtest.h>

#include "viewer_output/file_name_masks.h"

namespace viewer_output {
namespace {

// %x and %y are 300 and 20, so %x%y gives 30020. %d and %t write two-digit fields joined by
// spaces. %% is no escape, so %%x keeps one percent before 300.
TEST(FileNameMasks, ReplacesEachMaskWithItsValue) {
  MaskValues values;
  values.Day = 5;
  values.Month = 3;
  values.Year = 2004;
  values.Hour = 9;
  values.Minute = 7;
  values.Second = 0;
  values.Frequency = 240;
  values.Power = 32;
  values.PointsX = 300;
  values.PointsY = 20;
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::optional<std::string>> answers;  // one per question asked, in order
    const char* expected;
  } const cases[] = {
      {"no masks, nothing asked", "/export/part.txt", {}, "/export/part.txt"},
      {"points side by side", "/export/%x%y.txt", {}, "/export/30020.txt"},
      {"date and time", "%d-%t", {}, "05 03 2004-09 07 00"},
      {"frequency and power", "f%f p%p", {}, "f240 p32"},
      {"each user string asked again", "%s_%s", {"a", "b"}, "a_b"},
      {"a cancelled question inserts nothing", "x%s.txt", {std::nullopt}, "x.txt"},
      {"typed masks are not expanded", "%s", {"%x%s"}, "%x%s"},
      {"unknown masks, a lone percent", "100%%q%", {}, "100%%q%"},
      {"percent before a mask", "%%x", {}, "%300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t asked = 0;
    // Any answer past the list returns "unexpected", which would show in the result. Together with
    // the count check below, this means each listed question must be asked, and no more.
    const std::string result = ApplyFileNameMasks(c.text, values, [&]() -> std::optional<std::string> {
      return asked < c.answers.size() ? c.answers[asked++] : std::optional<std::string>("unexpected");
    });
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(asked, c.answers.size());
  }
}

TEST(FileNameMasks, ValuesFollowTheJob) {
  jobfile::TJob job;
  job.SetPointsX(100);
  job.SetPointsY(50);
  job.Frequency = 500;
  job.Power = 12;
  const MaskValues values = MaskValuesOf(job, std::chrono::system_clock::now());
  // There is no %s, so no callback is needed, and the date masks go unused, so the clock cannot
  // change the result.
  EXPECT_EQ(ApplyFileNameMasks("%x_%y_%f_%p", values, nullptr), "100_50_500_12");
}

}  // namespace
}  // namespace viewer_output
