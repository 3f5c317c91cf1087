// Saving what the viewer shows: heights multiplied by the job's Z factor on
// load go back to the file's scale, so that load and save cycles never
// multiply them again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "jobfile/job_io.h"
#include "viewer/shown_job_save.h"
#include "viewer/z_holder.h"

namespace {

using viewer::FileScaleHeight;
using viewer::SaveShownJob;
using viewer::TZHolder;

// The Z block begins right after the header and extension bytes; ZBlock reads the 16 floats of the
// 4 x 4 grid from here.
constexpr std::size_t kZBlockOffset = jobfile::kHeaderBytes + jobfile::kExtensionBytes;

// Heights from tiny to large, both signs, with mantissas of every kind.
std::vector<float> SampleHeights() {
  // A fixed seed gives the same heights on every run, so a failing height can be found again.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::vector<float> heights;
  // 41 exponents times 200 draws give 8200 heights; a mantissa in [1, 2) scaled by 2^exponent
  // spans about 2^-20 to 2^21, and every odd draw is negated.
  for (int exponent = -20; exponent <= 20; ++exponent) {
    for (int i = 0; i < 200; ++i) {
      const float value = std::ldexp(mantissa(random), exponent);
      heights.push_back(i % 2 == 0 ? value : -value);
    }
  }
  return heights;
}

// A load shows file * zFactor; FileScaleHeight must return a height that multiplies back to
// exactly that shown value.
TEST(ShownJobSave, ShownHeightsComeBackFromTheirFileHeights) {
  struct Case {
    const char* name;
    float zFactor;
    bool fileHeightExact;  // a power of two loses nothing either way
  };
  const Case cases[] = {
      {"two", 2.0f, true},        {"a half", 0.5f, true}, {"one point one", 1.1f, false},
      {"three", 3.0f, false},     {"0.3", 0.3f, false},   {"negative", -1.5f, false},
      {"large", 1000.0f, false},  {"small", 0.001f, false},
  };
  const std::vector<float> heights = SampleHeights();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const float file : heights) {
      const float shown = file * c.zFactor;  // what a load shows
      const float written = FileScaleHeight(shown, c.zFactor);
      // ASSERT stops at the first failing height and streams its file value, instead of reporting
      // thousands of failures.
      ASSERT_EQ(written * c.zFactor, shown) << file;  // the next load shows the same
      if (c.fileHeightExact) {
        // Only a power-of-two factor multiplies and divides without rounding, so only there must
        // the written height equal the file height; for 1.1, the written float may differ from the
        // file float yet still load the same.
        ASSERT_EQ(written, file);
      }
    }
  }
}

// The bad-height marker passes through unscaled, for a factor that divides exactly and for one
// that does not.
TEST(ShownJobSave, BadPointsStayBad) {
  EXPECT_EQ(FileScaleHeight(jobfile::kBadZ, 2.0f), jobfile::kBadZ);
  EXPECT_EQ(FileScaleHeight(jobfile::kBadZ, 0.3f), jobfile::kBadZ);
}

class ShownJobFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed and test name keep each test's folder apart; remove_all first clears what an
    // earlier run left.
    folder_ = std::filesystem::temp_directory_path() /
              ("shown-job-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  static jobfile::TJob MakeJob(float zFactor) {
    jobfile::TJob job;
    job.Clear();
    job.ScanTableKind = jobfile::kKindTwoAxes;
    job.LengthX = 0.4f;
    job.WidthY = 0.3f;
    job.SetPointsX(4);
    job.SetPointsY(4);
    job.ZFactor = zFactor;
    job.DataFlags = jobfile::kDataZ;
    // Sixteen heights fill the 4 x 4 grid, with one bad point at index 2.
    job.Z = {0.1f, 0.2f, jobfile::kBadZ, 0.123456f, -0.7f, 1.0f / 3.0f, 2.5f, 0.0f,
             1e-6f, 12.75f, -3.1f, 0.05f, 7.0f, 0.9999999f, -0.0001f, 3.3f};
    return job;
  }

  static std::vector<char> ZBlock(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file too short for the block gives an empty vector, which CyclesKeepTheZBlock rejects
    // through ASSERT_FALSE(first.empty()).
    if (bytes.size() < kZBlockOffset + 16 * sizeof(float)) return {};
    return {bytes.begin() + static_cast<std::ptrdiff_t>(kZBlockOffset),
            bytes.begin() + static_cast<std::ptrdiff_t>(kZBlockOffset + 16 * sizeof(float))};
  }

  // Load as the viewer does (the holder multiplies), then save.
  static void LoadAndSave(const std::filesystem::path& from, const std::filesystem::path& to) {
    auto loaded = jobfile::LoadJobFile(from);
    ASSERT_TRUE(loaded) << loaded.error().Describe();
    jobfile::TJob job = std::move(loaded).value();
    TZHolder holder;
    holder.AttachJob(job, false);
    // The shown heights are copied so the check below can find any change SaveShownJob makes to
    // job.Z.
    const std::vector<float> shown = job.Z;
    ASSERT_TRUE(SaveShownJob(job, to));
    EXPECT_EQ(job.Z, shown);  // the view keeps its heights
  }

  std::filesystem::path folder_;
};

TEST_F(ShownJobFile, CyclesKeepTheZBlock) {
  for (const float zFactor : {2.0f, 1.1f, 0.3f}) {
    SCOPED_TRACE(zFactor);
    jobfile::TJob job = MakeJob(zFactor);
    const auto original = folder_ / "original.job";
    ASSERT_TRUE(jobfile::SaveToFile(job, original));
    LoadAndSave(original, folder_ / "first.job");
    LoadAndSave(folder_ / "first.job", folder_ / "second.job");
    LoadAndSave(folder_ / "second.job", folder_ / "third.job");
    // The first save is the reference because an inexact factor may change the stored float once;
    // later cycles must then reproduce it byte for byte.
    const std::vector<char> first = ZBlock(folder_ / "first.job");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ZBlock(folder_ / "second.job"), first);
    EXPECT_EQ(ZBlock(folder_ / "third.job"), first);
    // With factor 2 nothing rounds, so even the first save matches the original file.
    if (zFactor == 2.0f) {
      EXPECT_EQ(first, ZBlock(original));
    }
    auto reread = jobfile::LoadJobFile(folder_ / "third.job");
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->ZFactor, zFactor);
  }
}

TEST_F(ShownJobFile, ZeroFactorIsRefusedAndWritesNothing) {
  jobfile::TJob job = MakeJob(0.0f);
  // With factor 0, SaveShownJob returns an error naming the zero factor, and no file is created.
  const jobfile::Status saved = SaveShownJob(job, folder_ / "zero.job");
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().message.find("Z factor is 0"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "zero.job"));
}

}  // namespace
