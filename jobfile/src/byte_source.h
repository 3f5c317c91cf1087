#pragma once

// Where the bytes of a job file come from: memory (tests, fuzzing) or an open
// file (loading). Reads are by absolute offset, so the reader's own position
// is the only cursor and every read is checked against Size() first.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "safeio/input_file.h"

namespace jobfile::detail {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Length of the file in bytes, fixed when the source was opened.
  virtual std::uint64_t Size() const = 0;
  // Fills `into` from `offset`. The caller has checked offset + size against
  // Size(); false means the bytes could not be had after all (a read error,
  // or a file that shrank while it was read), with `failure` set.
  virtual bool ReadAt(std::uint64_t offset, std::span<std::byte> into, std::string& failure) = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, std::span<std::byte> into, std::string& failure) override;

 private:
  std::span<const std::byte> bytes_;
};

class FileSource final : public ByteSource {
 public:
  // Opens a regular file for reading without waiting on a FIFO or device;
  // on failure returns false with the reason in `failure`.
  bool Open(const std::filesystem::path& path, std::string& failure);
  std::uint64_t Size() const override { return file_.Size(); }
  bool ReadAt(std::uint64_t offset, std::span<std::byte> into, std::string& failure) override;

 private:
  safeio::InputFile file_;
};

}  // namespace jobfile::detail
