// The scanner's batch save: the measured job replaces its file whole, under
// any legal name, and a scanner killed at any moment of the run leaves the
// old file or the complete new one and no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "jobfile/job_io.h"
#include "virtual_scanner.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each kill first restores the old bytes, so every one of the 20 runs starts from the same file.
constexpr int kKills = 20;
// IsMeasuredJob requires this grid, so a saved job holds 10 * 2 = 20 heights.
constexpr std::int32_t kPointsX = 10;
constexpr std::int32_t kPointsY = 2;

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names are sorted, so comparisons with an expected vector do not depend on directory order;
// any file left beside the job shows up as an extra entry.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ScannerSave : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.Path() / "settings");
    fs::create_directories(folder_.Path() / "work");
    std::ofstream(folder_.Path() / "settings" / "scanner.ini", std::ios::binary)
        << ScannerSettingsText(folder_.Path() / "work");
    std::ofstream(folder_.Path() / "station.ini", std::ios::binary) << StationConfigText();
    // Only the job lives in jobs_, so Listing there sees just what the scanner leaves behind.
    jobs_ = folder_.Path() / "jobs";
    fs::create_directories(jobs_);
  }

  // A short scan of 10 x 2 points over the demo part.
  std::string JobBytes() const {
    jobfile::TJob job = jobfile::MakeJob(std::chrono::system_clock::now());
    job.ScanTableKind = jobfile::kKindTwoAxes;
    job.StartX = 10.0F;
    job.LengthX = 10.0F;
    job.StartY = 1.0F;
    job.WidthY = 1.0F;
    job.ScanMode = jobfile::kScanModePulse;
    job.DeliveryMode = jobfile::kDeliveryBuffer;
    job.ScanPath = jobfile::kScanPathSaw;
    job.SetPointsX(kPointsX);
    job.SetPointsY(kPointsY);
    job.UpdateStepX();
    job.UpdateStepY();
    job.Frequency = 20;
    job.Power = 40;
    job.FinePower = 20;
    job.DistanceMin = 2.0F;
    job.DistanceMax = 3.0F;
    // The template is written outside jobs_, so it never shows up in Listing.
    const fs::path file = folder_.Path() / "template.job";
    EXPECT_TRUE(jobfile::SaveToFile(job, file));
    return ReadBytes(file);
  }

  // Returns as soon as the child is forked, without waiting, so a caller can kill it mid-run. The
  // child sends its output to /dev/null and exits 127 if execv fails.
  pid_t Start(const fs::path& job) const {
    std::vector<std::string> command = {SCANNER_PROGRAM, "--batch",
                                        "--station=virtual:" + (folder_.Path() / "station.ini").string(),
                                        "--config-dir=" + (folder_.Path() / "settings").string(), job.string(), "-r"};
    const pid_t child = ::fork();
    if (child == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      std::vector<char*> argv;
      // argv points into command's strings, which live on in the child until execv replaces it.
      for (std::string& part : command) argv.push_back(part.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return child;
  }

  // Returns the raw wait status; callers decode it with WIFEXITED and WEXITSTATUS.
  static int Wait(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  // A job the scanner measured and saved: it loads, with the grid asked for.
  static bool IsMeasuredJob(const fs::path& file) {
    jobfile::TJob job;
    return jobfile::LoadFromFile(job, file, jobfile::ViewerLoadOptions()).ok() && job.PointsX == kPointsX &&
           job.PointsY == kPointsY && job.Z.size() == static_cast<std::size_t>(kPointsX * kPointsY);
  }

  ScratchFolder folder_{"scanner-save"};
  fs::path jobs_;
};

TEST_F(ScannerSave, AJobUnderANameOf251BytesIsSavedAfterItsRun) {
  // 247 bytes plus ".job" make a 251-byte name, four short of the 255-byte name limit of common
  // Linux file systems.
  const fs::path job = jobs_ / (std::string(247, 'n') + ".job");
  const std::string oldBytes = JobBytes();
  std::ofstream(job, std::ios::binary) << oldBytes;
  const int status = Wait(Start(job));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Differing bytes show that the run replaced the template.
  EXPECT_NE(ReadBytes(job), oldBytes);
  EXPECT_TRUE(IsMeasuredJob(job));
  // After a clean run only the job remains: no temporary file and no lock file.
  EXPECT_EQ(Listing(jobs_), std::vector<std::string>{job.filename().string()});
}

TEST_F(ScannerSave, AScannerKilledAtAnyMomentLeavesTheOldJobOrTheWholeNewOne) {
  const fs::path job = jobs_ / "part.job";
  const std::string oldBytes = JobBytes();
  std::ofstream(job, std::ios::binary) << oldBytes;
  const Clock::time_point started = Clock::now();
  const int status = Wait(Start(job));
  // The length of an uninterrupted run sets the range of the kill delays below.
  const auto fullRun = Clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the uninterrupted run failed: " << status;
  ASSERT_TRUE(IsMeasuredJob(job));

  // A fresh seed each time is shown in any failure, so that sequence of delays can be replayed.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Over the last part of the run, where the save is, and a little past it.
  const long long fullUs = std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count();
  // For example, a 2 s run gives delays from 1.0 s to 2.2 s. A delay past the end kills an exited
  // but not yet reaped child, which is harmless.
  std::uniform_int_distribution<long long> delayUs(fullUs / 2, fullUs * 11 / 10);
  int keptOld = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    // trunc makes the file exactly the old bytes again after the previous kill.
    std::ofstream(job, std::ios::binary | std::ios::trunc) << oldBytes;
    const pid_t child = Start(job);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    Wait(child);
    const std::string after = ReadBytes(job);
    // Only two outcomes pass: the old bytes untouched, or a complete measured job.
    if (after == oldBytes) {
      ++keptOld;
    } else {
      EXPECT_TRUE(IsMeasuredJob(job)) << "kill " << kill << " left " << after.size() << " bytes that are no job";
    }
    // A scanner killed while it held the job leaves the lock's file: it holds
    // no data and no lock (checked below), and the next writer removes it.
    std::vector<std::string> left = Listing(jobs_);
    std::erase(left, "part.job.lock");
    EXPECT_EQ(left, std::vector<std::string>{"part.job"}) << "kill " << kill << " left a temporary file";
  }
  // A clean run after the kills shows that a leftover lock file does not block the next writer,
  // and that it is gone afterwards.
  const int after = Wait(Start(job));
  ASSERT_TRUE(WIFEXITED(after) && WEXITSTATUS(after) == 0) << "a killed scanner's lock file refused the next run";
  EXPECT_EQ(Listing(jobs_), std::vector<std::string>{"part.job"});
  // Reports how many kills landed before the replacement, to show whether the delays covered the
  // save.
  RecordProperty("kills_that_kept_the_old_file", keptOld);
}

}  // namespace
}  // namespace e2e
