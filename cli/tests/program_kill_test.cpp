// A program killed (SIGKILL) at any moment while it replaces a file leaves
// the old file or the complete new one, and no temporary file beside it.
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

#include "fixture_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKills = 24;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

pid_t Start(const std::vector<std::string>& command, const fs::path& folder) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

int Wait(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// A job large enough that writing it takes a while: 1000 x 1000 heights.
void WriteInputJob(const fs::path& path) {
  constexpr std::int64_t kSide = 1000;
  std::vector<float> heights(static_cast<std::size_t>(kSide * kSide));
  for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i % 977) * 0.001F;
  jobfile_test::JobFixture fixture;
  fixture.fields = {{"PointsX", kSide}, {"PointsY", kSide}, {"DataFlags", std::int64_t{1}}, {"LengthX", 10.0},
                    {"WidthY", 10.0}};
  fixture.blocks = {jobfile_test::FloatBlock(heights)};
  const jobfile_test::Bytes bytes = jobfile_test::WriteFixture(fixture);
  WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

// The names without the job locks' files, which a writer killed while it
// held one leaves behind (see below).
std::vector<std::string> WithoutLocks(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& name) { return name.ends_with(".lock"); });
  return names;
}

class ProgramKill : public ::testing::TestWithParam<std::vector<std::string>> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "program-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    WriteInputJob(folder_ / "in.job");
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

// The command's last argument is the file it replaces.
TEST_P(ProgramKill, LeavesTheOldFileOrTheWholeNewOne) {
  const std::vector<std::string> command = GetParam();
  const fs::path target = folder_ / command.back();
  const std::string oldBytes = "the file as it was before";

  WriteBytes(target, oldBytes);
  const Clock::time_point started = Clock::now();
  const int status = Wait(Start(command, folder_));
  const auto fullRun = Clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the uninterrupted run failed: " << status;
  const std::string newBytes = ReadBytes(target);
  ASSERT_NE(newBytes, oldBytes);
  const std::vector<std::string> listing = Listing(folder_);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Up to a little past the whole run, so that kills land before, during and
  // after the replacement.
  std::uniform_int_distribution<long long> delayUs(
      0, std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count() * 11 / 10);
  int keptOld = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    WriteBytes(target, oldBytes);
    const pid_t child = Start(command, folder_);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    Wait(child);
    const std::string after = ReadBytes(target);
    EXPECT_TRUE(after == oldBytes || after == newBytes)
        << "kill " << kill << " left " << after.size() << " bytes, neither the old file nor the new one";
    EXPECT_EQ(WithoutLocks(Listing(folder_)), listing) << "kill " << kill << " left a temporary file";
    if (after == oldBytes) ++keptOld;
  }
  // A lock file a killed writer left holds no data and no lock: the next
  // writer takes it, and removes it when done.
  ASSERT_EQ(Wait(Start(command, folder_)), 0) << "a killed writer's lock file refused the next one";
  EXPECT_EQ(ReadBytes(target), newBytes);
  EXPECT_EQ(Listing(folder_), listing);
  RecordProperty("kills_that_kept_the_old_file", keptOld);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ProgramKill,
    ::testing::Values(std::vector<std::string>{JOBTOOL_PROGRAM, "convert", "in.job", "out.job"},
                      std::vector<std::string>{VIEWER_PROGRAM, "--batch", "in.job", "--render", "out.png"}),
    [](const ::testing::TestParamInfo<std::vector<std::string>>& param) {
      return fs::path(param.param.front()).filename().string();
    });

}  // namespace
