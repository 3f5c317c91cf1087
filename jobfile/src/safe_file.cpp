#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace jobfile::detail {
namespace {

namespace fs = std::filesystem;

fs::path FolderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The mount point is the highest folder above `folder` on the same device.
fs::path MountPointOf(const fs::path& folder) {
  std::error_code error;
  fs::path current = fs::canonical(folder, error);
  if (error) return folder;
  struct stat info {};
  if (::stat(current.c_str(), &info) != 0) return current;
  const dev_t device = info.st_dev;
  while (current.has_relative_path()) {
    const fs::path parent = current.parent_path();
    if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
    current = parent;
  }
  return current;
}

}  // namespace

Result<SafeFile> SafeFile::Create(const fs::path& target) {
  fs::path resolved = target;
  std::error_code error;
  if (fs::is_symlink(target, error)) {
    fs::path canonical = fs::canonical(target, error);
    if (!error) resolved = std::move(canonical);
  }
  static std::atomic<unsigned> sequence{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path temporary = resolved;
    temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(sequence++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return SafeFile(target, resolved, temporary, fd);
    if (errno != EEXIST) break;
  }
  const int reason = errno;
  return Error{ErrorCode::WriteFailed,
               "Could not write to " + target.string() + ": " + std::generic_category().message(reason),
               {}, {}};
}

SafeFile::SafeFile(fs::path reported, fs::path target, fs::path temporary, int fd)
    : reported_(std::move(reported)), target_(std::move(target)),
      temporary_(std::move(temporary)), fd_(fd) {}

SafeFile::SafeFile(SafeFile&& other) noexcept
    : reported_(std::move(other.reported_)), target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)), fd_(std::exchange(other.fd_, -1)),
      committed_(std::exchange(other.committed_, true)) {}

SafeFile::~SafeFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

Error SafeFile::Failure(int errorNumber) const {
  return Error{ErrorCode::WriteFailed,
               "Could not write to " + reported_.string() + ": " +
                   std::generic_category().message(errorNumber),
               {}, {}};
}

Status SafeFile::Write(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failure(errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

Status SafeFile::Commit() {
  int error = 0;
  // Someone who made the old file private or shared expects it to stay so.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(fd_, old.st_mode & 07777) != 0) {
    error = errno;
  }
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  // A failed close can mean lost data on some file systems.
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) return Failure(error);
  committed_ = true;
  // Make the rename itself durable; the data is already safe, so a failure
  // here is not worth reporting.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

}  // namespace jobfile::detail

namespace jobfile {

std::optional<DiskSpace> FreeDiskSpace(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error) return std::nullopt;
  return DiskSpace{space.available, detail::MountPointOf(folder)};
}

}  // namespace jobfile
