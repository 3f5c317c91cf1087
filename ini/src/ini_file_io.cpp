#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "ini/ini_file.h"

namespace ini {
namespace {

namespace fs = std::filesystem;

// Settings files are a few kilobytes; anything this large is not one of ours
// and is refused before it is read into memory.
constexpr std::size_t kMaxFileBytes = 16u << 20;

IoResult Failure(std::string_view action, const fs::path& path, std::error_code error) {
  return {false, std::string(action) + path.string() + ": " + error.message(), error};
}

IoResult Failure(std::string_view action, const fs::path& path, int errorNumber) {
  return Failure(action, path, std::error_code(errorNumber, std::generic_category()));
}

// Closes the descriptor on every path out of a function.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Returns 0 or an errno value; a failed close can mean lost data on some file systems.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Creates a file beside target that no one else uses. 0666 lets the umask
// decide the mode of a new settings file, as for any other file the user makes.
FileHandle CreateTemporary(const fs::path& target, fs::path& temporary) {
  static std::atomic<unsigned> sequence{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target;
    temporary += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(sequence++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return FileHandle(fd);
  }
  errno = EEXIST;
  return FileHandle(-1);
}

}  // namespace

IoResult IniFile::Load(const fs::path& path) {
  *this = IniFile{};
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) return Failure("Could not read ", path, errno);
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure("Could not read ", path, errno);
    }
    if (got == 0) break;
    if (text.size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
      return Failure("Could not read ", path, std::make_error_code(std::errc::file_too_large));
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  *this = Parse(text);
  return {};
}

IoResult IniFile::Save(const fs::path& path) const {
  constexpr std::string_view kAction = "Could not write to ";
  std::error_code ignored;
  fs::path target = path;
  if (fs::is_symlink(path, ignored)) {
    fs::path resolved = fs::canonical(path, ignored);
    if (!ignored) target = std::move(resolved);
  }
  struct stat old {};
  const bool replacesFile = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  fs::path temporary;
  FileHandle file = CreateTemporary(target, temporary);
  if (file.Get() < 0) return Failure(kAction, path, errno);

  int error = WriteAll(file.Get(), Serialise());
  // Someone who made the file private or shared expects it to stay that way.
  if (error == 0 && replacesFile && ::fchmod(file.Get(), old.st_mode & 07777) != 0) error = errno;
  if (error == 0 && ::fsync(file.Get()) != 0) error = errno;
  if (const int closeError = file.Close(); error == 0) error = closeError;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return Failure(kAction, path, error);
  }
  // Make the rename itself durable; the data is already safe, so a failure
  // here is not worth reporting.
  FileHandle folder(::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
  return {};
}

}  // namespace ini
