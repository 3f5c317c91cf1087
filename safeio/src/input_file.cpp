#include "safeio/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace safeio {

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

Outcome InputFile::Open(const std::filesystem::path& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Looked at before opening: opening some devices already acts on them.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Outcome::FromErrno(errno);
  if (Outcome regular = RequireRegularFile(info.st_mode); !regular) return regular;
  // O_NONBLOCK because the name may have been swapped for a FIFO since.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Outcome::FromErrno(errno);
  if (::fstat(fd, &info) != 0) {
    const int reason = errno;
    ::close(fd);
    return Outcome::FromErrno(reason);
  }
  if (Outcome regular = RequireRegularFile(info.st_mode); !regular) {
    ::close(fd);
    return regular;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return {};
}

Outcome ReadWholeFile(const std::filesystem::path& path, std::string& content, std::uint64_t maxBytes) {
  content.clear();
  InputFile file;
  if (Outcome opened = file.Open(path); !opened) return opened;
  const auto tooLarge = [&] {
    content.clear();
    return Outcome::Failed("it is larger than " + std::to_string(maxBytes) + " bytes, too large for this kind of file",
                           std::make_error_code(std::errc::file_too_large));
  };
  if (file.Size() > maxBytes) return tooLarge();
  // Read to the end rather than to the size seen at opening, and one byte
  // beyond maxBytes, so that a file that grew meanwhile is refused too.
  content.resize(static_cast<std::size_t>(file.Size()) + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == content.size()) {
      if (done > maxBytes) return tooLarge();
      content.resize(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes + 1, 2 * content.size())));
    }
    const ssize_t got = ::read(file.Descriptor(), content.data() + done, content.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int reason = errno;
      content.clear();
      return Outcome::FromErrno(reason);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done > maxBytes) return tooLarge();
  content.resize(done);
  return {};
}

}  // namespace safeio
