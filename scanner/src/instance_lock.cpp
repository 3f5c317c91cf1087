/*
 * Keeps a given LPT port to one scanner process at a time. Take turns the probe port into an LPT
 * number, opens a lock file named after that number in the runtime folder, and holds an exclusive
 * non-blocking flock on it for as long as the TInstanceLock owns the descriptor. Refusals come
 * back as operator text through an out parameter, not as exceptions. Moves pass the descriptor on
 * and leave -1 behind, so only the current owner's Release closes it. Closing the descriptor drops
 * the lock, but the file stays.
 */
#include "scanner/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "scanner/remote_endpoint.h"
#include "userdirs/runtime_folder.h"

namespace scanner {

std::string AlreadyRunningMessage(int lpt) {
  return "Scanner application is already running on the LPT" + std::to_string(lpt) + " port.";
}

// On success the returned object holds the lock. On failure refusal is filled, nothing stays open,
// and nullopt is returned.
std::optional<TInstanceLock> TInstanceLock::Take(std::int32_t probePort, std::string& refusal) {
  const int lpt = ProbeLptNumber(probePort);
  std::string why;
  const std::optional<std::filesystem::path> folder = userdirs::RuntimeFolder(why);
  if (!folder) {
    refusal = "The LPT" + std::to_string(lpt) + " port cannot be reserved for this scanner: " + why + ".";
    return std::nullopt;
  }
  // The name depends only on the LPT number, so any probe port that ProbeLptNumber maps to the
  // same LPT contends for the same file.
  std::filesystem::path lockFile = *folder / ("ScannerMutex" + std::to_string(lpt));
  // Close-on-exec: a viewer the scanner starts must not keep the port held
  // after the scanner has ended.
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    refusal = "The LPT" + std::to_string(lpt) + " port cannot be reserved for this scanner: " +
              lockFile.string() + ": " + std::generic_category().message(errno) + ".";
    return std::nullopt;
  }
  // LOCK_NB makes a lock already held elsewhere fail at once with EWOULDBLOCK, which is reported
  // as "already running". Any other error is reported with the path and the system's reason.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved before close, because close may overwrite it.
    const int reason = errno;
    ::close(fd);
    refusal = reason == EWOULDBLOCK ? AlreadyRunningMessage(lpt)
                                    : "The LPT" + std::to_string(lpt) + " port cannot be reserved for this scanner: " +
                                          lockFile.string() + ": " + std::generic_category().message(reason) + ".";
    return std::nullopt;
  }
  return TInstanceLock(lpt, std::move(lockFile), fd);
}

TInstanceLock::TInstanceLock(int lpt, std::filesystem::path lockFile, int fd)
    : lpt_(lpt), lockFile_(std::move(lockFile)), fd_(fd) {}

// Exchanging in -1 leaves the moved-from object with nothing to close, so its destructor cannot
// drop the lock now owned here.
TInstanceLock::TInstanceLock(TInstanceLock&& other) noexcept
    : lpt_(other.lpt_), lockFile_(std::move(other.lockFile_)), fd_(std::exchange(other.fd_, -1)) {}

TInstanceLock& TInstanceLock::operator=(TInstanceLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is released before taking over, so each object owns at most one
    // descriptor.
    Release();
    lpt_ = other.lpt_;
    lockFile_ = std::move(other.lockFile_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

TInstanceLock::~TInstanceLock() { Release(); }

// Same port and still held: nothing happens. Otherwise the new lock is taken first, so a refusal
// keeps the current lock, and only success releases it during the move assignment.
std::optional<std::string> TInstanceLock::ChangePort(std::int32_t probePort) {
  if (ProbeLptNumber(probePort) == lpt_ && fd_ >= 0) return std::nullopt;
  std::string refusal;
  std::optional<TInstanceLock> taken = Take(probePort, refusal);
  if (!taken) return refusal;
  *this = std::move(*taken);
  return std::nullopt;
}

// Idempotent: after the first call fd_ is -1.
void TInstanceLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace scanner
