// The viewer's per-user settings survive a restart, keep what a person
// wrote into the file, and never stop the viewer when damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "viewer_ui/viewer_settings.h"

namespace viewer_ui {
namespace {

namespace fs = std::filesystem;

class ViewerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds the process id and the test name, so separate tests and concurrent
    // runs never share files. Leftovers from an earlier run are removed first.
    root_ = fs::temp_directory_path() /
            ("viewer-settings-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    // Owner rights are restored before removal so that remove_all can enter every folder. Errors
    // are ignored so teardown itself never fails.
    fs::permissions(root_, fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path root_;
};

TEST_F(ViewerSettingsTest, ReadsTheColourMapOrFallsBackToShading) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    viewer::ColorMap map;
  };
  // Section, key and value all match in any letter case. An unknown name or damaged text falls
  // back to Shading, just as a missing file does.
  const Case cases[] = {
      {"no file", nullptr, viewer::ColorMap::Shading},
      {"viridis", "[View]\r\nColorMap=viridis\r\n", viewer::ColorMap::Viridis},
      {"any letter case", "[view]\r\ncolormap=GREY\r\n", viewer::ColorMap::Grey},
      {"unknown name", "[View]\r\nColorMap=rainbow\r\n", viewer::ColorMap::Shading},
      {"binary rubbish", "\x01\xff[View\r\n=\r\n", viewer::ColorMap::Shading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = ViewerSettingsFile(root_);
    // Each case starts with no file, so the previous case's text cannot affect it.
    fs::remove(file);
    if (c.text != nullptr) std::ofstream(file, std::ios::binary) << c.text;
    EXPECT_EQ(ReadViewerSettings(file).ColorMap, c.map);
  }
}

TEST_F(ViewerSettingsTest, WritingKeepsOtherLinesAndMakesTheFolder) {
  // Neither folder exists yet; writing must create both.
  const fs::path file = ViewerSettingsFile(root_ / "new" / "folder");
  ASSERT_TRUE(WriteViewerSettings(file, {viewer::ColorMap::Viridis}));
  EXPECT_EQ(ReadViewerSettings(file).ColorMap, viewer::ColorMap::Viridis);

  const fs::path kept = ViewerSettingsFile(root_);
  std::ofstream(kept, std::ios::binary) << "; my notes\r\n[View]\r\nColorMap=grey\r\nZoom=Fit\r\n";
  ASSERT_TRUE(WriteViewerSettings(kept, {viewer::ColorMap::Viridis}));
  // Only the ColorMap value changes. The note line, the Zoom key and the CRLF line ends stay byte
  // for byte.
  EXPECT_EQ(Slurp(kept), "; my notes\r\n[View]\r\nColorMap=viridis\r\nZoom=Fit\r\n");
}

TEST_F(ViewerSettingsTest, ASettingsFileThatCannotBeReadIsReportedAndLeftAlone) {
  // A folder where the file should be: reading fails for another reason
  // than a missing file, so nothing may be written over it.
  const fs::path file = ViewerSettingsFile(root_);
  fs::create_directories(file / "inside");
  const ini::IoResult result = WriteViewerSettings(file, {viewer::ColorMap::Viridis});
  // The result converts to false on failure and carries a message saying why.
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.message.empty());
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  EXPECT_EQ(ReadViewerSettings(file).ColorMap, viewer::ColorMap::Shading);
}

}  // namespace
}  // namespace viewer_ui
