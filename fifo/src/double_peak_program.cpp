/*
 * Finds or starts the outside analysis process and ends it. The presence path, program path and
 * host folder come from environment variables and /proc/self/exe. FindRunning takes a pid from the
 * presence file only while some process holds that file's flock. Start spawns a child of this
 * process. IsRunning and Terminate treat the two cases differently, because only a started child
 * can be waited for, and it must be collected.
 */
#include "double_peak_program.h"

#include <array>
#include <cstdint>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "double_peak_channel.h"

extern char** environ;

namespace fifo {
namespace {

// The program's window title where it comes from; the presence file
// carries it on.
constexpr const char* kPresenceStem = "Lyrant.exe";
// Up to 20 reads 10 ms apart, about 200 ms, for a just-locked file to receive its id.
constexpr int kPidAttempts = 20;
constexpr int kPidPollMs = 10;

// The process id in a presence file, 0 when there is none.
pid_t ReadPid(int fd) {
  std::array<char, 32> text{};
  // pread reads from offset 0 whatever the descriptor's position is; one byte is held back so the
  // buffer stays terminated.
  const ssize_t got = pread(fd, text.data(), text.size() - 1, 0);
  if (got <= 0) return 0;
  int64_t value = 0;
  // Parsing stops at the first non-digit, so a trailing newline ends the number, and text that
  // starts without a digit gives 0.
  for (ssize_t i = 0; i < got && text[static_cast<size_t>(i)] >= '0' && text[static_cast<size_t>(i)] <= '9'; ++i) {
    value = value * 10 + (text[static_cast<size_t>(i)] - '0');
    // A digit run past this bound counts as no id, so the value never overflows on its way into
    // pid_t.
    if (value > 0x3FFFFFFF) return 0;
  }
  return static_cast<pid_t>(value);
}

// EPERM means the process exists but belongs to another user.
bool ProcessExists(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

std::string DoublePeakPresencePath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') {
    return std::string(runtime) + "/" + kPresenceStem + DoublePeakSessionSuffix() + ".pid";
  }
  // Without a runtime directory, the uid in the name keeps users apart in the shared /tmp.
  return "/tmp/" + std::string(kPresenceStem) + "-" + std::to_string(getuid()) + DoublePeakSessionSuffix() +
         ".pid";
}

std::string HostProgramFolder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  std::string executable(path.data(), static_cast<size_t>(length));
  const size_t slash = executable.rfind('/');
  // An executable directly under "/" gives "/" instead of an empty folder.
  return slash == std::string::npos ? std::string{} : executable.substr(0, slash == 0 ? 1 : slash);
}

std::string DoublePeakProgramPath() {
  const char* chosen = std::getenv(kProgramVariable);
  // A path set in the variable is used exactly as given, without the host folder.
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return HostProgramFolder() + "/" + kProgramFileName;
}

void RemoveStalePresenceFile(int32_t waitMs) {
  const std::string path = DoublePeakPresencePath();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  constexpr int32_t kPollMs = 5;
  for (int32_t waited = 0;; waited += kPollMs) {
    // A shared lock is granted only while no process holds the exclusive one, so getting it means
    // the file is left over.
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      unlink(path.c_str());
      break;
    }
    // Any error other than the lock being held ends the wait at once, as does reaching `waitMs`.
    if (errno != EWOULDBLOCK || waited >= waitMs) break;
    usleep(kPollMs * 1000);
  }
  close(fd);
}

OutsideProgram::~OutsideProgram() { Terminate(); }

bool OutsideProgram::FindRunning() {
  const std::string path = DoublePeakPresencePath();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat status {};
  bool found = false;
  // A presence file owned by another user is ignored, so its id cannot point the bridge at a
  // foreign process.
  if (fstat(fd, &status) == 0 && status.st_uid == getuid()) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      // Nobody holds it: its program has ended.
      unlink(path.c_str());
    } else if (errno == EWOULDBLOCK) {
      // A program that has just taken the lock may not have written its
      // id yet.
      pid_t pid = ReadPid(fd);
      for (int attempt = 0; pid == 0 && attempt < kPidAttempts; ++attempt) {
        usleep(kPidPollMs * 1000);
        pid = ReadPid(fd);
      }
      // The own pid is refused, so the library never takes itself for the program.
      if (pid > 0 && pid != getpid() && ProcessExists(pid)) {
        pid_ = pid;
        started_ = false;
        found = true;
      }
    }
  }
  close(fd);
  return found;
}

bool OutsideProgram::Start(const std::string& path, const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  // A console of its own, hidden: its own session, no terminal input.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGPIPE);
  // Gives the program its own session, an empty signal mask, and default handling of SIGTERM,
  // SIGINT and SIGPIPE, so signals the host blocks or ignores do not carry over.
  bool ready = posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                                       POSIX_SPAWN_SETSIGDEF)) == 0 &&
               posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
               posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
  // An empty folder leaves the program in the host's current directory.
  if (ready && !folder.empty()) ready = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str()) == 0;
  pid_t pid = 0;
  // posix_spawn wants a non-const char*, so the path is copied into a terminated buffer.
  std::vector<char> file(path.begin(), path.end());
  file.push_back('\0');
  char* arguments[] = {file.data(), nullptr};
  const bool started = ready && posix_spawn(&pid, file.data(), &actions, &attributes, arguments, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (!started) return false;
  pid_ = pid;
  started_ = true;
  return true;
}

bool OutsideProgram::IsRunning() const {
  if (pid_ <= 0) return false;
  if (!started_) return ProcessExists(pid_);
  siginfo_t info{};
  // WNOWAIT leaves an exited child uncollected, so Terminate can still reap it with waitpid.
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    // A host that lets the system collect its children (SIGCHLD ignored)
    // has none to wait for: then only the process id tells.
    return errno == ECHILD && ProcessExists(pid_);
  }
  // si_pid stays 0 while the child has not exited.
  return info.si_pid == 0;
}

void OutsideProgram::Terminate() {
  if (pid_ <= 0) return;
  // A program found through the presence file is killed as well, not only one started here.
  if (IsRunning()) kill(pid_, SIGKILL);
  if (started_) {
    // waitpid is retried while interrupted; only a started child can be collected.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = 0;
  started_ = false;
}

}  // namespace fifo
