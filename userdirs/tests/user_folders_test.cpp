/*
 * Tests the order of precedence of SettingsFolder and ProgramFilesFolder. Each table row starts
 * from a cleared environment, sets only the five variables the functions read, and compares the
 * returned path as text. The fixture records the variables in SetUp in kVariables' order, and
 * TearDown restores them by index, so saved_ and kVariables must stay in step.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "userdirs/user_folders.h"

namespace userdirs {
namespace {

namespace fs = std::filesystem;

// Every variable the folders depend on; each case starts from none of them
// set and the test's own environment is put back afterwards.
const char* const kVariables[] = {"SCANNER_CONFIG_DIR", "SCANNER_DATA_DIR", "XDG_CONFIG_HOME",
                                  "XDG_DATA_HOME", "HOME"};

class UserFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // An unset variable is stored as nullopt so that TearDown unsets it instead of setting it to
      // an empty string.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) Set(kVariables[i], saved_[i]);
  }
  // nullopt unsets the variable; an empty string is set as empty, which both functions under test
  // treat as unset.
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  static void ClearAll() {
    for (const char* name : kVariables) ::unsetenv(name);
  }
  std::vector<std::optional<std::string>> saved_;
};

// The fields are in kVariables' order, and rows fill them by position; an empty optional leaves
// that variable unset.
struct Env {
  std::optional<std::string> configDir, dataDir, xdgConfig, xdgData, home;
};

TEST_F(UserFoldersTest, SettingsFolderTakesSwitchThenVariableThenXdgThenHome) {
  struct Case {
    const char* name;
    std::optional<fs::path> commandLine;
    Env env;
    std::string expected;
  };
  // "{}" leaves a variable unset, while the row "empty variable is unset" sets SCANNER_CONFIG_DIR
  // to "" to show that it falls through to XDG_CONFIG_HOME; the last row checks that
  // SCANNER_DATA_DIR has no effect here.
  const Case cases[] = {
      {"switch wins over everything", fs::path("/tmp/from-switch"),
       {"/tmp/from-env", {}, "/tmp/xdg", {}, "/home/u"}, "/tmp/from-switch/"},
      {"switch keeps its separator", fs::path("/tmp/sw/"), {}, "/tmp/sw/"},
      {"empty switch is no switch", fs::path(""), {"/tmp/from-env", {}, {}, {}, {}}, "/tmp/from-env/"},
      {"variable over xdg", std::nullopt, {"/tmp/from-env", {}, "/tmp/xdg", {}, "/home/u"},
       "/tmp/from-env/"},
      {"empty variable is unset", std::nullopt, {"", {}, "/tmp/xdg", {}, "/home/u"},
       "/tmp/xdg/kestra-station/"},
      {"relative xdg is ignored", std::nullopt, {{}, {}, "rel/xdg", {}, "/home/u"},
       "/home/u/.config/kestra-station/"},
      {"home", std::nullopt, {{}, {}, {}, {}, "/home/u"}, "/home/u/.config/kestra-station/"},
      {"nothing set", std::nullopt, {}, "./"},
      {"data variable does not move settings", std::nullopt, {{}, "/tmp/data", {}, {}, "/home/u"},
       "/home/u/.config/kestra-station/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first keeps a variable from an earlier row or from the outer environment out of
    // this row.
    ClearAll();
    Set("SCANNER_CONFIG_DIR", c.env.configDir);
    Set("SCANNER_DATA_DIR", c.env.dataDir);
    Set("XDG_CONFIG_HOME", c.env.xdgConfig);
    Set("XDG_DATA_HOME", c.env.xdgData);
    Set("HOME", c.env.home);
    // Comparing as text makes a missing or doubled trailing separator fail the row.
    EXPECT_EQ(SettingsFolder(c.commandLine).string(), c.expected);
  }
}

TEST_F(UserFoldersTest, ProgramFilesFolderTakesVariableThenXdgThenHome) {
  struct Case {
    const char* name;
    Env env;
    std::string expected;
  };
  // The "home" row gives HOME with a trailing slash and still expects a single separator, because
  // fs::path's operator/ adds none after an existing one.
  const Case cases[] = {
      {"variable over xdg", {{}, "/tmp/data", {}, "/tmp/xdgdata", "/home/u"}, "/tmp/data/"},
      {"xdg over home", {{}, {}, {}, "/tmp/xdgdata", "/home/u"}, "/tmp/xdgdata/kestra-station/"},
      {"relative xdg is ignored", {{}, {}, {}, "xdgdata", "/home/u"},
       "/home/u/.local/share/kestra-station/"},
      {"home", {{}, {}, {}, {}, "/home/u/"}, "/home/u/.local/share/kestra-station/"},
      {"nothing set", {}, "./"},
      {"settings variable does not move data", {"/tmp/cfg", {}, "/tmp/xdg", {}, "/home/u"},
       "/home/u/.local/share/kestra-station/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearAll();
    Set("SCANNER_CONFIG_DIR", c.env.configDir);
    Set("SCANNER_DATA_DIR", c.env.dataDir);
    Set("XDG_CONFIG_HOME", c.env.xdgConfig);
    Set("XDG_DATA_HOME", c.env.xdgData);
    Set("HOME", c.env.home);
    // The same rows, read with SCANNER_CONFIG_DIR and XDG_CONFIG_HOME set, show that the settings
    // variables never move this folder.
    EXPECT_EQ(ProgramFilesFolder().string(), c.expected);
  }
}

}  // namespace
}  // namespace userdirs
