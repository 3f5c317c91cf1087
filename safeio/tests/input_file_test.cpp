// Input is read only from regular files, and opening never waits.
#include "safeio/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets its own fresh temporary folder, removed afterwards.
class InputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "safeio-in-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

// A FIFO without a writer blocks a plain open for ever; the table runs in
// this one thread, so a hang here fails the test by its time-out.
TEST_F(InputFileTest, ReadsRegularFilesAndRefusesTheRestAtOnce) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> arrange;
    std::uint64_t maxBytes;
    bool ok;
    std::string reasonOrContent;
  };
  // Each case gives a path, a maxBytes limit and either the expected content or a fragment of the
  // refusal reason.
  const Case cases[] = {
      {"file", [](const fs::path& f) { std::ofstream(f / "a.ini") << "[A]\nB=1\n"; return f / "a.ini"; }, 100, true,
       "[A]\nB=1\n"},
      {"empty file", [](const fs::path& f) { std::ofstream(f / "a.ini"); return f / "a.ini"; }, 100, true, ""},
      {"file of exactly the limit", [](const fs::path& f) { std::ofstream(f / "a.ini") << "12345"; return f / "a.ini"; },
       5, true, "12345"},
      {"link to a file",
       [](const fs::path& f) {
         std::ofstream(f / "a.ini") << "x";
         fs::create_symlink("a.ini", f / "l.ini");
         return f / "l.ini";
       },
       100, true, "x"},
      {"file over the limit", [](const fs::path& f) { std::ofstream(f / "a.ini") << "123456"; return f / "a.ini"; }, 5,
       false, "larger than 5 bytes"},
      {"FIFO", [](const fs::path& f) { ::mkfifo((f / "p").c_str(), 0600); return f / "p"; }, 100, false, "FIFO"},
      {"link to a FIFO",
       [](const fs::path& f) {
         ::mkfifo((f / "p").c_str(), 0600);
         fs::create_symlink("p", f / "l");
         return f / "l";
       },
       100, false, "FIFO"},
      {"device that never ends", [](const fs::path&) { return fs::path("/dev/zero"); }, 100, false, "device"},
      {"folder", [](const fs::path& f) { return f; }, 100, false, "folder"},
      {"missing", [](const fs::path& f) { return f / "none.ini"; }, 100, false, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied between cases, because mkfifo and create_symlink fail on a name that is already
    // there.
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    // Starting from "stale" shows that ReadWholeFile replaces the output on every path, failures
    // included.
    std::string content = "stale";
    const safeio::Outcome outcome = safeio::ReadWholeFile(c.arrange(folder_), content, c.maxBytes);
    EXPECT_EQ(outcome.Ok(), c.ok) << outcome.Reason();
    if (c.ok) {
      EXPECT_EQ(content, c.reasonOrContent);
    } else {
      EXPECT_NE(outcome.Reason().find(c.reasonOrContent), std::string::npos) << outcome.Reason();
      // A refusal must leave the output empty, not holding part of a file.
      EXPECT_EQ(content, "");
    }
  }
}

}  // namespace
