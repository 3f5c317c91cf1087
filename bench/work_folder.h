// Where the benchmarks that write files put them.
#pragma once

#include <filesystem>

namespace bench {

// $TMPDIR when set, otherwise the folder of the running program (the build
// folder), so that the files land on a real disk and not in memory.
std::filesystem::path WorkFolder();

}  // namespace bench
