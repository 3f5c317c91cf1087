/*
 * Builds the POSIX names of the shared objects and implements the named event on a semaphore and
 * the shared block on shm_open and mmap. Each Open first closes whatever the object held, so
 * opening again under another name leaves nothing behind. Each Close releases the handle and also
 * unlinks the name, so the object disappears for both sides.
 */
#include "double_peak_channel.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fifo {
namespace {

// Owner read and write only, so objects of other users stay out of reach.
constexpr mode_t kOwnerOnly = 0600;

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

// Carries nanosecond overflow into the seconds: now.tv_nsec 900000000 plus 250 ms gives 1150000000
// ns, so one extra second and 150000000 ns. A negative time-out counts as 0, which makes the
// deadline now.
timespec DeadlineAfter(int32_t timeoutMs) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ms = timeoutMs > 0 ? timeoutMs : 0;
  int64_t nanoseconds = now.tv_nsec + (ms % 1000) * 1000000;
  now.tv_sec += static_cast<time_t>(ms / 1000 + nanoseconds / 1000000000);
  now.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  return now;
}

}  // namespace

std::string DoublePeakSessionSuffix() {
  const char* session = std::getenv(kSessionVariable);
  if (session == nullptr || *session == '\0') return {};
  std::string suffix = ".";
  for (const char* c = session; *c != '\0'; ++c) suffix += IsNameCharacter(*c) ? *c : '_';
  return suffix;
}

std::string DoublePeakObjectName(const char* name) {
  return std::string("/") + name + DoublePeakSessionSuffix();
}

// --- NamedEvent ---

NamedEvent::~NamedEvent() { Close(); }

bool NamedEvent::Open(const std::string& name) {
  Close();
  // The initial count of 0 applies only when the semaphore is created here; an existing one keeps
  // its count.
  semaphore_ = sem_open(name.c_str(), O_CREAT, kOwnerOnly, 0U);
  if (semaphore_ == SEM_FAILED) return false;
  name_ = name;
  return true;
}

bool NamedEvent::Signal() {
  if (!IsOpen()) return false;
  int count = 0;
  // A signal is already pending, and posting again would let two waits pass for one event.
  if (sem_getvalue(semaphore_, &count) == 0 && count > 0) return true;
  return sem_post(semaphore_) == 0;
}

bool NamedEvent::Wait(int32_t timeoutMs) {
  if (!IsOpen()) return false;
  const timespec deadline = DeadlineAfter(timeoutMs);
  for (;;) {
    // The absolute deadline stays fixed, so a wait restarted after EINTR does not lengthen the
    // total wait.
    if (sem_clockwait(semaphore_, CLOCK_MONOTONIC, &deadline) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool NamedEvent::WaitUntilTaken(int32_t timeoutMs) {
  constexpr int32_t kPollMs = 1;
  for (int32_t waited = 0;; waited += kPollMs) {
    int count = 0;
    // A closed event or a failed count read counts as taken, so the caller never waits on
    // something it cannot observe.
    if (!IsOpen() || sem_getvalue(semaphore_, &count) != 0 || count <= 0) return true;
    // The count is looked at before the time limit, so a time-out of 0 still reports whether a
    // signal is pending.
    if (waited >= timeoutMs) return false;
    usleep(kPollMs * 1000);
  }
}

bool NamedEvent::Close() {
  if (!IsOpen()) return true;
  bool ok = sem_close(semaphore_) == 0;
  semaphore_ = SEM_FAILED;
  // ENOENT means the other side already removed the name.
  if (sem_unlink(name_.c_str()) != 0 && errno != ENOENT) ok = false;
  name_.clear();
  return ok;
}

// --- SharedBlock ---

SharedBlock::~SharedBlock() { Close(); }

bool SharedBlock::Open(const std::string& name, size_t bytes) {
  Close();
  fd_ = shm_open(name.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, kOwnerOnly);
  if (fd_ < 0) return false;
  name_ = name;
  struct stat status {};
  // A block already at least `bytes` long is left alone; only a shorter one is grown, never
  // shrunk.
  const bool sized = fstat(fd_, &status) == 0 &&
                     (static_cast<size_t>(status.st_size) >= bytes ||
                      ftruncate(fd_, static_cast<off_t>(bytes)) == 0);
  void* view = sized ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0) : MAP_FAILED;
  if (view == MAP_FAILED) {
    // Close also unlinks the name, so a failed open removes an object it may just have created.
    Close();
    return false;
  }
  view_ = view;
  bytes_ = bytes;
  return true;
}

bool SharedBlock::Close() {
  bool ok = true;
  if (view_ != nullptr && munmap(view_, bytes_) != 0) ok = false;
  view_ = nullptr;
  bytes_ = 0;
  if (fd_ >= 0 && close(fd_) != 0) ok = false;
  fd_ = -1;
  if (!name_.empty() && shm_unlink(name_.c_str()) != 0 && errno != ENOENT) ok = false;
  name_.clear();
  return ok;
}

}  // namespace fifo
