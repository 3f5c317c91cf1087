// Counts the bytes the program holds on the heap, through replacements of
// the global operator new and delete that come with this file's object:
// benchmarks measure the memory an operation needs as the peak of live
// bytes during it.
#pragma once

#include <cstddef>

namespace bench {

// Starts a new peak measurement from what is live now, and returns that.
std::size_t ResetPeak();
// The highest number of live bytes since the last ResetPeak.
std::size_t PeakBytes();

}  // namespace bench
