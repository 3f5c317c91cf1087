#include "viewer/bulk_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace viewer::detail {

namespace {
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// Below this a block is an ordinary heap block: rounding it up to huge
// pages would waste more than it saves.
constexpr std::size_t kBulkBytes = std::size_t{4} << 20;
}  // namespace

// Large blocks come from the plain operator new too (so that heap counters
// see them), with room to align the start to a huge page; the word before
// the aligned start keeps the block's own address.
void* AllocateBulk(std::size_t bytes) {
  if (bytes < kBulkBytes) return ::operator new(bytes);
  const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void* block = ::operator new(rounded + kHugePageBytes + sizeof(void*));
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void* data = reinterpret_cast<void*>(aligned);
  std::memcpy(static_cast<char*>(data) - sizeof(void*), &block, sizeof(void*));
  // Advice only: where huge pages are off, the block keeps small pages.
  (void)madvise(data, rounded, MADV_HUGEPAGE);
  return data;
}

void FreeBulk(void* data, std::size_t bytes) noexcept {
  if (data == nullptr) return;
  if (bytes < kBulkBytes) {
    ::operator delete(data);
    return;
  }
  void* block = nullptr;
  std::memcpy(&block, static_cast<char*>(data) - sizeof(void*), sizeof(void*));
  ::operator delete(block);
}

}  // namespace viewer::detail
