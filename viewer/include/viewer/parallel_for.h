#pragma once

#include <cstddef>
#include <functional>

namespace viewer {

// Worker threads used by the numeric passes; 0 = one per hardware thread.
// Results never depend on this number: work is cut into chunks whose bounds
// depend only on the size of the work, and anything order-sensitive is
// combined in chunk order.
void SetThreadCount(unsigned count);
unsigned ThreadCount();

// Calls body(chunk, begin, end) for every chunk [begin, end) of [0, count),
// chunk k covering [k * chunkSize, min(count, (k + 1) * chunkSize)). Chunks run
// on up to ThreadCount() threads; returns when all are done. The body must
// not throw.
void ParallelFor(std::size_t count, std::size_t chunkSize,
                 const std::function<void(std::size_t chunk, std::size_t begin, std::size_t end)>& body);

// Number of chunks ParallelFor makes for the same arguments.
constexpr std::size_t ChunkCount(std::size_t count, std::size_t chunkSize) {
  return chunkSize == 0 ? 0 : (count + chunkSize - 1) / chunkSize;
}

}  // namespace viewer
