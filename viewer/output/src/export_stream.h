#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "jobfile/job_io.h"
#include "jobfile/safe_file.h"

namespace viewer_output::detail {

// The new content of an export's file, written in blocks of about a
// mebibyte as it is made, so that a file of any size costs one block of
// memory and never a whole copy. The content replaces the target only on
// Commit; a failure at any point, or dropping the stream, leaves the old
// file as it was and no temporary one. Failures throw ExportError with the
// operator's message.
class ExportStream {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  // `diskSpace` empty: the file system's own free space.
  ExportStream(const std::filesystem::path& file, const jobfile::DiskSpaceProbe& diskSpace);

  // Refuses before anything is written when `bytes` will not fit.
  void ExpectBytes(std::uint64_t bytes) const;

  // The block being filled: formats append to it and call BlockDone after
  // each record.
  std::string& Block() { return block_; }
  void BlockDone() {
    if (block_.size() >= kBlockBytes) Flush();
  }
  void Append(std::string_view bytes);
  // Where the next appended byte lands in the file.
  std::uint64_t Position() const { return flushedBytes_ + block_.size(); }
  // Writes over bytes appended before (a header known only after its data).
  void WriteAt(std::uint64_t offset, std::span<const std::byte> bytes);

  void Commit();

 private:
  void Flush();
  void Check(const jobfile::Status& status);

  jobfile::SafeFile file_;
  std::string block_;
  std::uint64_t flushedBytes_ = 0;
  // The free space when the export began; the file may take no more, as a
  // file built whole first could not have.
  std::optional<jobfile::DiskSpace> space_;
};

}  // namespace viewer_output::detail
