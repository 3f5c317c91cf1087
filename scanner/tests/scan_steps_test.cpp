// The steps of a run that work on the job's data alone, called on the job
// as the main window does, on a station without devices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobfile/job.h"
#include "scanner/preprocess.h"
#include "scanner/scripted_operator.h"
#include "stub_scan_station.h"

namespace scanner {
namespace {

namespace fs = std::filesystem;

// The station and operator are declared before the job because job_ is built from them, and
// members are initialised in declaration order.
class ScanStepsTest : public ::testing::Test {
 protected:
  // Two scans of a 2 x 1 grid, the job holding the last.
  void SetUp() override {
    job_.SetPointsX(2);
    job_.SetPointsY(1);
    job_.DataFlags = jobfile::kDataZ | jobfile::kDataSnr | jobfile::kDataTotal;
    job_.Z = {4.0F, 5.0F};
    job_.Snr = {10, 10};
    job_.Total = {1, 1};
    // The job's own Z, SNR and total equal the second copy, as a run leaves them.
    job_.ScanCopies = {ScanCopy{{2.0F, 3.0F}, {50, 5}, {7, 7}, {}, {}, {}, {}},
                       ScanCopy{{4.0F, 5.0F}, {10, 10}, {1, 1}, {}, {}, {}, {}}};
  }

  StubJobStation station_;
  ScriptedOperator operator_;
  TJob job_{station_, operator_};
};

TEST_F(ScanStepsTest, ChooseBestMergesTheCopies) {
  // Best SNR takes point 0 from scan 0 (SNR 50 over 10, height 2.0) and point 1 from scan 1 (10
  // over 5, height 5.0).
  job_.BestMeasurement = jobfile::kBestSnr;
  EXPECT_TRUE(job_.ChooseBest());
  EXPECT_EQ(job_.Z, (std::vector<float>{2.0F, 5.0F}));
  EXPECT_TRUE(operator_.Shown().empty());
}

TEST_F(ScanStepsTest, AWeightsFileThatCannotBeReadLeavesTheJobAsItWas) {
  const fs::path folder = fs::temp_directory_path() / ("scan-steps-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "weights.txt", std::ios::binary) << "1,3\r\n";  // a row short
  for (const fs::path& file : {folder / "weights.txt", folder / "missing.txt"}) {
    SCOPED_TRACE(file.string());
    operator_.ClearShown();
    // Both a short file and a missing one make ChooseBest return false with one error box naming
    // the file, leaving Z as it was.
    job_.BestMeasurement = jobfile::kBestFile;
    job_.MeasurementFile = file.string();
    const std::vector<float> before = job_.Z;
    EXPECT_FALSE(job_.ChooseBest());
    EXPECT_EQ(job_.Z, before);
    EXPECT_EQ(operator_.Shown(),
              (std::vector<ShownBox>{
                  {BoxKind::Error, "Cannot read the measurement file \"" + file.string() + "\"."}}));
  }
  // Opening the stream again truncates the file; column 0 then gives (1 × 2 + 3 × 4) / 4 = 3.5 and
  // column 1 takes scan 1's 5.0.
  std::ofstream(folder / "weights.txt", std::ios::binary) << "1,3\r\n0,1\r\n";
  job_.MeasurementFile = (folder / "weights.txt").string();
  EXPECT_TRUE(job_.ChooseBest());
  EXPECT_EQ(job_.Z, (std::vector<float>{3.5F, 5.0F}));
  fs::remove_all(folder);
}

TEST_F(ScanStepsTest, PreprocessFollowsTheManagersSettings) {
  StubScanStation& scan = station_.scan;
  // With preprocessing off by default, the step still adds a Skipped row and leaves Z alone.
  EXPECT_TRUE(job_.Preprocess());
  ASSERT_EQ(scan.list.Rows().size(), 1u);
  EXPECT_EQ(scan.list.Rows()[0].task, "Preprocessing");
  EXPECT_EQ(scan.list.Rows()[0].status, "Skipped");
  EXPECT_EQ(job_.Z, (std::vector<float>{4.0F, 5.0F}));

  scan.preprocessing.Enabled = true;
  scan.preprocessing.SnrThreshold = 11;
  scan.preprocessing.Filter = kFilterNone;
  // Threshold 11 keeps point 0 at SNR 11 and marks point 1 at SNR 10 bad, so a point at the
  // threshold survives.
  job_.Snr = {11, 10};
  EXPECT_TRUE(job_.Preprocess());
  ASSERT_EQ(scan.list.Rows().size(), 2u);
  EXPECT_EQ(scan.list.Rows()[1].status, "Completed");
  EXPECT_FLOAT_EQ(job_.Z[0], 4.0F);
  EXPECT_TRUE(jobfile::IsBadZ(job_.Z[1]));
}

// Without a table in service a run cannot start, and says so.
TEST_F(ScanStepsTest, ARunWithoutATableIsRefused) {
  // The refusal shows one box and adds no status row.
  EXPECT_FALSE(job_.Run());
  EXPECT_EQ(job_.RunOutcome, TaskStatus::Failed);
  EXPECT_EQ(operator_.Shown().size(), 1u);
  EXPECT_TRUE(station_.scan.list.Rows().empty());
}

}  // namespace
}  // namespace scanner
