#pragma once

// Opening what a user names as input. A FIFO or device given where a file
// belongs would block the program for ever or read without end, so only a
// regular file is opened, and opening never waits.

#include <cstdint>
#include <filesystem>
#include <string>

#include "safeio/outcome.h"

namespace safeio {

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens a regular file for reading (links followed); refuses a folder,
  // FIFO, device or socket without waiting on it.
  Outcome Open(const std::filesystem::path& path);
  int Descriptor() const { return fd_; }
  // The length when it was opened.
  std::uint64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The whole content of a regular file; one longer than `maxBytes` is refused
// with "File too large" before it is read into memory.
Outcome ReadWholeFile(const std::filesystem::path& path, std::string& content, std::uint64_t maxBytes);

}  // namespace safeio
