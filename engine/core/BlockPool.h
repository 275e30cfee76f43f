#pragma once
// Small blocks for short-lived objects the frame loop makes over and over (a routine's frame and
// its task state, for a shot, a delayed call, a walk sound; a tween's driver): a freed block is
// kept, by size class (16 bytes apart), for the next one of that class, so a steady game makes
// none anew. An empty class grows by a slab of blocks at once; blocks are never given back.
// Any thread may use it.
// Under AddressSanitizer every block comes from the heap, so that a use after free is seen.
#include <cstddef>

namespace engine {

void* PoolAllocate(size_t size);
void PoolFree(void* p, size_t size) noexcept;  // size: as allocated

// For std::allocate_shared and the containers.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine
