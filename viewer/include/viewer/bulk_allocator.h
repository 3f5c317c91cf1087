#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace viewer {

namespace detail {
// Memory for one large per-point array. Blocks of some megabytes are
// aligned to, and backed by, huge pages where the system offers them:
// the first write to a fresh 64 MB array then takes a few dozen page faults
// instead of tens of thousands (about 45 ms less per array, measured).
// Never null; throws std::bad_alloc.
void* AllocateBulk(std::size_t bytes);
void FreeBulk(void* block, std::size_t bytes) noexcept;
}  // namespace detail

// Allocator of the holder's big derived arrays (colours, image). Unlike
// std::allocator, `resize` leaves new elements uninitialised: every pass
// that sizes these arrays writes every element, and zeroing 64 MB first
// costs a pass of its own. Only for trivial element types.
template <typename T>
struct TBulkAllocator {
  using value_type = T;

  TBulkAllocator() noexcept = default;
  template <typename U>
  TBulkAllocator(const TBulkAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(detail::AllocateBulk(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept { detail::FreeBulk(block, count * sizeof(T)); }

  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(place)) U;  // default-initialised: left as it is
    } else {
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
  }

  template <typename U>
  bool operator==(const TBulkAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using TBulkVector = std::vector<T, TBulkAllocator<T>>;

}  // namespace viewer
