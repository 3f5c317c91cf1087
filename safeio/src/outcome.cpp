/*
 * Builds the failures the rest of safeio returns: a reason text with a std::error_code, given
 * directly, taken from an errno value, or picked from a stat mode that is not a regular file.
 */
#include "safeio/outcome.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace safeio {

Outcome Outcome::Failed(std::string reason, std::error_code error) {
  Outcome outcome;
  outcome.ok_ = false;
  outcome.reason_ = std::move(reason);
  outcome.error_ = error;
  return outcome;
}

Outcome Outcome::FromErrno(int errorNumber) {
  // With generic_category, message() gives the system's text for the number, such as "No such file
  // or directory" for ENOENT, which callers and tests match on.
  const std::error_code error(errorNumber, std::generic_category());
  if (errorNumber == EFBIG) {
    // Without this the operator sees only "File too large" and looks for a
    // disk problem; the usual cause is the shell's file-size limit.
    return Failed(error.message() + " (the file would pass the largest size this program may write; see ulimit -f)",
                  error);
  }
  return Failed(error.message(), error);
}

Outcome RequireRegularFile(unsigned mode) {
  const auto refuse = [](const char* reason, std::errc error) {
    return Outcome::Failed(reason, std::make_error_code(error));
  };
  // Only the file-type bits decide, so permission bits never change the result; everything but a
  // folder reports invalid_argument.
  switch (mode & S_IFMT) {
    case S_IFREG:
      return {};
    case S_IFDIR:
      return refuse("it is a folder, not a file", std::errc::is_a_directory);
    case S_IFIFO:
      return refuse("it is a FIFO (named pipe), not a regular file", std::errc::invalid_argument);
    case S_IFCHR:
    case S_IFBLK:
      return refuse("it is a device, not a regular file", std::errc::invalid_argument);
    case S_IFSOCK:
      return refuse("it is a socket, not a regular file", std::errc::invalid_argument);
    default:
      return refuse("it is not a regular file", std::errc::invalid_argument);
  }
}

}  // namespace safeio
