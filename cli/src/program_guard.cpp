#include "cli/program_guard.h"

#include <cstdio>
#include <new>

#include "safeio/file_replacement.h"

namespace cli {

int GuardedMain(std::string_view program, const std::function<int()>& body) {
  safeio::IgnoreFileSizeSignal();
  try {
    return body();
  } catch (const std::bad_alloc&) {
    // No allocation here: the message must get out when memory is short.
    std::fwrite(program.data(), 1, program.size(), stderr);
    std::fputs(": there is not enough memory to finish; files being written were left as they were\n", stderr);
    return kExitOutOfMemory;
  }
}

}  // namespace cli
