// The viewer's folders come from the station's settings, as the scanner's do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "viewer_ui/working_folder.h"

namespace viewer_ui {
namespace {

namespace fs = std::filesystem;

class WorkingFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // gtest's random seed and the test name keep each test's folder apart.
    root_ = fs::temp_directory_path() /
            ("viewer-folders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "settings");
  }
  void TearDown() override {
    // The variable is cleared so a later test does not inherit this test's settings folder.
    unsetenv("SCANNER_CONFIG_DIR");
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(WorkingFolderTest, WorkingFolderNamedInScannerIniIsMadeAndUsed) {
  const fs::path working = root_ / "work";
  std::ofstream(root_ / "settings" / "scanner.ini")
      << "[OperatorSettings]\r\nWorkingDir=" << working.string() << "/\r\n";
  setenv("SCANNER_CONFIG_DIR", (root_ / "settings").c_str(), 1);
  const WorkingFolders folders = WorkingFolders::FromSettings();
  // The trailing slash written into WorkingDir is kept in the returned path.
  EXPECT_EQ(folders.WorkingDir(), fs::path(working.string() + "/"));
  const fs::path jobs = folders.SubFolder("Jobs");
  EXPECT_EQ(jobs, working / "Jobs");
  // SubFolder creates the folder it returns, directly under the working folder.
  EXPECT_TRUE(fs::is_directory(jobs));
  EXPECT_TRUE(fs::is_directory(folders.SubFolder("Export")));
}

TEST_F(WorkingFolderTest, OperatorFileNamedInScannerIniDecidesAndAMissingFolderFallsBack) {
  const fs::path settings = root_ / "settings";
  const fs::path named = root_ / "operator.ini";
  // A plain file named blocker means no folder can ever be made beneath it.
  std::ofstream(root_ / "blocker") << "a file, not a folder";
  struct Case {
    const char* name;
    std::string scannerIni;
    std::string operatorIni;  // written to root_/operator.ini when not empty
    fs::path expected;
  };
  // An existing named operator file overrides the WorkingDir in scanner.ini, and a slash is
  // appended to its path. If the named file is missing, scanner.ini's own value is used. When no
  // folder can be made or none is named, the settings folder with a slash is the result.
  const Case cases[] = {
      {"named file gives the folder",
       "[General]\r\nOperatorSettings=" + named.string() + "\r\n[OperatorSettings]\r\nWorkingDir=" +
           (root_ / "ignored").string() + "\r\n",
       "[OperatorSettings]\r\nWorkingDir=" + (root_ / "named-work").string() + "\r\n",
       fs::path((root_ / "named-work").string() + "/")},
      {"missing named file means scanner.ini",
       "[General]\r\nOperatorSettings=" + (root_ / "absent.ini").string() +
           "\r\n[OperatorSettings]\r\nWorkingDir=" + (root_ / "own-work").string() + "/\r\n",
       "", fs::path((root_ / "own-work").string() + "/")},
      {"folder that cannot be made", "[OperatorSettings]\r\nWorkingDir=" + (root_ / "blocker" / "w").string() + "\r\n",
       "", fs::path(settings.string() + "/")},
      {"no working folder", "", "", fs::path(settings.string() + "/")},
  };
  setenv("SCANNER_CONFIG_DIR", settings.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The named file is removed first, so it exists only in cases that supply its text.
    fs::remove(named);
    // scanner.ini is truncated, so each case sees only its own settings.
    std::ofstream(settings / "scanner.ini", std::ios::trunc) << c.scannerIni;
    if (!c.operatorIni.empty()) std::ofstream(named) << c.operatorIni;
    EXPECT_EQ(WorkingFolders::FromSettings().WorkingDir(), c.expected);
  }
  // The overridden WorkingDir from the first case was never created.
  EXPECT_FALSE(fs::exists(root_ / "ignored"));
}

TEST_F(WorkingFolderTest, SubFoldersFallBackToTheWorkingFolder) {
  // Working folder = settings folder: nothing is made there.
  const WorkingFolders same(root_.string() + "/settings/", root_.string() + "/settings/");
  // When the working folder is the settings folder, SubFolder returns that folder and creates
  // nothing inside it.
  EXPECT_EQ(same.SubFolder("Import"), root_ / "settings");
  EXPECT_FALSE(fs::exists(root_ / "settings" / "Import"));

  // A sub-folder that cannot be made: a plain file is in the way.
  std::ofstream(root_ / "Macros") << "not a folder";
  const WorkingFolders blocked(root_.string() + "/", root_.string() + "/settings/");
  // When the sub-folder cannot be made, the working folder itself is returned, without its
  // trailing slash.
  EXPECT_EQ(blocked.SubFolder("Macros"), root_);
}

}  // namespace
}  // namespace viewer_ui
