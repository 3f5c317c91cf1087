/*
 * Tests IniFile Load and Save against real files, giving each test a fresh temporary folder that
 * TearDown removes. One test edits, saves and reloads a file and compares the exact bytes. Others
 * force failures: a missing file, a folder where the file should be, a read-only folder and a file
 * size limit. For the save failures, ExpectSaveFails checks the message, that the old bytes are
 * unchanged and that no extra file was left. The last test saves through a symbolic link and
 * checks the target's contents and mode.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ini/ini_file.h"

namespace {

namespace fs = std::filesystem;
using ini::IniFile;
using Names = std::vector<std::string>;

// The bytes each save test starts from and expects to find unchanged after a failed save.
constexpr const char* kOldText = "[Old]\r\nKeep=me\r\n";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sorted names in folder; empty when the folder does not exist.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads keep a missing folder from throwing; the loop then ends at once with
  // no names.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a folder of its own, removed afterwards.
class IniFileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ini-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // Write and search rights are restored first, since a test may leave the folder read-only and
    // remove_all would then fail.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  // A failed save must name the file, leave what was there and leave no
  // temporary file behind.
  void ExpectSaveFails(const fs::path& target, const std::string& reason) {
    const std::vector<std::string> before = Listing(target.parent_path());
    // Empty when the target is missing or is a folder.
    const std::string oldBytes = fs::is_regular_file(target) ? ReadBytes(target) : "";
    IniFile file = IniFile::Parse(kOldText);
    // 4096 bytes make the new document larger than the 1024-byte file size limit set in
    // SaveCutShortKeepsTheOldFile.
    file.WriteString("New", "Text", std::string(4096, 'x'));

    const ini::IoResult result = file.Save(target);
    EXPECT_FALSE(result.ok);
    // rfind at position 0 checks that the message starts with this text, so the reason may be
    // followed by more.
    EXPECT_EQ(result.message.rfind("Could not write to " + target.string() + ": " + reason, 0), 0u) << result.message;
    if (fs::is_regular_file(target)) {
      EXPECT_EQ(ReadBytes(target), oldBytes);
    }
    // An unchanged listing shows no temporary file was left beside the target.
    EXPECT_EQ(Listing(target.parent_path()), before);
  }

  fs::path folder_;
};

TEST_F(IniFileIo, EditSaveReloadKeepsOrderCommentsAndCrLf) {
  const fs::path path = folder_ / "scanner.ini";
  WriteBytes(path, "; kept\n[Zeta]\nb=2\na=1\n\n[Alpha]\n# also kept\nc=3\n");
  IniFile file;
  ASSERT_TRUE(file.Load(path).ok);
  file.WriteInteger("zeta", "Mid", 7);
  file.WriteString("Beta", "New", "x");
  file.DeleteKey("Alpha", "c");

  const ini::IoResult saved = file.Save(path);
  ASSERT_TRUE(saved.ok) << saved.message;
  // Mid lands after a=1 and ahead of Zeta's blank line. Deleting c leaves "# also kept" as Alpha's
  // last line, so a blank line is added before the appended [Beta]. Every LF comes back as CR LF.
  EXPECT_EQ(ReadBytes(path),
            "; kept\r\n[Zeta]\r\nb=2\r\na=1\r\nMid=7\r\n\r\n[Alpha]\r\n# also kept\r\n\r\n"
            "[Beta]\r\nNew=x\r\n");

  IniFile reloaded;
  ASSERT_TRUE(reloaded.Load(path).ok);
  EXPECT_EQ(reloaded.ReadSections(), (Names{"Zeta", "Alpha", "Beta"}));
  EXPECT_EQ(reloaded.ReadSection("Zeta"), (Names{"b", "a", "Mid"}));
  EXPECT_EQ(reloaded.ReadInteger("ZETA", "mid", 0), 7);
  EXPECT_EQ(reloaded.Serialise(), ReadBytes(path));
}

TEST_F(IniFileIo, LoadFailureEmptiesTheDocumentAndSaysWhy) {
  IniFile file = IniFile::Parse("[A]\nx=1\n");
  const fs::path missing = folder_ / "missing.ini";
  const ini::IoResult result = file.Load(missing);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(result.message, "Could not read " + missing.string() + ": No such file or directory");
  EXPECT_TRUE(file.ReadSections().empty());

  // Loading a folder fails with a message of its own rather than an empty document.
  const ini::IoResult folderResult = file.Load(folder_);
  EXPECT_FALSE(folderResult.ok);
  EXPECT_EQ(folderResult.message, "Could not read " + folder_.string() + ": it is a folder, not a file");
}

TEST_F(IniFileIo, SaveFailsCleanlyWhenTheTargetCannotBeReplaced) {
  fs::create_directory(folder_ / "settings.ini");
  ExpectSaveFails(folder_ / "settings.ini", "it is a folder, not a file");
  ExpectSaveFails(folder_ / "absent" / "settings.ini", "No such file or directory");
}

TEST_F(IniFileIo, SaveIntoReadOnlyFolderKeepsTheOldFile) {
  const fs::path path = folder_ / "operator.ini";
  WriteBytes(path, kOldText);
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  // A user who may still write to the folder would make the save succeed, so the test is skipped.
  if (::access(folder_.c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user may write to read-only folders";
  }
  ExpectSaveFails(path, "Permission denied");
  EXPECT_EQ(ReadBytes(path), kOldText);
}

// Runs out of room halfway through the new file, the way a full disk does,
// which even a privileged user cannot get past.
TEST_F(IniFileIo, SaveCutShortKeepsTheOldFile) {
  const fs::path path = folder_ / "manager.ini";
  WriteBytes(path, kOldText);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ is ignored, so going over the limit makes the write fail instead of killing the test
  // process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ExpectSaveFails(path, "File too large");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(ReadBytes(path), kOldText);
}

TEST_F(IniFileIo, SaveKeepsModeAndFollowsLinks) {
  const fs::path real = folder_ / "real.ini";
  const fs::path link = folder_ / "link.ini";
  WriteBytes(real, kOldText);
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, link);

  IniFile file = IniFile::Parse(kOldText);
  file.WriteString("Old", "Keep", "changed");
  ASSERT_TRUE(file.Save(link).ok);

  // The link is still a link, so the save replaced its target rather than the link itself.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), "[Old]\r\nKeep=changed\r\n");
  // The replaced file keeps the target's original mode.
  EXPECT_EQ(fs::status(real).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
