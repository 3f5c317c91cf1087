/*
 * Creates the target's replacement through jobfile::SafeFile and reads the free space once, at
 * construction. Appended bytes then collect in block_, and each full block is written to the file,
 * which is then asked to start flushing it to disk. flushedBytes_ counts what is already in the
 * file, so Position, WriteAt and the space check all measure from it plus the block. Commit must
 * come last: it writes the final partial block and then commits the file. Every failed status
 * becomes an ExportError.
 */
#include "export_stream.h"

#include <algorithm>
#include <cstring>

#include "export_error.h"
#include "jobfile/messages.h"

namespace viewer_output::detail {

namespace {

jobfile::SafeFile Begin(const std::filesystem::path& file) {
  jobfile::Result<jobfile::SafeFile> begun = jobfile::SafeFile::Create(file);
  // A failed create throws from the member initializer, so no stream is ever built.
  if (!begun) throw ExportError(begun.error().message);
  return std::move(*begun);
}

}  // namespace

ExportStream::ExportStream(const std::filesystem::path& file, const jobfile::DiskSpaceProbe& diskSpace)
    : file_(Begin(file)) {
  // A bare file name has no parent path, so the free space is asked of the current directory.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  space_ = diskSpace ? diskSpace(folder) : jobfile::FreeDiskSpace(folder);
  // The extra eighth is there because records are appended whole before BlockDone checks, so a
  // block may run a little past kBlockBytes without reallocating.
  block_.reserve(kBlockBytes + kBlockBytes / 8);
}

void ExportStream::ExpectBytes(std::uint64_t bytes) const {
  if (space_ && space_->availableBytes < bytes)
    throw ExportError(jobfile::DiskSpaceMessage(space_->mountPoint.string()));
}

void ExportStream::Append(std::string_view bytes) {
  // Bypassing the block only while it is empty keeps the bytes in order behind anything still
  // buffered.
  if (block_.empty() && bytes.size() >= kBlockBytes) {
    // A file built whole goes to the file as it is, not through the block.
    ExpectBytes(Position() + bytes.size());
    Check(file_.Write(std::as_bytes(std::span(bytes.data(), bytes.size()))));
    flushedBytes_ += bytes.size();
    return;
  }
  while (!bytes.empty()) {
    // The min keeps room at 0, instead of wrapping around, when a record has already pushed the
    // block past kBlockBytes.
    const std::size_t room = kBlockBytes - std::min(block_.size(), kBlockBytes);
    const std::size_t taken = std::min(room, bytes.size());
    block_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    BlockDone();
  }
}

void ExportStream::WriteAt(std::uint64_t offset, std::span<const std::byte> bytes) {
  // What is still in the block is mended there; only the rest is rewritten
  // in the file.
  if (offset < flushedBytes_) {
    // For example, with flushedBytes_ 1048576, 10 bytes at offset 1048570 split: 6 bytes are
    // rewritten in the file and 4 go to the start of the block.
    const auto inFile = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), flushedBytes_ - offset));
    Check(file_.WriteAt(offset, bytes.first(inFile)));
    bytes = bytes.subspan(inFile);
    offset = flushedBytes_;
  }
  if (bytes.empty()) return;
  const auto at = static_cast<std::size_t>(offset - flushedBytes_);
  // The block grows with NUL bytes when the patch reaches past its end.
  if (block_.size() < at + bytes.size()) block_.resize(at + bytes.size());
  std::memcpy(block_.data() + at, bytes.data(), bytes.size());
}

void ExportStream::Flush() {
  // Checking the whole position refuses the file once it would outgrow the space measured at the
  // start, before this block is written.
  ExpectBytes(Position());
  Check(file_.Write(std::as_bytes(std::span(block_.data(), block_.size()))));
  flushedBytes_ += block_.size();
  block_.clear();
  // The disk writes this block while the next is made.
  file_.StartFlush();
}

void ExportStream::Commit() {
  Flush();
  Check(file_.Commit());
}

void ExportStream::Check(const jobfile::Status& status) {
  if (!status) throw ExportError(status.error().message);
}

}  // namespace viewer_output::detail
