/*
 * Runs a body over [0, count) in chunks on up to ThreadCount() threads, where a set count of zero
 * means the hardware's thread count. Chunk indices come from one shared atomic counter, so each
 * chunk runs once, on whichever thread takes it, in no fixed order. The thread count is capped at
 * the number of chunks.
 */
#include "viewer/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace viewer {

namespace {
std::atomic<unsigned> gThreadCount{0};
}

void SetThreadCount(unsigned count) { gThreadCount.store(count); }

unsigned ThreadCount() {
  const unsigned set = gThreadCount.load();
  if (set != 0) return set;
  return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(std::size_t count, std::size_t chunkSize,
                 const std::function<void(std::size_t, std::size_t, std::size_t)>& body) {
  const std::size_t chunks = ChunkCount(count, chunkSize);
  if (chunks == 0) return;
  const std::size_t threads = std::min<std::size_t>(ThreadCount(), chunks);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k = next.fetch_add(1); k < chunks; k = next.fetch_add(1)) {
      body(k, k * chunkSize, std::min(count, (k + 1) * chunkSize));
    }
  };
  if (threads <= 1) {
    work();
    return;
  }
  std::vector<std::jthread> helpers;
  helpers.reserve(threads - 1);
  // The caller's thread works too; the jthreads join when helpers is destroyed, so the call
  // returns only after every chunk has finished.
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
}

}  // namespace viewer
