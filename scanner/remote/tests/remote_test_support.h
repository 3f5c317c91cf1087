// What the automation tests share: a private runtime folder per test, a
// stand-in for the window that records every call, and ways to talk to a
// server that lives in this thread's event loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "scanner/remote_commands.h"

namespace scanner::test {

// Points XDG_RUNTIME_DIR at a fresh folder of the test's own (mode 0700)
// and puts the old value back afterwards.
class RuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const std::filesystem::path& Runtime() const { return runtime_; }

 private:
  std::filesystem::path runtime_;
  std::optional<std::string> saved_;
};

struct Call {
  std::string method;
  std::string argument;  // the text, or "0"/"1" for ShowWindow
  bool operator==(const Call&) const = default;
};

// Answers each command with its own result, so a reply shows which method
// it came from. `whileRunning` is what the run does meanwhile (the window
// processes events there).
class RecordingCommands : public RemoteCommands {
 public:
  static constexpr std::int64_t kShowResult = 11;
  static constexpr std::int64_t kOpenResult = 12;
  static constexpr std::int64_t kSaveResult = 13;
  static constexpr std::int64_t kCloseResult = 14;
  static constexpr std::int64_t kRunResult = 15;
  static constexpr std::int64_t kStopResult = 16;
  static constexpr std::int64_t kViewerResult = -17;  // the viewer's exit code, any int

  std::int64_t ShowWindow(bool show) override;
  std::int64_t OpenJob(const std::string& path) override;
  std::int64_t SaveJob() override;
  std::int64_t CloseJob() override;
  std::int64_t RunJob() override;
  std::int64_t StopJob() override;
  std::int64_t RunViewer(const std::string& argument) override;

  std::vector<Call> calls;
  std::function<void()> whileRunning;
  std::function<void()> whileStopping;
};

// Serves events until `done` holds or `timeoutMs` passes; whether it held.
bool ServeUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// Runs `work` on another thread while this one serves events, and gives
// what it returned.
template <typename Work>
auto WhileServing(Work work) -> decltype(work()) {
  auto future = std::async(std::launch::async, std::move(work));
  EXPECT_TRUE(ServeUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return future.get();
}

// Connects to `socket`, sends `bytes` and collects what comes back until
// the server closes the connection or a whole reply frame arrived.
std::vector<std::uint8_t> RawExchange(const std::filesystem::path& socket, const std::vector<std::uint8_t>& bytes,
                                      bool closeAfterSending = false);

struct ProgramOutcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs a program while this thread serves events (the server lives here);
// `started` learns its process id.
ProgramOutcome RunServed(const std::string& program, const std::vector<std::string>& arguments,
                         const std::function<void(std::int64_t)>& started = {});

}  // namespace scanner::test
