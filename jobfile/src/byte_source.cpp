/*
 * Implements ReadAt for the two byte sources. MemorySource copies from its span after a bounds
 * check. FileSource reads with pread from the descriptor it opened, in pieces, retrying
 * interruptions and treating an early end of file as a failure.
 */
#include "byte_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace jobfile::detail {

bool MemorySource::ReadAt(std::uint64_t offset, std::span<std::byte> into, std::string& failure) {
  // Testing offset first keeps `bytes_.size() - offset` from wrapping, so the size check cannot
  // overflow even for a huge offset.
  if (offset > bytes_.size() || into.size() > bytes_.size() - offset) {
    failure = "read past the end of the data";
    return false;
  }
  if (!into.empty()) std::memcpy(into.data(), bytes_.data() + offset, into.size());
  return true;
}

bool FileSource::Open(const std::filesystem::path& path, std::string& failure) {
  if (safeio::Outcome opened = file_.Open(path); !opened) {
    failure = opened.Reason();
    return false;
  }
  return true;
}

bool FileSource::ReadAt(std::uint64_t offset, std::span<std::byte> into, std::string& failure) {
  // Large blocks go in pieces: one read() never moves more than about 2 GB.
  constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
  while (!into.empty()) {
    const std::size_t piece = into.size() < kMaxPiece ? into.size() : kMaxPiece;
    const ssize_t got = ::pread(file_.Descriptor(), into.data(), piece, static_cast<off_t>(offset));
    if (got < 0) {
      // An interrupted call is retried at the same offset.
      if (errno == EINTR) continue;
      failure = std::generic_category().message(errno);
      return false;
    }
    // pread returns 0 at end of file. Without this check, a file that shrank would keep the loop
    // going forever.
    if (got == 0) {
      failure = "the file became shorter while it was read";
      return false;
    }
    // Short reads are normal; the loop continues from where the last read stopped.
    offset += static_cast<std::uint64_t>(got);
    into = into.subspan(static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace jobfile::detail
