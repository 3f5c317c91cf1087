/*
 * Picks the folder for benchmark files: a non-empty TMPDIR, else the running program's folder from
 * /proc/self/exe, else the current folder.
 */
#include "work_folder.h"

#include <cstdlib>
#include <system_error>

namespace bench {

std::filesystem::path WorkFolder() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') return tmp;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : self.parent_path();
}

}  // namespace bench
