#include "userdirs/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "userdirs/user_folders.h"

namespace userdirs {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

std::optional<fs::path> Refuse(std::string& error, const fs::path& folder, const std::string& why) {
  error = "the runtime folder " + folder.string() + " " + why;
  return std::nullopt;
}

// lstat, not stat: a link planted where the folder should be could lead
// anywhere, so it is refused like a folder of someone else's.
std::optional<fs::path> Checked(const fs::path& folder, std::string& error) {
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) {
    return Refuse(error, folder, "cannot be used: " + std::generic_category().message(errno));
  }
  if (!S_ISDIR(status.st_mode)) return Refuse(error, folder, "is not a folder");
  if (status.st_uid != ::geteuid()) return Refuse(error, folder, "belongs to another user");
  if ((status.st_mode & 077) != 0) {
    return Refuse(error, folder, "is open to other users (its mode must be 0700)");
  }
  return WithSeparator(folder);
}

}  // namespace

std::optional<fs::path> RuntimeFolder(std::string& error) {
  if (const std::optional<fs::path> xdg = AbsoluteFromEnvironment("XDG_RUNTIME_DIR")) return Checked(*xdg, error);
  const fs::path base = AbsoluteFromEnvironment("TMPDIR").value_or("/tmp");
  const fs::path folder = base / ("kestra-station-" + std::to_string(::geteuid()));
  // mkdir fails on anything already there, so what is checked next is
  // either ours from now or what an earlier run made.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return Refuse(error, folder, "cannot be made: " + std::generic_category().message(errno));
  }
  return Checked(folder, error);
}

}  // namespace userdirs
