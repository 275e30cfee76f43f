#include "engine/core/BlockPool.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace engine {
namespace {

constexpr size_t kClassBytes = 16;  // blocks come in multiples of this
constexpr size_t kLargest = 4096;   // larger ones go to the heap each time
constexpr size_t kClasses = kLargest / kClassBytes;
constexpr size_t kSlabBytes = 8192;  // a class grows by this much (at least 4 blocks) when empty

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex mutex;
  FreeBlock* free[kClasses] = {};
};

// Made once and never destroyed: routines may end during static destruction.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

size_t ClassOf(size_t size) {
  return size == 0 ? 0 : (size - 1) / kClassBytes;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* PoolAllocate(size_t size) {
  if (!kPooled || size > kLargest) return ::operator new(size);
  const size_t c = ClassOf(size);
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (!pool.free[c]) {
    // Empty: a slab of blocks at once, so that a game reaching a new high of live routines or
    // tweens of a size allocates once in a while, not at each new one.
    const size_t bytes = (c + 1) * kClassBytes;
    const size_t count = std::max<size_t>(4, kSlabBytes / bytes);
    auto* slab = static_cast<char*>(::operator new(bytes* count));
    for (size_t i = count; i-- > 0;) {
      auto* b = reinterpret_cast<FreeBlock*>(slab + i * bytes);
      b->next = pool.free[c];
      pool.free[c] = b;
    }
  }
  FreeBlock* b = pool.free[c];
  pool.free[c] = b->next;
  return b;
}

void PoolFree(void* p, size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size > kLargest) {
    ::operator delete(p);
    return;
  }
  const size_t c = ClassOf(size);
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = pool.free[c];
  pool.free[c] = b;
}

}  // namespace engine
