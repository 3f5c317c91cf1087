#pragma once

// The macro file name travels with the job as a path relative to the job's
// folder, so a job and its macro can move together to another machine.

#include <filesystem>
#include <string>
#include <string_view>

namespace jobfile::detail {

// The full path of the stored name, resolved against the folder of
// `jobPath`. Backslashes written on other systems count as separators. An
// empty name stays empty. The process's current folder is not changed.
std::string ResolveMacroFileName(std::string_view stored, const std::filesystem::path& jobPath);

// The name to store for `macroFileName` in a file written to `targetPath`:
// relative to the target's folder when it is an absolute path, unchanged
// otherwise.
std::string RelativeMacroFileName(std::string_view macroFileName,
                                  const std::filesystem::path& targetPath);

// `path` made absolute against the current folder, as the job's FileName.
std::string FullPath(const std::filesystem::path& path);

}  // namespace jobfile::detail
