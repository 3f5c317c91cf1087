#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "remote_test_support.h"
#include "scanner/instance_lock.h"

extern char** environ;

namespace scanner::test {
namespace {

namespace fs = std::filesystem;

using InstanceLockTest = RuntimeFolderTest;

std::optional<std::string> RefusalOf(std::int32_t probePort) {
  std::string refusal;
  const std::optional<TInstanceLock> lock = TInstanceLock::Take(probePort, refusal);
  if (lock) return std::nullopt;
  return refusal;
}

TEST_F(InstanceLockTest, OneScannerPerProbePort) {
  // ProbePort 1 is LPT1; every other value drives LPT2, so 0 and 2 are the
  // same port and must exclude each other.
  struct Case {
    std::int32_t held;
    std::int32_t second;
    std::optional<std::string> refusal;
  } const cases[] = {
      {1, 1, "Scanner application is already running on the LPT1 port."},
      {2, 2, "Scanner application is already running on the LPT2 port."},
      {0, 2, "Scanner application is already running on the LPT2 port."},
      {2, 888, "Scanner application is already running on the LPT2 port."},
      {1, 2, std::nullopt},
      {2, 1, std::nullopt},
      {0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " then " + std::to_string(c.second));
    std::string refusal;
    const std::optional<TInstanceLock> first = TInstanceLock::Take(c.held, refusal);
    ASSERT_TRUE(first) << refusal;
    EXPECT_EQ(first->LockFile(), Runtime() / ("ScannerMutex" + std::to_string(first->Lpt())));
    EXPECT_EQ(RefusalOf(c.second), c.refusal);
  }
  // Each holder let go when it ended.
  EXPECT_EQ(RefusalOf(1), std::nullopt);
  EXPECT_EQ(RefusalOf(2), std::nullopt);
}

TEST_F(InstanceLockTest, ChangingThePortHoldsTheNewOneBeforeLettingTheOldGo) {
  std::string refusal;
  std::optional<TInstanceLock> lock = TInstanceLock::Take(1, refusal);
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->ChangePort(2), std::nullopt);
  EXPECT_EQ(lock->Lpt(), 2);
  EXPECT_EQ(RefusalOf(1), std::nullopt);
  EXPECT_EQ(RefusalOf(0), "Scanner application is already running on the LPT2 port.");

  // The other port is taken: the old one stays held.
  std::optional<TInstanceLock> other = TInstanceLock::Take(1, refusal);
  ASSERT_TRUE(other);
  EXPECT_EQ(lock->ChangePort(1), "Scanner application is already running on the LPT1 port.");
  EXPECT_EQ(lock->Lpt(), 2);
  EXPECT_EQ(RefusalOf(2), "Scanner application is already running on the LPT2 port.");
}

// The system drops the lock of a program however it ends; a crashed
// scanner must not lock its port out until the next log-in.
TEST_F(InstanceLockTest, AKilledHolderLetsThePortGo) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    std::string refusal;
    const std::optional<TInstanceLock> lock = TInstanceLock::Take(1, refusal);
    const char state = lock ? 'h' : 'r';
    if (::write(ready[1], &state, 1) != 1) ::_exit(3);
    while (true) ::pause();
  }
  ::close(ready[1]);
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(state, 'h');
  EXPECT_EQ(RefusalOf(1), "Scanner application is already running on the LPT1 port.");
  ::kill(holder, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_EQ(RefusalOf(1), std::nullopt);
}

// A viewer the scanner started may outlive it; it must not keep the port.
TEST_F(InstanceLockTest, AProgramTheHolderStartedDoesNotKeepThePort) {
  pid_t child = 0;
  {
    std::string refusal;
    const std::optional<TInstanceLock> lock = TInstanceLock::Take(2, refusal);
    ASSERT_TRUE(lock) << refusal;
    char sleepProgram[] = "/bin/sleep";
    char seconds[] = "30";
    char* arguments[] = {sleepProgram, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&child, sleepProgram, nullptr, nullptr, arguments, environ), 0);
  }
  // The child lets go of inherited files a moment after the spawn
  // returns; a child that kept the lock would hold it for its 30 s.
  bool free = false;
  for (int attempt = 0; attempt < 200 && !free; ++attempt) {
    free = !RefusalOf(2).has_value();
    if (!free) ::usleep(10 * 1000);
  }
  EXPECT_TRUE(free);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST_F(InstanceLockTest, APortThatCannotBeHeldIsRefusedWithTheReason) {
  fs::permissions(Runtime(), fs::perms::owner_all | fs::perms::group_write);
  EXPECT_EQ(RefusalOf(1), "The LPT1 port cannot be reserved for this scanner: the runtime folder " +
                              Runtime().string() + " is open to other users (its mode must be 0700).");
  fs::permissions(Runtime(), fs::perms::owner_all);
  fs::create_directory(Runtime() / "ScannerMutex2");
  const std::optional<std::string> refusal = RefusalOf(2);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->rfind("The LPT2 port cannot be reserved for this scanner: " +
                               (Runtime() / "ScannerMutex2").string() + ": ", 0), 0u) << *refusal;
}

}  // namespace
}  // namespace scanner::test
