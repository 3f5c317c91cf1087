/*
 * Tests RuntimeFolder against folders it must accept or refuse, by pointing XDG_RUNTIME_DIR or
 * TMPDIR into a fresh scratch folder. The fixture saves both variables in SetUp and puts them
 * back, or unsets them, in TearDown, then removes the scratch tree, so the environment and files a
 * test leaves behind are undone after it.
 */
#include "userdirs/runtime_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace userdirs {
namespace {

namespace fs = std::filesystem;

// Each case gets a scratch folder and its own XDG_RUNTIME_DIR and TMPDIR;
// the test's environment is put back afterwards.
class RuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::string pattern = (fs::temp_directory_path() / "runtime-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then names the folder it made, with mode
    // 0700.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      // A variable that was unset before the test is unset again, not set to an empty string.
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  fs::path scratch_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(RuntimeFolderTest, TakesOnlyAFolderNoOneElseCanReach) {
  fs::create_directory(scratch_ / "private");
  fs::permissions(scratch_ / "private", fs::perms::owner_all);
  fs::create_directory(scratch_ / "shared");
  // Group read and execute alone is enough to be refused: any bit of 077 fails the check.
  fs::permissions(scratch_ / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // A link to the accepted folder is still refused, because the check uses lstat and sees the link
  // itself, not its target.
  fs::create_directory_symlink(scratch_ / "private", scratch_ / "link");
  fs::create_directory(scratch_ / "file-parent");
  // A regular file: lstat succeeds on it, so the refusal is "is not a folder" rather than an lstat
  // error.
  std::ofstream(scratch_ / "file-parent" / "plain") << "x";
  struct Case {
    const char* xdg;
    std::string folder;  // empty: refused
    std::string error;
  } const cases[] = {
      {"private", (scratch_ / "private/").string(), ""},
      {"shared", "",
       "the runtime folder " + (scratch_ / "shared").string() + " is open to other users (its mode must be 0700)"},
      {"link", "", "the runtime folder " + (scratch_ / "link").string() + " is not a folder"},
      {"file-parent/plain", "", "the runtime folder " + (scratch_ / "file-parent/plain").string() + " is not a folder"},
      {"missing", "",
       "the runtime folder " + (scratch_ / "missing").string() + " cannot be used: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg);
    ::setenv("XDG_RUNTIME_DIR", (scratch_ / c.xdg).c_str(), 1);
    std::string error;
    const std::optional<fs::path> folder = RuntimeFolder(error);
    // value_or("") turns a refusal into an empty string, so one comparison covers both outcomes,
    // and the accepted case also checks the trailing separator.
    EXPECT_EQ(folder.value_or("").string(), c.folder);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(RuntimeFolderTest, WithoutTheVariableAFolderOfOurOwnIsMadeOnce) {
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", scratch_.c_str(), 1);
  const fs::path expected = scratch_ / ("kestra-station-" + std::to_string(::geteuid()));
  // The first pass makes the folder; the second finds it there (mkdir fails with EEXIST) and must
  // accept it as it is.
  for (int pass = 0; pass < 2; ++pass) {
    std::string error;
    EXPECT_EQ(RuntimeFolder(error).value_or("").string(), expected.string() + "/") << error;
    struct stat status {};
    ASSERT_EQ(::lstat(expected.c_str(), &status), 0);
    // Masking with 07777 keeps the setuid, setgid and sticky bits too, so only exactly 0700
    // passes.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
  }
  // Someone made it first, open to all: refused, not used.
  fs::permissions(expected, fs::perms::all);
  std::string error;
  EXPECT_EQ(RuntimeFolder(error), std::nullopt);
  EXPECT_EQ(error, "the runtime folder " + expected.string() + " is open to other users (its mode must be 0700)");
}

}  // namespace
}  // namespace userdirs
