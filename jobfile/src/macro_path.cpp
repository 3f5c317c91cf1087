/*
 * Converts a macro file name between the form stored in a job file, relative to the job's folder,
 * and an absolute path. Only lexical path operations are used.
 */
#include "macro_path.h"

#include <algorithm>
#include <system_error>

namespace jobfile::detail {
namespace {

namespace fs = std::filesystem;

fs::path FolderOf(const fs::path& file) {
  std::error_code error;
  const fs::path absolute = fs::absolute(file, error);
  // If absolute fails, the path is used as given. For example, jobs/a/../b/x.job with /home as the
  // current folder gives /home/jobs/b.
  return (error ? file : absolute).lexically_normal().parent_path();
}

}  // namespace

std::string ResolveMacroFileName(std::string_view stored, const fs::path& jobPath) {
  if (stored.empty()) return {};
  std::string text(stored);
  std::replace(text.begin(), text.end(), '\\', '/');
  const fs::path name(text);
  if (name.is_absolute()) return name.lexically_normal().string();
  // For example, a stored ..\m\run.mac with the job at /data/jobs/x.job gives /data/m/run.mac.
  return (FolderOf(jobPath) / name).lexically_normal().string();
}

std::string RelativeMacroFileName(std::string_view macroFileName, const fs::path& targetPath) {
  if (macroFileName.empty()) return {};
  const fs::path name(macroFileName);
  if (!name.is_absolute()) return std::string(macroFileName);
  const fs::path relative = name.lexically_normal().lexically_relative(FolderOf(targetPath));
  // For example, /data/m/run.mac for target /data/jobs/y.job is stored as ../m/run.mac. When
  // lexically_relative finds no path, the absolute name is kept.
  return relative.empty() ? name.string() : relative.string();
}

std::string FullPath(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? path : absolute).string();
}

}  // namespace jobfile::detail
