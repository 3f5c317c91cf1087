#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

#include "jobfile/result.h"

namespace jobfile {

// Writes `bytes` as the whole new content of `path` the way a job is saved:
// into a temporary file beside it, flushed, then renamed over it, keeping
// the old file's permissions. Readers see the old file or the new one,
// never a mix; after a failure (WriteFailed, with the system's reason) the
// old file is as it was and no temporary file is left.
Status WriteFileSafely(const std::filesystem::path& path, std::span<const std::byte> bytes);

}  // namespace jobfile
