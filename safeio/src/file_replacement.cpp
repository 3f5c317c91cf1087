#include "safeio/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace safeio {
namespace {

namespace fs = std::filesystem;

// Links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameAttempts = 100;

fs::path FolderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// A short name whatever the target's length, so that a target whose name
// has the full 255 bytes can still be replaced; the leading dot keeps it out
// of listings.
fs::path TemporaryName(const fs::path& folder) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name = ".~";
  for (int i = 0; i < 6; ++i) name += kLetters[pick(generator)];
  return folder / name;
}

// The file a write to `target` reaches: links followed one at a time, so
// that a link naming a file not yet there leads to where it will be made.
Outcome FollowLinks(const fs::path& target, fs::path& resolved) {
  resolved = target;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
    std::error_code error;
    const fs::path next = fs::read_symlink(resolved, error);
    if (error) return Outcome::Failed(error.message(), error);
    resolved = next.is_absolute() ? next : FolderOf(resolved) / next;
  }
  return Outcome::FromErrno(ELOOP);
}

// Content without a name vanishes by itself when the program dies; only
// file systems without that fall back to a named temporary.
int OpenUnnamed(const fs::path& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool UnnamedUnsupported(int errorNumber) {
  return errorNumber == EOPNOTSUPP || errorNumber == EISDIR || errorNumber == EINVAL;
}

}  // namespace

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)) {
  other.temporary_.clear();
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, {});
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

Outcome FileReplacement::Begin(const fs::path& target) {
  Discard();
  if (Outcome followed = FollowLinks(target, target_); !followed) return followed;
  struct stat info {};
  if (::lstat(target_.c_str(), &info) == 0) {
    if (Outcome regular = RequireRegularFile(info.st_mode); !regular) return regular;
  } else if (errno != ENOENT) {
    return Outcome::FromErrno(errno);
  }
  const fs::path folder = FolderOf(target_);
  fd_ = OpenUnnamed(folder);
  if (fd_ >= 0) return {};
  if (!UnnamedUnsupported(errno)) return Outcome::FromErrno(errno);
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    fs::path name = TemporaryName(folder);
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      return {};
    }
    if (errno != EEXIST) break;
  }
  return Outcome::FromErrno(errno);
}

Outcome FileReplacement::Write(std::span<const std::byte> bytes) { return WriteBytes(bytes, std::nullopt); }

Outcome FileReplacement::WriteAt(std::uint64_t offset, std::span<const std::byte> bytes) {
  return WriteBytes(bytes, offset);
}

Outcome FileReplacement::WriteBytes(std::span<const std::byte> bytes, std::optional<std::uint64_t> offset) {
  if (fd_ < 0) return Outcome::FromErrno(EBADF);
  while (!bytes.empty()) {
    const ssize_t written = offset ? ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(*offset))
                                   : ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      const int reason = errno;
      // Nothing of a failed write may ever reach the target.
      Discard();
      return Outcome::FromErrno(reason);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    if (offset) *offset += static_cast<std::uint64_t>(written);
  }
  return {};
}

Outcome FileReplacement::Write(std::string_view text) { return Write(std::as_bytes(std::span(text.data(), text.size()))); }

void FileReplacement::StartFlush() {
  // Only a hint: Commit's fsync is what makes the content safe and reports
  // any failure.
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

Outcome FileReplacement::Commit() {
  if (fd_ < 0) return Outcome::FromErrno(EBADF);
  int error = 0;
  // Someone who made the old file private or shared expects it to stay so.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd_, old.st_mode & 07777) != 0) {
    error = errno;
  }
  if (error == 0 && ::fsync(fd_) != 0) error = errno;
  if (error == 0 && temporary_.empty()) {
    // rename() is the one step that replaces a file, and it needs a name.
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
      fs::path name = TemporaryName(FolderOf(target_));
      if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = std::move(name);
        break;
      }
      error = errno;
      if (error != EEXIST) break;
    }
    if (!temporary_.empty()) error = 0;
  }
  // A failed close can mean lost data on some file systems.
  if (::close(std::exchange(fd_, -1)) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    Discard();
    return Outcome::FromErrno(error);
  }
  temporary_.clear();
  // Make the rename itself durable; the data is already safe, so a failure
  // here is not worth reporting.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

Outcome ReplaceFile(const fs::path& target, std::span<const std::byte> bytes) {
  FileReplacement file;
  if (Outcome begun = file.Begin(target); !begun) return begun;
  if (Outcome written = file.Write(bytes); !written) return written;
  return file.Commit();
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace safeio
