// Starting one of the system's programs as a user would, for the tests that
// judge the programs from outside: what it printed, how it ended, and the
// files it left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli::test {

struct Outcome {
  int exitCode = -1;  // 128 + the signal for a program killed by one
  int signal = 0;     // the signal that ended it, 0 when it exited
  bool timedOut = false;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::optional<std::uint64_t> fileSizeBytes;  // RLIMIT_FSIZE
  std::optional<std::uint64_t> memoryBytes;    // RLIMIT_AS
  int timeoutMs = 60000;                       // then killed, and timedOut set
  std::filesystem::path workingFolder;         // empty: the test's own
};

// Runs `program` with `arguments` in an environment without any display or
// chosen Qt platform, plus `extraEnvironment` ("NAME=value"); standard input
// is /dev/null, the output is collected through files in `folder` (removed
// again).
Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& extraEnvironment, const std::filesystem::path& folder,
                   const RunOptions& options = {});

// The names of the entries of `folder`.
std::set<std::string> Names(const std::filesystem::path& folder);

// The bytes of a file; empty for a missing one.
std::string Slurp(const std::filesystem::path& path);

// Every "{dir}" in `text` replaced by `folder`.
std::string Expand(std::string text, const std::filesystem::path& folder);

}  // namespace cli::test
