/*
 * Replaces the global new, new[], delete and delete[] operators so that each block they hand out
 * comes from malloc with its byte count stored in a prefix one max_align_t alignment long. A
 * running total of live bytes and the highest total seen are kept in two atomics. ResetPeak and
 * PeakBytes read those counters, so a caller resets before an operation and reads the peak after
 * it.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gLiveBytes{0};
std::atomic<std::size_t> gPeakBytes{0};

// Each block carries its size in front of it so that delete can count it.
constexpr std::size_t kPrefix = alignof(std::max_align_t);

void* CountedAllocate(std::size_t bytes) {
  void* block = std::malloc(bytes + kPrefix);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = bytes;
  const std::size_t live = gLiveBytes.fetch_add(bytes) + bytes;
  std::size_t peak = gPeakBytes.load();
  // Raises the peak by compare-exchange: a failed exchange reloads peak, so the loop ends once the
  // stored peak is at least live.
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kPrefix;
}

void CountedFree(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kPrefix;
  gLiveBytes.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t bytes) { return CountedAllocate(bytes); }
void* operator new[](std::size_t bytes) { return CountedAllocate(bytes); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedFree(pointer); }

namespace bench {

std::size_t ResetPeak() {
  const std::size_t live = gLiveBytes.load();
  gPeakBytes.store(live);
  return live;
}

std::size_t PeakBytes() { return gPeakBytes.load(); }

}  // namespace bench
