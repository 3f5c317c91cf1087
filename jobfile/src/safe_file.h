#pragma once

// Replacing a file so that it is never half-written: the new content goes to
// a temporary file beside the target, is flushed to disk, and then renamed
// over the target in one step.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "jobfile/job_io.h"
#include "jobfile/result.h"

namespace jobfile::detail {

class SafeFile {
 public:
  // Creates the temporary file beside `target` (beside the file a symbolic
  // link at `target` points to, which is the one replaced).
  static Result<SafeFile> Create(const std::filesystem::path& target);

  SafeFile(SafeFile&& other) noexcept;
  SafeFile& operator=(SafeFile&&) = delete;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~SafeFile();

  Status Write(std::span<const std::byte> bytes);
  // Flushes the data to disk, keeps the old file's permissions, and renames
  // the temporary file over the target. After a failure the target is as it
  // was and the temporary file is gone.
  Status Commit();

 private:
  SafeFile(std::filesystem::path reported, std::filesystem::path target,
           std::filesystem::path temporary, int fd);
  Error Failure(int errorNumber) const;

  std::filesystem::path reported_;  // the path the caller named, for messages
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace jobfile::detail
