// The per-user folder for what lives only while a program runs: the
// scanner's instance locks and its automation socket. Other users must not
// reach into it, so a folder that anyone else could write to, or that
// belongs to someone else, is refused rather than used.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace userdirs {

// In this order:
//   1. $XDG_RUNTIME_DIR when it is an absolute path,
//   2. /tmp/kestra-station-UID/ (made with mode 0700 when missing; under
//      $TMPDIR instead of /tmp when that is an absolute path).
// The folder must be a real folder (not a symbolic link) owned by this
// user with no access for group or others; otherwise nothing, and `error`
// says what is wrong in a sentence naming the folder. The result ends with
// a path separator.
std::optional<std::filesystem::path> RuntimeFolder(std::string& error);

}  // namespace userdirs
