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

constexpr size_t kWarmClasses = 1024 / kClassBytes;  // the classes up to 1 KB get their first slab at once

struct Pool {
  std::mutex mutex;
  FreeBlock* free[kClasses] = {};
  // The part of each class's newest slab not handed out yet (blocks are cut from it in order).
  char* fresh[kClasses] = {};
  char* freshEnd[kClasses] = {};
};

void NewSlab(Pool& pool, size_t c) {
  const size_t bytes = (c + 1) * kClassBytes;
  const size_t count = std::max<size_t>(4, kSlabBytes / bytes);
  pool.fresh[c] = static_cast<char*>(::operator new(bytes* count));
  pool.freshEnd[c] = pool.fresh[c] + bytes * count;
}

// Made once and never destroyed: routines may end during static destruction. The small classes
// (a routine's frame, a tween's driver) get their first slab as the game starts: a routine of a
// size first started in a fight (the first walk's footsteps) then makes no trip to the heap.
Pool& ThePool() {
  static Pool* pool = [] {
    auto* p = new Pool;
    for (size_t c = 0; c < kWarmClasses; ++c) NewSlab(*p, c);
    return p;
  }();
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
  if (FreeBlock* b = pool.free[c]) {
    pool.free[c] = b->next;
    return b;
  }
  // None freed: the next block of the newest slab. A used-up class gets a slab of blocks at once,
  // so that a game reaching a new high of live routines or tweens of a size allocates once in a
  // while, not at each new one.
  if (pool.fresh[c] == pool.freshEnd[c]) NewSlab(pool, c);
  void* b = pool.fresh[c];
  pool.fresh[c] += (c + 1) * kClassBytes;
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
