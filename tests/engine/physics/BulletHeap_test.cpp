#include <gtest/gtest.h>

#include <bullet/LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/physics/BulletHeap.h"

using namespace engine;

namespace {

// Blocks of every size Bullet asks for, small and large, at its alignments: each keeps what was
// written into it while its neighbours are written and freed, and a freed small block is handed
// out again for the next request of its size (the steady frame's reuse).
TEST(BulletHeap, BlocksOfEverySizeKeepTheirContentsAndSmallOnesAreReused) {
  // A block Bullet made before the lists took over goes back to the heap it came from.
  void* early = btAlignedAlloc(40, 16);
  std::memset(early, 0xAB, 40);
  InstallBulletHeap();
  InstallBulletHeap();  // a second world installs nothing new
  btAlignedFree(early);

  struct Block {
    unsigned char* p;
    size_t size;
    unsigned char fill;
  };
  std::vector<Block> blocks;
  const size_t sizes[] = {1, 8, 16, 31, 48, 64, 100, 128, 200, 256, 400, 480, 600, 4096, 100000};
  const int alignments[] = {16, 64};
  unsigned char fill = 1;
  for (int round = 0; round < 3; ++round)
    for (size_t size : sizes)
      for (int alignment : alignments) {
        auto* p = static_cast<unsigned char*>(btAlignedAlloc(size, alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(alignment), 0u) << size;
        std::memset(p, fill, size);
        blocks.push_back({p, size, fill++});
      }
  // Free every other one, then check the rest.
  for (size_t i = 0; i < blocks.size(); i += 2) btAlignedFree(blocks[i].p);
  for (size_t i = 1; i < blocks.size(); i += 2)
    for (size_t k = 0; k < blocks[i].size; ++k) ASSERT_EQ(blocks[i].p[k], blocks[i].fill) << blocks[i].size;
  for (size_t i = 1; i < blocks.size(); i += 2) btAlignedFree(blocks[i].p);

  void* a = btAlignedAlloc(72, 16);
  btAlignedFree(a);
  void* b = btAlignedAlloc(72, 16);
  EXPECT_EQ(a, b);
  btAlignedFree(b);
}

// Many large blocks live at once (more than the table that keeps count of them holds, so some
// wait in its overflow), freed in a scrambled order: each keeps its contents until it is freed,
// and every one goes back to the heap beneath exactly once.
TEST(BulletHeap, ManyLargeBlocksFreedInAnyOrderKeepTheirContents) {
  InstallBulletHeap();
  constexpr size_t kCount = 14000, kSize = 2000;
  std::vector<unsigned char*> blocks;
  for (size_t i = 0; i < kCount; ++i) {
    auto* p = static_cast<unsigned char*>(btAlignedAlloc(kSize, 16));
    ASSERT_NE(p, nullptr);
    std::memset(p, static_cast<int>(i & 0xFF), kSize);
    blocks.push_back(p);
  }
  // A stride coprime with the count visits every block once, far from allocation order.
  for (size_t n = 0, i = 0; n < kCount; ++n, i = (i + 7919) % kCount) {
    ASSERT_EQ(blocks[i][0], static_cast<unsigned char>(i & 0xFF)) << i;
    ASSERT_EQ(blocks[i][kSize - 1], static_cast<unsigned char>(i & 0xFF)) << i;
    btAlignedFree(blocks[i]);
    blocks[i] = nullptr;
  }
  for (unsigned char* p : blocks) EXPECT_EQ(p, nullptr);
  void* again = btAlignedAlloc(kSize, 16);
  ASSERT_NE(again, nullptr);
  btAlignedFree(again);
}

size_t g_beneathCalls = 0;
void* CountingAlloc(size_t size) {
  ++g_beneathCalls;
  return std::malloc(size);
}

// Blocks spared at a level's build serve a later crowd of that size (broadphase proxies entering
// at a new peak) without a trip to the heap beneath, and hold their contents side by side.
TEST(BulletHeap, SparedBlocksServeALaterCrowdWithoutTheHeapBeneath) {
  InstallBulletHeap();
  SetBulletHeapBeneath(&CountingAlloc, &std::free);
  constexpr size_t kSize = 136, kCount = 700;
  SpareBulletBlocks(kSize, 16, kCount);
  g_beneathCalls = 0;
  std::vector<unsigned char*> blocks;
  for (size_t i = 0; i < kCount; ++i) {
    auto* p = static_cast<unsigned char*>(btAlignedAlloc(kSize, 16));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16u, 0u);
    std::memset(p, static_cast<int>(i & 0xFF), kSize);
    blocks.push_back(p);
  }
  EXPECT_EQ(g_beneathCalls, 0u);
  for (size_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(blocks[i][0], static_cast<unsigned char>(i & 0xFF)) << i;
    ASSERT_EQ(blocks[i][kSize - 1], static_cast<unsigned char>(i & 0xFF)) << i;
    btAlignedFree(blocks[i]);
  }
  void* large = btAlignedAlloc(4000, 16);  // the counter sees the heap beneath at all
  EXPECT_EQ(g_beneathCalls, 1u);
  btAlignedFree(large);
  SetBulletHeapBeneath(nullptr, nullptr);
}

}  // namespace
