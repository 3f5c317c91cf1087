/*
 * Wraps a safeio::FileReplacement for job files. Create begins replacing the target, and Write,
 * WriteAt and Commit pass through to the replacement. Each turns a failed Outcome into a
 * WriteFailed error that names the path the caller gave. FreeDiskSpace reports the available bytes
 * of a folder's file system together with that file system's mount point.
 */
#include "jobfile/safe_file.h"

#include <sys/stat.h>

#include <optional>

#include <system_error>
#include <utility>

#include "jobfile/job_io.h"

namespace jobfile {
namespace {

namespace fs = std::filesystem;

// The mount point is the highest folder above `folder` on the same device.
fs::path MountPointOf(const fs::path& folder) {
  std::error_code error;
  // Symbolic links and dots are resolved first, so the walk climbs the real folders. If resolving
  // fails, the folder is returned as given.
  fs::path current = fs::canonical(folder, error);
  if (error) return folder;
  struct stat info {};
  if (::stat(current.c_str(), &info) != 0) return current;
  const dev_t device = info.st_dev;
  // The root has no relative path, so the climb stops there at the latest. For example,
  // /mnt/usb/jobs on its own device gives /mnt/usb.
  while (current.has_relative_path()) {
    const fs::path parent = current.parent_path();
    if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
    current = parent;
  }
  return current;
}

}  // namespace

Error WriteFailure(const fs::path& path, const safeio::Outcome& outcome) {
  return Error{ErrorCode::WriteFailed, "Could not write to " + path.string() + ": " + outcome.Reason(), {}, {}};
}

Result<SafeFile> SafeFile::Create(const fs::path& target) {
  safeio::FileReplacement file;
  if (safeio::Outcome begun = file.Begin(target); !begun) return WriteFailure(target, begun);
  return SafeFile(target, std::move(file));
}

SafeFile::SafeFile(fs::path reported, safeio::FileReplacement file)
    : reported_(std::move(reported)), file_(std::move(file)) {}

Status SafeFile::Write(std::span<const std::byte> bytes) {
  if (safeio::Outcome written = file_.Write(bytes); !written) return WriteFailure(reported_, written);
  return {};
}

Status SafeFile::WriteAt(std::uint64_t offset, std::span<const std::byte> bytes) {
  if (safeio::Outcome written = file_.WriteAt(offset, bytes); !written) return WriteFailure(reported_, written);
  return {};
}

Status SafeFile::Commit() {
  if (safeio::Outcome committed = file_.Commit(); !committed) return WriteFailure(reported_, committed);
  return {};
}

std::optional<DiskSpace> FreeDiskSpace(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  // If the space query fails, nothing is reported and the mount point is not looked up.
  if (error) return std::nullopt;
  return DiskSpace{space.available, MountPointOf(folder)};
}

}  // namespace jobfile
