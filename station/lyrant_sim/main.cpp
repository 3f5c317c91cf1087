// lyrant-sim: a stand-in for the outside double-peak analysis program.
// It opens (or creates) the shared block and the two semaphores the probe
// library uses, announces itself in the presence file, and answers every
// request with plausible results, or with the faults it is told to make.
// Started by a program that holds a virtual station offering double-peak
// analysis, it takes its records from that station's double-peak output,
// so they measure the station's world.
//
//   lyrant-sim [--fault=KIND[:ID],...] [--status=N] [--frequency-requests=N]
//              [--frequency-step=HZ] [--available=N] [--log=PATH] [--detached]
//
// The same settings come from LYRANT_SIM_FAULTS, LYRANT_SIM_STATUS,
// LYRANT_SIM_FREQUENCY_REQUESTS, LYRANT_SIM_FREQUENCY_STEP,
// LYRANT_SIM_AVAILABLE and LYRANT_SIM_LOG,
// for when the library starts it without a command line.  Exit codes: 0
// after the library's goodbye or a stop signal (or --help), 1 when the
// shared objects or the presence file cannot be had, 2 on bad arguments,
// 3 when another instance of the same session runs.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "analysis_responder.h"
#include "station_link.h"
#include "cli/arguments.h"

namespace {

std::atomic<bool> gStop{false};

void OnStopSignal(int) { gStop = true; }

// The session suffix as the library derives it: "." and the value, with
// anything a POSIX name cannot hold replaced.
std::string SessionSuffix() {
  const char* session = std::getenv("FIFO_DOUBLE_PEAK_SESSION");
  if (session == nullptr || *session == '\0') return {};
  std::string suffix = ".";
  for (const char* c = session; *c != '\0'; ++c) {
    const bool plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                       *c == '_' || *c == '.' || *c == '-';
    suffix += plain ? *c : '_';
  }
  return suffix;
}

std::string PresencePath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/Lyrant.exe" + SessionSuffix() + ".pid";
  return "/tmp/Lyrant.exe-" + std::to_string(getuid()) + SessionSuffix() + ".pid";
}

constexpr const char* kUsage =
    "usage: lyrant-sim [--fault=KIND[:ID],...] [--status=N] [--frequency-requests=N]\n"
    "                  [--frequency-step=HZ] [--available=N] [--log=PATH] [--detached]\n"
    "  KIND: silent, bad-size, bad-data, die, stale; ID: a request id 1..255 (every\n"
    "  request when left out). --status: the failing status, a whole number;\n"
    "  --frequency-requests 0..100; --frequency-step 0..100000 Hz; --available\n"
    "  0..7000 records. The variables LYRANT_SIM_FAULTS, LYRANT_SIM_STATUS,\n"
    "  LYRANT_SIM_FREQUENCY_REQUESTS, LYRANT_SIM_FREQUENCY_STEP,\n"
    "  LYRANT_SIM_AVAILABLE and LYRANT_SIM_LOG set the same. --help, -h prints\n"
    "  this text.\n";

// The whole-number settings and what each takes; the frequency step times
// the requests stays well inside the 32-bit status it is sent as.
struct CountSetting {
  std::string_view key;
  int32_t lyrantsim::Settings::*field;
  int64_t low;
  int64_t high;
};
constexpr CountSetting kCountSettings[] = {
    {"status", &lyrantsim::Settings::analysisStatus, -1000000000, 1000000000},
    {"frequency-requests", &lyrantsim::Settings::frequencyRequests, 0, 100},
    {"frequency-step", &lyrantsim::Settings::frequencyStepHz, 0, 100000},
    {"available", &lyrantsim::Settings::available, 0, 7000}};

struct Options {
  lyrantsim::Settings settings;
  bool detached = false;
};

// Takes one setting; the usage error's text (naming `name`, the switch or
// the variable it came from) when it is not one.
std::optional<std::string> Apply(std::string_view name, std::string_view key, std::string_view value,
                                 Options& options) {
  if (key == "fault") {
    const auto faults = lyrantsim::ParseFaults(value);
    if (!faults) {
      return std::string(name) + " \"" + std::string(value) +
             "\" must be KIND[:ID],... with KIND silent, bad-size, bad-data, die or stale and ID 1..255";
    }
    options.settings.faults.insert(faults->begin(), faults->end());
    return std::nullopt;
  }
  if (key == "log") {
    options.settings.logPath = value;
    return std::nullopt;
  }
  for (const CountSetting& setting : kCountSettings) {
    if (setting.key != key) continue;
    const std::optional<int64_t> count = cli::WholeNumber(value, setting.low, setting.high);
    if (!count) return cli::RangeError(name, value, setting.low, setting.high);
    options.settings.*setting.field = static_cast<int32_t>(*count);
    return std::nullopt;
  }
  return cli::ChoiceError("switch", name,
                          {"--fault=", "--status=", "--frequency-requests=", "--frequency-step=", "--available=",
                           "--log=", "--detached", "--help"});
}

// The usage error's text, or nothing when every setting was taken.
std::optional<std::string> ReadOptions(int argc, char** argv, Options& options) {
  const std::pair<const char*, const char*> fromEnvironment[] = {
      {"LYRANT_SIM_FAULTS", "fault"},
      {"LYRANT_SIM_STATUS", "status"},
      {"LYRANT_SIM_FREQUENCY_REQUESTS", "frequency-requests"},
      {"LYRANT_SIM_FREQUENCY_STEP", "frequency-step"},
      {"LYRANT_SIM_AVAILABLE", "available"},
      {"LYRANT_SIM_LOG", "log"}};
  for (const auto& [variable, key] : fromEnvironment) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    if (std::optional<std::string> error = Apply(variable, key, value, options)) return error;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--detached") {
      options.detached = true;
      continue;
    }
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (argument.substr(0, 2) != "--" || equals == std::string_view::npos) {
      return Apply(name, "", "", options);
    }
    if (std::optional<std::string> error = Apply(name, name.substr(2), argument.substr(equals + 1), options)) {
      return error;
    }
  }
  return std::nullopt;
}

// An auto-reset event on a semaphore: post only while nothing is pending.
void Signal(sem_t* event) {
  int count = 0;
  if (sem_getvalue(event, &count) == 0 && count > 0) return;
  sem_post(event);
}

bool WaitSignalled(sem_t* event, int32_t timeoutMs) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  deadline.tv_sec += timeoutMs / 1000 + deadline.tv_nsec / 1000000000L;
  deadline.tv_nsec %= 1000000000L;
  return sem_clockwait(event, CLOCK_MONOTONIC, &deadline) == 0;
}

// Waits until the library has taken the last signal, so that a reply
// following another one does not overwrite it unseen.
void WaitTaken(sem_t* event, int32_t timeoutMs) {
  for (int32_t waited = 0; waited < timeoutMs; ++waited) {
    int count = 0;
    if (sem_getvalue(event, &count) != 0 || count <= 0) return;
    usleep(1000);
  }
}

void SleepMs(uint32_t milliseconds) {
  timespec pause{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Holds the presence file locked for as long as the program runs.  A file
// whose path no longer leads to it (another side removed it as stale
// between our open and our lock) is made again.
int AnnouncePresence(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return -2;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      const std::string pid = std::to_string(getpid()) + "\n";
      if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) {
        return fd;
      }
    }
    close(fd);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && cli::IsHelp(argv[1])) return cli::PrintHelp(kUsage);
  Options options;
  if (const std::optional<std::string> error = ReadOptions(argc, argv, options)) {
    return cli::RefuseUsage("lyrant-sim", *error, kUsage);
  }
  // Started for a host program, it goes with it: a host that crashed cannot
  // end it otherwise.
  const pid_t parent = getppid();
  if (!options.detached) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) return 0;
  }
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  const std::string suffix = SessionSuffix();
  const std::string initiateName = "/_FIFO_DOUBLE_PEAK_ANALYIS_INITIATE_EVENT" + suffix;
  const std::string returnName = "/_FIFO_DOUBLE_PEAK_ANALYIS_RETURN_EVENT" + suffix;
  const std::string blockName = "/_FIFO_DOUBLE_PEAK_ANALYIS_DATACHANNEL" + suffix;
  sem_t* initiate = sem_open(initiateName.c_str(), O_CREAT, 0600, 0U);
  sem_t* ret = sem_open(returnName.c_str(), O_CREAT, 0600, 0U);
  const int blockFd = shm_open(blockName.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  struct stat blockStatus {};
  void* view = MAP_FAILED;
  if (blockFd >= 0 && fstat(blockFd, &blockStatus) == 0 &&
      (blockStatus.st_size >= static_cast<off_t>(lyrantsim::kBlockBytes) ||
       ftruncate(blockFd, static_cast<off_t>(lyrantsim::kBlockBytes)) == 0)) {
    view = mmap(nullptr, lyrantsim::kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, blockFd, 0);
  }
  if (initiate == SEM_FAILED || ret == SEM_FAILED || view == MAP_FAILED) {
    std::fprintf(stderr, "lyrant-sim: the shared objects cannot be opened\n");
    return 1;
  }
  auto* block = static_cast<uint8_t*>(view);

  const std::string presencePath = PresencePath();
  const int presence = AnnouncePresence(presencePath);
  if (presence < 0) {
    std::fprintf(stderr, presence == -2 ? "lyrant-sim: already running\n" : "lyrant-sim: no presence file\n");
    return presence == -2 ? 3 : 1;
  }

  std::ofstream log;
  if (!options.settings.logPath.empty()) log.open(options.settings.logPath, std::ios::app);
  // Started by a host on the virtual station, it measures that station's
  // world; otherwise it makes up its records.
  lyrantsim::AnalysisResponder responder(options.settings, lyrantsim::ConnectStation(parent));
  bool ended = false;
  bool seenAny = false;
  int32_t lastSequence = 0;
  while (!ended && !gStop) {
    if (!WaitSignalled(initiate, 200)) continue;
    const lyrantsim::Message request = lyrantsim::ReadMessage(block);
    // A signal left from before carries a request already answered.
    if (seenAny && request.sequence == lastSequence) continue;
    seenAny = true;
    lastSequence = request.sequence;
    const lyrantsim::Answer answer = responder.Respond(request);
    if (log.is_open()) log << answer.log << std::endl;
    for (size_t i = 0; i < answer.replies.size(); ++i) {
      const lyrantsim::Outgoing& reply = answer.replies[i];
      const bool cutOff = answer.die && i + 1 == answer.replies.size();
      if (i > 0) WaitTaken(ret, 1000);
      lyrantsim::WriteMessage(block, reply.message, cutOff);
      if (reply.signal) Signal(ret);
      if (reply.pauseAfterMs > 0) SleepMs(reply.pauseAfterMs);
    }
    if (answer.die) raise(SIGKILL);
    ended = answer.end;
  }

  unlink(presencePath.c_str());
  close(presence);
  munmap(view, lyrantsim::kBlockBytes);
  close(blockFd);
  sem_close(initiate);
  sem_close(ret);
  // Stopped on its own, it leaves nothing behind; after the library's
  // goodbye the names are the library's to remove.
  if (gStop && !ended) {
    sem_unlink(initiateName.c_str());
    sem_unlink(returnName.c_str());
    shm_unlink(blockName.c_str());
  }
  return 0;
}
