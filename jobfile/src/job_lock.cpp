#include "jobfile/job_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace jobfile {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::size_t kLongestName = 255;

// Two names of one job (a link, a relative path) share one lock file.
fs::path LockFileOf(const fs::path& job) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(job, error), error);
  if (error || resolved.empty()) resolved = job;
  const std::string name = resolved.filename().string();
  if (name.size() + kLockSuffix.size() <= kLongestName) return resolved += std::string(kLockSuffix);
  // A job's name may take every byte a name may have: its lock then has a
  // short name made from it, the same in every program.
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char shortName[40];
  std::snprintf(shortName, sizeof shortName, ".~%016llx%s", static_cast<unsigned long long>(hash), kLockSuffix.data());
  return resolved.parent_path() / shortName;
}

Error LockFailure(const fs::path& job, int errorNumber) {
  return Error{ErrorCode::WriteFailed,
               "Could not lock " + job.string() + " for writing: " + std::generic_category().message(errorNumber),
               {}, {}};
}

}  // namespace

std::string InUseMessage(const fs::path& job) {
  return job.string() +
         " is in use by another program (it is being scanned or written); try again once that program has finished.";
}

Result<JobLock> JobLock::Take(const fs::path& job) {
  const fs::path lockFile = LockFileOf(job);
  // A holder that ends removes the lock file; a taker that locked the
  // removed file tries again on the new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return LockFailure(job, errno);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
      const int reason = errno;
      ::close(fd);
      if (reason == EAGAIN || reason == EACCES) {
        return Error{ErrorCode::InUse, InUseMessage(job), "locked: " + lockFile.string(), {}};
      }
      return LockFailure(job, reason);
    }
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && ::stat(lockFile.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      return JobLock(lockFile, fd);
    }
    ::close(fd);
  }
  return LockFailure(job, EAGAIN);
}

JobLock::JobLock(fs::path lockFile, int fd) : lockFile_(std::move(lockFile)), fd_(fd) {}

JobLock::JobLock(JobLock&& other) noexcept
    : lockFile_(std::move(other.lockFile_)), fd_(std::exchange(other.fd_, -1)) {}

JobLock& JobLock::operator=(JobLock&& other) noexcept {
  if (this != &other) {
    Release();
    lockFile_ = std::move(other.lockFile_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

JobLock::~JobLock() { Release(); }

void JobLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked, so that nobody locks the old file after
  // this one lets go of it.
  ::unlink(lockFile_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace jobfile
