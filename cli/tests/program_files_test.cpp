// The programs a user runs, started as real processes on files that are not
// what they seem: a FIFO or device where a file belongs, a file-size or
// memory limit, a name that is not UTF-8. Each must answer at once with a
// message naming the file, leave what was there as it was and no temporary
// file behind, and never die of a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_writer.h"
#include "program_run.h"

// The programs are built as this test is; under the address sanitizer they
// reserve more address space than any limit leaves them.
#if defined(__SANITIZE_ADDRESS__)
#define PROGRAMS_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROGRAMS_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PROGRAMS_UNDER_ADDRESS_SANITIZER
#define PROGRAMS_UNDER_ADDRESS_SANITIZER 0
#endif

namespace {

namespace fs = std::filesystem;
using cli::test::Outcome;
using cli::test::RunOptions;
using cli::test::RunProgram;
using cli::test::Slurp;

// A program that has not ended by then is taken to be blocked on a file.
constexpr int kBlockedAfterMs = 30000;

RunOptions FileSizeLimit(std::uint64_t bytes) {
  RunOptions options;
  options.fileSizeBytes = bytes;
  return options;
}

RunOptions MemoryLimit(std::uint64_t bytes) {
  RunOptions options;
  options.memoryBytes = bytes;
  return options;
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What stands at a name: its kind and, for a file, its bytes.
std::string Snapshot(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "(nothing)";
  if (S_ISLNK(info.st_mode)) return "(link to " + fs::read_symlink(path).string() + ")";
  if (S_ISFIFO(info.st_mode)) return "(FIFO)";
  if (S_ISCHR(info.st_mode)) return "(device)";
  if (S_ISDIR(info.st_mode)) return "(folder)";
  return Slurp(path);
}

const std::string kNotUtf8 = "m\xE9sure\xFF";  // Latin-1 bytes, as an old shell may make them
const std::string kLongName = std::string(247, 'n') + ".job";  // 251 bytes

class ProgramFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "program-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = root_ / "work";
    logs_ = root_ / "logs";
    fs::create_directories(logs_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A fresh folder holding a small job (also under a non-UTF-8 and a
  // 251-byte name), old files, FIFOs, links to a device and to "old.png".
  void Arrange() {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::vector<float> heights;
    for (int i = 0; i < 12; ++i) heights.push_back(0.1F * static_cast<float>(i));
    jobfile_test::JobFixture fixture;
    fixture.fields = {{"PointsX", std::int64_t{4}}, {"PointsY", std::int64_t{3}}, {"DataFlags", std::int64_t{1}},
                      {"LengthX", 3.0}, {"WidthY", 2.0}};
    fixture.blocks = {jobfile_test::FloatBlock(heights)};
    const jobfile_test::Bytes job = jobfile_test::WriteFixture(fixture);
    for (const std::string& name : {std::string("small.job"), kNotUtf8 + ".job", kLongName}) {
      std::ofstream(folder_ / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(job.data()), static_cast<std::streamsize>(job.size()));
    }
    std::ofstream(folder_ / "old.png", std::ios::binary) << "the old picture";
    std::ofstream(folder_ / "old.job", std::ios::binary) << "the old job";
    ASSERT_EQ(::mkfifo((folder_ / "fifo.job").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder_ / "fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder_ / "fifo.ini").c_str(), 0600), 0);
    fs::create_directories(folder_ / "station-settings");
    std::ofstream(folder_ / "station-settings" / "scanner.ini") << "[General]\r\n";
    fs::create_symlink("/dev/null", folder_ / "device.job");
    fs::create_symlink("/dev/null", folder_ / "device.png");
    fs::create_symlink("old.png", folder_ / "link.png");
  }

  fs::path root_;
  fs::path folder_;
  fs::path logs_;
};

TEST_F(ProgramFiles, EveryProgramAnswersForFilesThatAreNotWhatTheySeem) {
  const std::string jobtool = JOBTOOL_PROGRAM;
  const std::string viewer = VIEWER_PROGRAM;
  const std::string scanner = SCANNER_PROGRAM;
  constexpr std::uint64_t kSmallFileBytes = 300;  // below the small job's size and any picture's
  constexpr std::uint64_t kMemoryBytes = std::uint64_t{4} << 30;  // far below the huge job's 6.7 GB
  struct Case {
    const char* name;
    std::vector<std::string> command;
    RunOptions limits;
    int exitCode;
    std::string message;       // fragment of standard error; empty: none expected
    std::vector<std::string> unchanged;  // names in the folder that must stay as they were
    std::string made = {};     // a name that must hold a new file afterwards
    std::vector<std::string> environment = {};
  };
  const Case cases[] = {
      {"jobtool reads a FIFO", {jobtool, "info", "fifo.job"}, {}, 1, "fifo.job: it is a FIFO", {"fifo.job"}},
      {"jobtool converts into a FIFO", {jobtool, "convert", "small.job", "fifo.job"}, {}, 1,
       "Could not write to fifo.job: it is a FIFO", {"fifo.job"}},
      {"jobtool converts into a device", {jobtool, "convert", "small.job", "device.job"}, {}, 1,
       "Could not write to device.job: it is a device", {"device.job"}},
      {"jobtool converts under a file-size limit", {jobtool, "convert", "small.job", "old.job"},
       FileSizeLimit(kSmallFileBytes), 1, "Could not write to old.job: File too large", {"old.job"}},
      {"jobtool converts onto a name of 251 bytes", {jobtool, "convert", "small.job", kLongName}, {}, 0, "", {},
       kLongName},
      {"jobtool filters into a FIFO", {jobtool, "filter", "median", "3", "1", "all", "small.job", "fifo.job"}, {}, 1,
       "fifo.job: it is a FIFO", {"fifo.job"}},
      {"jobtool reads a job too large for its memory", {jobtool, "stats", "huge.job"}, MemoryLimit(kMemoryBytes),
       1, "not enough memory", {}},
      {"jobtool names a file that is not UTF-8 in its JSON", {jobtool, "info", kNotUtf8 + ".job"}, {}, 0, "",
       {kNotUtf8 + ".job"}},
      {"viewer renders a FIFO", {viewer, "--batch", "fifo.job", "--render", "new.png"}, {}, 1,
       "fifo.job: it is a FIFO", {"fifo.job"}},
      {"viewer renders into a FIFO", {viewer, "--batch", "small.job", "--render", "fifo.png"}, {}, 3,
       "Could not write to fifo.png: it is a FIFO", {"fifo.png"}},
      {"viewer renders into a device", {viewer, "--batch", "small.job", "--render", "device.png"}, {}, 3,
       "Could not write to device.png: it is a device", {"device.png"}},
      {"viewer renders under a file-size limit", {viewer, "--batch", "small.job", "--render", "old.png"},
       FileSizeLimit(kSmallFileBytes), 3, "Could not write to old.png: File too large", {"old.png"}},
      {"viewer renders a job too large for its memory", {viewer, "--batch", "huge.job", "--render", "old.png"},
       MemoryLimit(kMemoryBytes), 1, "not enough memory", {"old.png"}},
      {"viewer renders onto a link to a picture", {viewer, "--batch", "small.job", "--render", "link.png"}, {}, 0, "",
       {"link.png"}, "old.png"},
      {"viewer renders under names that are not UTF-8",
       {viewer, "--batch", kNotUtf8 + ".job", "--render", kNotUtf8 + ".png"}, {}, 0, "", {kNotUtf8 + ".job"},
       kNotUtf8 + ".png"},
      {"scanner's station config is a FIFO",
       {scanner, "--batch", "--station=virtual:fifo.ini", "--config-dir=station-settings"}, {},
       1, "fifo.ini: it is a FIFO", {"fifo.ini"}},
      {"scanner's settings file is a FIFO", {scanner, "--batch", "--station=virtual", "--config-dir=settings"}, {}, 1,
       "scanner.ini: it is a FIFO", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#if PROGRAMS_UNDER_ADDRESS_SANITIZER
    if (c.limits.memoryBytes) continue;  // the sanitizer reserves more address space than any limit
#endif
    Arrange();
    if (std::find(c.command.begin(), c.command.end(), "huge.job") != c.command.end()) {
      ASSERT_TRUE(jobfile_test::WriteHugeSparseJob(folder_ / "huge.job"));
    }
    if (std::string(c.name).find("settings file") != std::string::npos) {
      fs::create_directories(folder_ / "settings");
      ASSERT_EQ(::mkfifo((folder_ / "settings" / "scanner.ini").c_str(), 0600), 0);
    }
    std::vector<std::string> before;
    for (const std::string& name : c.unchanged) before.push_back(Snapshot(folder_ / name));
    std::vector<std::string> expectedListing = Listing(folder_);
    if (!c.made.empty() && !fs::exists(folder_ / c.made)) expectedListing.push_back(c.made);
    std::sort(expectedListing.begin(), expectedListing.end());

    RunOptions options = c.limits;
    options.timeoutMs = kBlockedAfterMs;
    options.workingFolder = folder_;
    const Outcome run = RunProgram(c.command.front(), {c.command.begin() + 1, c.command.end()}, c.environment,
                                   logs_, options);
    ASSERT_FALSE(run.timedOut) << "blocked; standard error so far: " << run.err;
    EXPECT_EQ(run.signal, 0) << "ended by a signal; standard error: " << run.err;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (!c.message.empty()) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    for (std::size_t i = 0; i < c.unchanged.size(); ++i) {
      EXPECT_EQ(Snapshot(folder_ / c.unchanged[i]), before[i]) << c.unchanged[i];
    }
    if (!c.made.empty()) {
      EXPECT_EQ(Slurp(folder_ / c.made).rfind(c.made.ends_with(".png") ? "\x89PNG" : "Job", 0), 0u)
          << c.made << " holds no new picture or job";
    }
    EXPECT_EQ(Listing(folder_), expectedListing) << "a temporary file was left, or a file made or lost";
    if (c.command[1] == "info" && c.exitCode == 0) {
      EXPECT_NE(run.out.find("m\xEF\xBF\xBDsure\xEF\xBF\xBD.job"), std::string::npos)
          << "each byte that is not UTF-8 is U+FFFD in the JSON: " << run.out;
    }
  }
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null was replaced";
}

}  // namespace
