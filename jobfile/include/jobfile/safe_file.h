#pragma once

// A job or any other file a program writes, replaced whole or not at all
// (safeio::FileReplacement), with failures in the format's terms. Large
// files are written piece by piece, so that no program needs a second copy
// of a file in memory to save it.

#include <cstdint>
#include <filesystem>
#include <span>

#include "jobfile/result.h"
#include "safeio/file_replacement.h"

namespace jobfile {

class SafeFile {
 public:
  // Starts the new content of `target`; a symbolic link is followed and the
  // file it names replaced. Anything but a regular file is refused.
  static Result<SafeFile> Create(const std::filesystem::path& target);

  // Appends to the new content.
  Status Write(std::span<const std::byte> bytes);
  // Writes over bytes written before, for formats whose headers are only
  // known once their data is written.
  Status WriteAt(std::uint64_t offset, std::span<const std::byte> bytes);
  // See safeio::FileReplacement::StartFlush.
  void StartFlush() { file_.StartFlush(); }
  // After a failure, here or in a write, the target is as it was and no
  // temporary file is left; dropping the object unwritten does the same.
  Status Commit();

 private:
  SafeFile(std::filesystem::path reported, safeio::FileReplacement file);

  std::filesystem::path reported_;  // the path the caller named, for messages
  safeio::FileReplacement file_;
};

// "Could not write to PATH: reason", the message of every failed write.
Error WriteFailure(const std::filesystem::path& path, const safeio::Outcome& outcome);

}  // namespace jobfile
