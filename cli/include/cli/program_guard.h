// What every program of the station does around its main body, so that
// running out of room or memory ends it with a message, never a signal.
#pragma once

#include <functional>
#include <string_view>

namespace cli {

// Exit status of a program that ran out of memory.
inline constexpr int kExitOutOfMemory = 1;

// Runs `body` (the program's main) after telling the system that a write
// past the file-size limit (ulimit -f) is to fail rather than kill the
// program, so that the writer can say so. Running out of memory anywhere
// in `body` prints "PROGRAM: there is not enough memory ..." on standard
// error and gives kExitOutOfMemory.
int GuardedMain(std::string_view program, const std::function<int()>& body);

}  // namespace cli
