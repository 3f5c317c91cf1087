#pragma once

// Replacing a file so that it is never half-written: the new content goes to
// an unnamed (or short-named) temporary file in the target's folder, is
// flushed to disk, and only then takes the target's name in one step.
// Readers, and a target left by a crash or kill, hold the old content or the
// complete new one; after any failure the target is as it was and no
// temporary file is left.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "safeio/outcome.h"

namespace safeio {

class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Drops the new content unless Commit succeeded.
  ~FileReplacement();

  // Starts the new content of `target`. A symbolic link is followed and the
  // file it names is replaced (made, for a link that names nothing yet); a
  // target that is a folder, device, FIFO or socket is refused.
  Outcome Begin(const std::filesystem::path& target);
  Outcome Write(std::span<const std::byte> bytes);
  Outcome Write(std::string_view text);
  // Writes over (or past) what was written before at `offset`, for formats
  // whose headers are only known once their data is written. The next Write
  // still appends where the last one ended.
  Outcome WriteAt(std::uint64_t offset, std::span<const std::byte> bytes);
  // Starts putting what was written so far on the disk without waiting for
  // it, so that a long content is written while more of it is made and
  // Commit's flush waits only for the last part.
  void StartFlush();
  // Keeps the old file's permissions, flushes the content to disk and puts
  // it in the target's place. Once only.
  Outcome Commit();

  bool IsOpen() const { return fd_ >= 0; }

 private:
  void Discard();
  Outcome WriteBytes(std::span<const std::byte> bytes, std::optional<std::uint64_t> offset);

  std::filesystem::path target_;     // the file replaced, links followed
  std::filesystem::path temporary_;  // empty while the content has no name
  int fd_ = -1;
};

// The whole new content of `target` in one call (see FileReplacement).
Outcome ReplaceFile(const std::filesystem::path& target, std::span<const std::byte> bytes);

// A program that writes files calls this first: a write past the file-size
// limit (ulimit -f) then fails with EFBIG, which the writer reports, instead
// of killing the program without a word.
void IgnoreFileSizeSignal();

}  // namespace safeio
