#pragma once
// Bullet's heap: the blocks up to about a kilobyte Bullet makes and frees while it steps
// (broadphase proxies and tree nodes, rigid bodies rebuilt, contact manifolds, pair algorithms
// beyond its pools, short arrays it clears each step) come back from free lists kept per size, so
// a steady game frame makes no heap allocation for them. Larger blocks (the solver's and the pair
// cache's arrays, reserved once) go to the heap beneath.
// Installed as Bullet's allocator by the first physics world; the lists keep their blocks for the
// life of the program (a level's peak, some hundred kilobytes).
#include <cstddef>

namespace engine {

using BulletHeapAlloc = void* (*)(size_t);
using BulletHeapFree = void (*)(void*);

// The heap beneath the free lists (default: malloc and free). Set it before the first physics
// world is made (a benchmark counts every trip to the real heap through it).
void SetBulletHeapBeneath(BulletHeapAlloc alloc, BulletHeapFree free);
// Makes the free lists Bullet's allocator; later calls do nothing.
void InstallBulletHeap();
// At least `count` free blocks for Bullet's objects of `size` bytes made on `alignment`, cut now
// (a level's build) rather than in a fight that reaches a new peak of them.
void SpareBulletBlocks(size_t size, size_t alignment, size_t count);

}  // namespace engine
