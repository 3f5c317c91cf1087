// A file is replaced whole or not at all, whatever stands at its name.
#include "safeio/file_replacement.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted so that two listings compare equal whatever order the folder yields them in; names with a
// leading dot are included, so a leftover temporary shows up.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ok stays false when the child could not report at all.
struct ChildOutcome {
  bool ok = false;
  std::string reason;
};

// Runs the replacement in a child process, so that limits and a changed
// user stay there; the child reports through a pipe.
ChildOutcome ReplaceInChild(const fs::path& target, const std::string& content, std::optional<rlim_t> fileSizeLimit,
                            bool asOtherUser) {
  std::array<int, 2> pipe{};
  if (::pipe(pipe.data()) != 0) return {false, "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    // With SIGXFSZ ignored, passing RLIMIT_FSIZE makes the write fail with EFBIG instead of
    // killing the child, so the limit case gets a reason to check.
    safeio::IgnoreFileSizeSignal();
    if (fileSizeLimit) {
      // Soft and hard limit are the same, so the child cannot raise the limit again.
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Only root can switch users, and root ignores folder permissions; running as nobody makes the
    // read-only folder refuse. Exit status 3 means the switch failed.
    if (asOtherUser && ::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
    }
    // The report is one character, '1' for success or '0' for failure, followed by the reason
    // text.
    const safeio::Outcome outcome = safeio::ReplaceFile(target, std::as_bytes(std::span(content.data(), content.size())));
    const std::string report = (outcome ? "1" : "0") + outcome.Reason();
    const bool sent = ::write(pipe[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 4);
  }
  ::close(pipe[1]);
  std::string report;
  std::array<char, 512> buffer{};
  // Reads until end of file, which comes only once the child exits; the parent closed its own
  // write end first, or this read would never end.
  for (ssize_t got = 0; (got = ::read(pipe[0], buffer.data(), buffer.size())) > 0;) report.append(buffer.data(), static_cast<std::size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that crashed, exited with 3 or 4, or sent nothing is a failure carrying the raw wait
  // status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
    return {false, "child ended with status " + std::to_string(status)};
  }
  // The first character is the success flag; the rest is the reason, empty on success.
  return {report[0] == '1', report.substr(1)};
}

class FileReplacementTest : public ::testing::Test {
 protected:
  // mkdtemp creates the folder as 0700; 0755 lets a child running as nobody get through it to the
  // folders inside.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "safeio-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ::chmod(folder_.c_str(), 0755);
  }
  void TearDown() override {
    ::chmod((folder_ / "locked").c_str(), 0755);
    fs::remove_all(folder_);
  }

  fs::path folder_;
};

// Each case arranges a target, replaces it in a child, then checks the outcome, the content where
// it lands, and that no other name in the folder appeared or vanished.
TEST_F(FileReplacementTest, ReplacesWhatIsThereOrRefusesAndLeavesItAlone) {
  const std::string oldContent = "the old content, longer than the new";
  const std::string newContent = "new content";
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> arrange;  // returns the target named
    fs::path looked;        // where the content is checked, relative to the folder
    bool ok;
    std::string reason;     // fragment of the refusal
    // The sentinel "-" skips the content check for targets that are no regular file or do not
    // exist.
    std::string expected;   // content of `looked` afterwards; "-" when it is no file
    std::optional<rlim_t> fileSizeLimit = std::nullopt;
    bool asOtherUser = false;
  };
  const auto writeOld = [&](const fs::path& path) { std::ofstream(path, std::ios::binary) << oldContent; };
  // 247 + 4 = 251 bytes, so any temporary name formed by adding more than four bytes to this name
  // would pass the 255-byte limit on a file name.
  const std::string longName = std::string(247, 'n') + ".job";  // 251 bytes
  const Case cases[] = {
      {"new file", [](const fs::path& f) { return f / "a.job"; }, "a.job", true, "", newContent},
      {"existing file", [&](const fs::path& f) { writeOld(f / "a.job"); return f / "a.job"; }, "a.job", true, "",
       newContent},
      {"link: its target replaced, the link kept",
       [&](const fs::path& f) {
         writeOld(f / "real.job");
         fs::create_symlink("real.job", f / "link.job");
         return f / "link.job";
       },
       "real.job", true, "", newContent},
      {"dangling link: the file it names is made",
       [](const fs::path& f) {
         fs::create_symlink("made.job", f / "link.job");
         return f / "link.job";
       },
       "made.job", true, "", newContent},
      {"name of 251 bytes", [&](const fs::path& f) { writeOld(f / longName); return f / longName; }, longName, true, "",
       newContent},
      {"FIFO", [](const fs::path& f) { ::mkfifo((f / "fifo").c_str(), 0600); return f / "fifo"; }, "fifo", false,
       "FIFO", "-"},
      {"link to a FIFO",
       [](const fs::path& f) {
         ::mkfifo((f / "fifo").c_str(), 0600);
         fs::create_symlink("fifo", f / "link");
         return f / "link";
       },
       "fifo", false, "FIFO", "-"},
      {"device", [](const fs::path&) { return fs::path("/dev/null"); }, "", false, "device", "-"},
      {"folder", [](const fs::path& f) { fs::create_directory(f / "sub.job"); return f / "sub.job"; }, "sub.job", false,
       "folder", "-"},
      {"missing folder", [](const fs::path& f) { return f / "missing" / "a.job"; }, "missing", false,
       "No such file or directory", "-"},
      {"link loop",
       [](const fs::path& f) {
         fs::create_symlink("b", f / "a");
         fs::create_symlink("a", f / "b");
         return f / "a";
       },
       "a", false, "symbolic links", "-"},
      {"read-only folder",
       [&](const fs::path& f) {
         fs::create_directory(f / "locked");
         writeOld(f / "locked" / "a.job");
         ::chmod((f / "locked").c_str(), 0555);
         return f / "locked" / "a.job";
       },
       "locked/a.job", false, "Permission denied", oldContent, std::nullopt, true},
      {"file-size limit below the new content",
       [&](const fs::path& f) { writeOld(f / "a.job"); return f / "a.job"; }, "a.job", false, "File too large",
       oldContent, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from an empty folder; the chmod first lets remove_all empty a locked
    // folder.
    for (const auto& entry : fs::directory_iterator(folder_)) {
      ::chmod(entry.path().c_str(), 0755);
      fs::remove_all(entry.path());
    }
    const fs::path target = c.arrange(folder_);
    const std::vector<std::string> before = Listing(folder_);
    const ChildOutcome outcome = ReplaceInChild(target, newContent, c.fileSizeLimit, c.asOtherUser);
    EXPECT_EQ(outcome.ok, c.ok) << outcome.reason;
    // An empty reason fragment always matches, since find("") returns 0.
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
    if (c.expected != "-") {
      EXPECT_EQ(ReadBytes(folder_ / c.looked), c.expected);
    }
    std::vector<std::string> after = Listing(folder_);
    // On success the looked-at name may be new (a new file, or the file a dangling link names), so
    // it is dropped from both listings; any other difference is a leftover temporary or a changed
    // name.
    if (c.ok) after.erase(std::remove(after.begin(), after.end(), c.looked.string()), after.end());
    std::vector<std::string> expectedAfter = before;
    if (c.ok) expectedAfter.erase(std::remove(expectedAfter.begin(), expectedAfter.end(), c.looked.string()),
                                  expectedAfter.end());
    EXPECT_EQ(after, expectedAfter) << "a temporary file was left or a name changed";
    // Listing does not descend into subfolders, so the read-only folder is checked on its own:
    // only a.job may be there.
    if (fs::exists(folder_ / "locked")) {
      ::chmod((folder_ / "locked").c_str(), 0755);
      EXPECT_EQ(Listing(folder_ / "locked"), std::vector<std::string>{"a.job"});
    }
  }
  // When run as root, a replacement of /dev/null would have turned it into a regular file; it must
  // still be a character device.
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced by a file";
}

// A new file would get 0666 less the umask; the replacement must take the old file's 0600 instead.
TEST_F(FileReplacementTest, KeepsThePermissionsOfTheFileItReplaces) {
  const fs::path path = folder_ / "private.ini";
  std::ofstream(path) << "old";
  ::chmod(path.c_str(), 0600);
  const std::string content = "new";
  ASSERT_TRUE(safeio::ReplaceFile(path, std::as_bytes(std::span(content.data(), content.size()))));
  // Masking with perms::all leaves only permission bits, without type or unknown flags.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadBytes(path), "new");
}

TEST_F(FileReplacementTest, AFailedWriteCannotBeCommittedAndNothingIsLeft) {
  const fs::path path = folder_ / "a.job";
  std::ofstream(path) << "old";
  safeio::FileReplacement file;
  ASSERT_TRUE(file.Begin(path));
  ASSERT_TRUE(file.Write("part"));
  {
    // A second replacement of the same target is begun and dropped; its destructor discards its
    // content, so only the first one's bytes reach the file.
    safeio::FileReplacement dropped;
    ASSERT_TRUE(dropped.Begin(path));
    ASSERT_TRUE(dropped.Write("never kept"));
  }
  ASSERT_TRUE(file.Write(" and the rest"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadBytes(path), "part and the rest");
  // Commit closes the descriptor, so a second Commit finds none and fails with EBADF.
  EXPECT_FALSE(file.Commit()) << "a second commit must not succeed";
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"a.job"});
}

// A header mended after its data, on a file with and without a name of its
// own: the mended bytes land where they belong and appending goes on at
// the end.
TEST_F(FileReplacementTest, WritesOverEarlierBytesAndAppendsAfterThem) {
  const fs::path path = folder_ / "a.x3p";
  std::ofstream(path) << "old";
  safeio::FileReplacement file;
  ASSERT_TRUE(file.Begin(path));
  ASSERT_TRUE(file.Write("HEAD????data"));
  const std::string mended = "1234";
  ASSERT_TRUE(file.WriteAt(4, std::as_bytes(std::span(mended.data(), mended.size()))));
  file.StartFlush();
  // pwrite leaves the file offset at 12, so this appends after "data", giving 17 bytes.
  ASSERT_TRUE(file.Write("+tail"));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadBytes(path), "HEAD1234data+tail");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"a.x3p"});

  safeio::FileReplacement closed;
  // A replacement that was never begun has no descriptor, so WriteAt fails without writing.
  EXPECT_FALSE(closed.WriteAt(0, std::as_bytes(std::span(mended.data(), mended.size()))));
}

}  // namespace
