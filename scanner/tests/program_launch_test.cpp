#include "scanner/program_launch.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace scanner {
namespace {

// Children of this process that have ended and were never waited for.
int ZombieChildren() {
  int zombies = 0;
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    // "pid (name) state ppid ...": the name may hold blanks, so read after ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) continue;
    const char state = text[close + 2];
    const std::size_t ppidStart = close + 4;
    const std::string ppid = text.substr(ppidStart, text.find(' ', ppidStart) - ppidStart);
    if (state == 'Z' && ppid == self) ++zombies;
  }
  return zombies;
}

TEST(LaunchProgram, CollectsTheProgramsItStartedOnceTheyEnded) {
  ASSERT_TRUE(LaunchProgram("/bin/true", {}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ZombieChildren() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(ZombieChildren(), 1) << "the first program never ended";
  // A script run starts the viewer again after every repetition.
  ASSERT_TRUE(LaunchProgram("/bin/sleep", {"1"}));
  EXPECT_EQ(ZombieChildren(), 0);
}

TEST(LaunchProgram, SaysWhenTheProgramCannotBeStarted) {
  EXPECT_FALSE(LaunchProgram("/nonexistent/viewer", {"job.job"}));
}

}  // namespace
}  // namespace scanner
