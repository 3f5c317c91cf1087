// Saving never leaves a half-written or lost job behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <iterator>
#include <string>
#include <vector>

#include "jobfile/job_io.h"
#include "jobfile/messages.h"
#include "jobfile/safe_write.h"

namespace {

namespace fs = std::filesystem;
using jobfile::ErrorCode;
using jobfile::TJob;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted names in the folder, so any temporary file left behind shows up as an extra entry.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A 2 x 2 job with four heights: 632 + 16 = 648 bytes once written.
TJob SmallJob() {
  TJob job;
  job.Name = "small";
  job.SetPointsY(2);
  job.SetPointsX(2);
  job.DataFlags = jobfile::kDataZ;
  job.Z = {1.0f, 2.0f, 3.0f, 4.0f};
  return job;
}

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern then names the new folder; a null result
    // fails the test before folder_ is set.
    std::string pattern = (fs::temp_directory_path() / "jobfile-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_F(SaveFile, ReplacesTheOldFileAndKeepsItsPermissions) {
  const fs::path path = folder_ / "job.job";
  // The old file gets mode 0640 so the test can see that the replacement takes over the old
  // permissions.
  std::ofstream(path) << "old content";
  ::chmod(path.c_str(), 0640);
  TJob job = SmallJob();
  ASSERT_TRUE(jobfile::SaveToFile(job, path).ok());
  EXPECT_EQ(ReadBytes(path).size(), 632u + 16u);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Only the job remains: the replacement leaves no temporary file beside it.
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"job.job"});
}

TEST_F(SaveFile, AFailedSaveLeavesTheOldFileAndTheJobAlone) {
  const fs::path path = folder_ / "job.job";
  std::ofstream(path) << "old content";
  // A folder named like a job, for the case where the target is a folder.
  fs::create_directory(folder_ / "folder.job");

  TJob inconsistent = SmallJob();
  // Z is now one short of the four points the grid needs.
  inconsistent.Z.pop_back();
  TJob good = SmallJob();
  jobfile::SaveOptions full = jobfile::ViewerSaveOptions();
  // full reports 647 free bytes, one fewer than the 648 SmallJob needs; roomy reports exactly 648;
  // the mount "/media/usb" is what the disk-full message quotes.
  full.diskSpace = [](const fs::path&) {
    return std::optional<jobfile::DiskSpace>(jobfile::DiskSpace{647, "/media/usb"});
  };
  jobfile::SaveOptions roomy = jobfile::ViewerSaveOptions();
  roomy.diskSpace = [](const fs::path&) {
    return std::optional<jobfile::DiskSpace>(jobfile::DiskSpace{648, "/media/usb"});
  };

  struct Case {
    const char* name;
    TJob job;
    fs::path target;
    jobfile::SaveOptions options;
    ErrorCode code;
    std::string message;
  };
  // Every case but the first uses roomy, so only the failure it names can trip.
  const Case cases[] = {
      {"one byte short of space", good, path, full, ErrorCode::DiskFull,
       "There is not enough disk space available on drive /media/usb."},
      {"an array that does not fit the grid", inconsistent, path, roomy, ErrorCode::InconsistentJob,
       "The job cannot be saved: Z holds 3 values but the job needs 4"},
      {"a folder in the way", good, folder_ / "folder.job", roomy, ErrorCode::WriteFailed,
       "Could not write to " + (folder_ / "folder.job").string() + ": it is a folder, not a file"},
      {"no such folder", good, folder_ / "missing" / "job.job", roomy, ErrorCode::WriteFailed,
       "Could not write to " + (folder_ / "missing" / "job.job").string() +
           ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, so after the failed save it can be compared with the case's job, which must be left
    // as it was.
    TJob job = c.job;
    const jobfile::Status status = jobfile::SaveToFile(job, c.target, c.options);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, c.code);
    EXPECT_EQ(status.error().message, c.message);
    EXPECT_TRUE(job == c.job);
    // The old file at path keeps its content in every case, even when another target was given.
    EXPECT_EQ(ReadBytes(path), "old content");
    EXPECT_EQ(Listing(folder_), (std::vector<std::string>{"folder.job", "job.job"}));
  }

  // Exactly enough room is enough.
  TJob job = good;
  // Exactly 648 free bytes is the boundary where the save must still succeed.
  EXPECT_TRUE(jobfile::SaveToFile(job, path, roomy).ok());
}

// A number the reader would refuse (NaN or infinity in the header or its
// extension) never reaches a file: the save is refused, in the writer's
// words, before the old file is touched, and the whole job is encoded the
// same way.
TEST_F(SaveFile, NumbersTheReaderRefusesAreNeverWritten) {
  const fs::path path = folder_ / "job.job";
  std::ofstream(path) << "old content";
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<void(TJob&)> spoil;
    std::string message;
  };
  const Case cases[] = {
      {"a Z factor that is not a number", [](TJob& job) { job.ZFactor = kNaN; },
       "The job cannot be saved: ZFactor is not a finite number"},
      {"an infinite radius factor", [](TJob& job) { job.RadiusFactor = -kInfinity; },
       "The job cannot be saved: RadiusFactor is not a finite number"},
      {"a lens range end that is not a number", [](TJob& job) { job.DistanceMax = kNaN; },
       "The job cannot be saved: DistanceMax is not a finite number"},
      {"an infinite start", [](TJob& job) { job.StartX = kInfinity; },
       "The job cannot be saved: StartX is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each bad number is tried with both option sets, since the scanner writes fields the viewer
    // leaves out.
    for (const jobfile::SaveOptions& options : {jobfile::ViewerSaveOptions(), jobfile::ScannerSaveOptions()}) {
      TJob job = SmallJob();
      c.spoil(job);
      const jobfile::Status status = jobfile::SaveToFile(job, path, options);
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().code, ErrorCode::InconsistentJob);
      EXPECT_EQ(status.error().message, c.message);
      // The refused save leaves the job unsaved and without a file name.
      EXPECT_FALSE(job.Saved);
      EXPECT_TRUE(job.FileName.empty());
      EXPECT_EQ(ReadBytes(path), "old content");
      EXPECT_EQ(Listing(folder_), std::vector<std::string>{"job.job"});
      // Encoding alone gives the same refusal, so it comes from encoding the job, not from writing
      // the file.
      const auto encoded = jobfile::EncodeJob(job, options, path);
      ASSERT_FALSE(encoded.ok());
      EXPECT_EQ(encoded.error().message, c.message);
    }
  }
  // A job with finite numbers, however odd, is written and reads back.
  TJob odd = SmallJob();
  // A negative but finite factor must pass the check and survive the round trip.
  odd.ZFactor = -0.5F;
  ASSERT_TRUE(jobfile::SaveToFile(odd, path).ok());
  TJob read;
  ASSERT_TRUE(jobfile::LoadFromFile(read, path, jobfile::ViewerLoadOptions()).ok());
  EXPECT_FLOAT_EQ(read.ZFactor, -0.5F);
}

// Any file a program writes (pictures, exports) is replaced the same way:
// whole, or not at all.
TEST_F(SaveFile, WritingAnyFileReplacesItWholeOrNotAtAll) {
  const fs::path path = folder_ / "picture.png";
  // 10000 bytes of old content, far longer than the new content, so a leftover tail would show in
  // the comparison.
  std::ofstream(path) << std::string(10000, 'x');
  ::chmod(path.c_str(), 0600);
  const std::string bytes = "a shorter new content";
  auto write = [](const fs::path& target, const std::string& content) {
    // Views the string's characters as bytes without copying them.
    return jobfile::WriteFileSafely(target, std::as_bytes(std::span(content.data(), content.size())));
  };
  ASSERT_TRUE(write(path, bytes).ok());
  EXPECT_EQ(ReadBytes(path), bytes);
  // The old file's 0600 mode is kept by the replacement.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  fs::create_directory(folder_ / "folder.png");
  struct Case {
    const char* name;
    fs::path target;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder in the way", folder_ / "folder.png", "it is a folder, not a file"},
      {"no such folder", folder_ / "missing" / "picture.png", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const jobfile::Status status = write(c.target, "new");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, ErrorCode::WriteFailed);
    // The message ends with the system's reason or, for a folder, the program's own wording.
    EXPECT_EQ(status.error().message, "Could not write to " + c.target.string() + ": " + c.reason);
    // The earlier file stays as written and no partial file appears beside it.
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(Listing(folder_), (std::vector<std::string>{"folder.png", "picture.png"}));
  }
}

}  // namespace
