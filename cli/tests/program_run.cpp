/*
 * Runs a program in a forked child with a cleaned environment, optional resource limits and a
 * chosen working folder, and collects what it printed and how it ended. RunProgram builds argv and
 * envp before forking, since the child may only make async-signal-safe calls before execve.
 * StartChild points standard input at /dev/null and output at two files in the caller's folder.
 * The parent polls until the child ends or the timeout passes, then reads both files back with
 * Slurp and removes them.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace cli::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    // The name is everything before the first '='; an entry with no '=' counts as a name in full.
    const std::string name = variable.substr(0, variable.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name.rfind("LYRANT_SIM_", 0) == 0) {
      continue;
    }
    environment.push_back(variable);
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// The pointers refer into `texts`, which must outlive them and not be resized; the trailing null
// ends the array, as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Between fork and exec only async-signal-safe calls: the test program
// runs threads of its own.
[[noreturn]] void StartChild(const char* program, char** argv, char** envp, const char* out, const char* err,
                             const RunOptions& options) {
  auto limit = [](int resource, std::uint64_t bytes) {
    // Soft and hard limits are set alike, so the program cannot raise them again.
    const rlimit value{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (::setrlimit(resource, &value) != 0) ::_exit(126);
  };
  if (options.fileSizeBytes) limit(RLIMIT_FSIZE, *options.fileSizeBytes);
  if (options.memoryBytes) limit(RLIMIT_AS, *options.memoryBytes);
  if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) ::_exit(126);
  const int in = ::open("/dev/null", O_RDONLY);
  const int outFd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errFd = ::open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // 126 marks a failed setup, apart from 127 for a failed execve.
  if (in < 0 || outFd < 0 || errFd < 0) ::_exit(126);
  ::dup2(in, 0);
  ::dup2(outFd, 1);
  ::dup2(errFd, 2);
  // A test's own ignored SIGXFSZ or blocked signals must not reach the
  // program: it starts as from a shell.
  ::signal(SIGXFSZ, SIG_DFL);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(program, argv, envp);
  ::_exit(127);
}

}  // namespace

Outcome RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& extraEnvironment, const fs::path& folder,
                   const RunOptions& options) {
  const fs::path out = folder / "stdout.txt";
  const fs::path err = folder / "stderr.txt";
  std::vector<std::string> argvText = {program};
  argvText.insert(argvText.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envText = Environment(extraEnvironment);
  // Built before fork so the child allocates nothing.
  std::vector<char*> argv = Pointers(argvText);
  std::vector<char*> envp = Pointers(envText);

  Outcome outcome;
  const pid_t child = ::fork();
  if (child == 0) StartChild(program.c_str(), argv.data(), envp.data(), out.c_str(), err.c_str(), options);
  // When fork fails nothing is waited for and exitCode stays -1.
  if (child > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    int status = 0;
    pid_t ended = 0;
    // WNOHANG makes waitpid return 0 while the child runs, so the loop checks the deadline every 5
    // ms.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        outcome.timedOut = true;
        ::kill(child, SIGKILL);
        // The blocking wait reaps the killed child so its status is read.
        ended = ::waitpid(child, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == child) {
      outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      // For example, a program ended by SIGKILL (9) gets signal 9 and exitCode 137.
      outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + outcome.signal;
    }
  }
  // Removing the two files afterwards leaves in `folder` only what the program itself wrote.
  outcome.out = Slurp(out);
  outcome.err = Slurp(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  // Lists only the top level, by file name alone.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Expand(std::string text, const fs::path& folder) {
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
    // 5 is the length of "{dir}"; "{dir}/a" with folder /tmp/x gives "/tmp/x/a".
    text.replace(at, 5, folder.string());
  }
  return text;
}

}  // namespace cli::test
