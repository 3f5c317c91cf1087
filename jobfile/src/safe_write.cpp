/*
 * Writes a whole buffer to a path through SafeFile in three steps: create, write and commit. The
 * error of the first step that fails is returned.
 */
#include "jobfile/safe_write.h"

#include "jobfile/safe_file.h"

namespace jobfile {

Status WriteFileSafely(const std::filesystem::path& path, std::span<const std::byte> bytes) {
  Result<SafeFile> file = SafeFile::Create(path);
  if (!file) return file.error();
  if (Status written = file->Write(bytes); !written) return written;
  return file->Commit();
}

}  // namespace jobfile
