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
    root_ = fs::temp_directory_path() /
            ("viewer-folders-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "settings");
  }
  void TearDown() override {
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
  EXPECT_EQ(folders.WorkingDir(), fs::path(working.string() + "/"));
  const fs::path jobs = folders.SubFolder("Jobs");
  EXPECT_EQ(jobs, working / "Jobs");
  EXPECT_TRUE(fs::is_directory(jobs));
  EXPECT_TRUE(fs::is_directory(folders.SubFolder("Export")));
}

TEST_F(WorkingFolderTest, SubFoldersFallBackToTheWorkingFolder) {
  // Working folder = settings folder: nothing is made there.
  const WorkingFolders same(root_.string() + "/settings/", root_.string() + "/settings/");
  EXPECT_EQ(same.SubFolder("Import"), root_ / "settings");
  EXPECT_FALSE(fs::exists(root_ / "settings" / "Import"));

  // A sub-folder that cannot be made: a plain file is in the way.
  std::ofstream(root_ / "Macros") << "not a folder";
  const WorkingFolders blocked(root_.string() + "/", root_.string() + "/settings/");
  EXPECT_EQ(blocked.SubFolder("Macros"), root_);
}

}  // namespace
}  // namespace viewer_ui
