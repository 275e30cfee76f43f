#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/BlockPool.h"

using namespace engine;

TEST(BlockPoolTest, AFreedBlockServesTheNextOfItsSizeClassOnly) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "under AddressSanitizer every block comes from the heap";
#endif
  void* a = PoolAllocate(100);
  std::memset(a, 0xab, 100);
  PoolFree(a, 100);
  void* other = PoolAllocate(300);  // another class: not the freed block
  EXPECT_NE(other, a);
  void* b = PoolAllocate(110);  // same class (97 to 112 bytes)
  EXPECT_EQ(b, a);
  void* c = PoolAllocate(110);  // that class is empty again
  EXPECT_NE(c, b);
  std::memset(c, 0xcd, 110);
  PoolFree(b, 110);
  PoolFree(c, 110);
  PoolFree(other, 300);
  void* big = PoolAllocate(1 << 20);  // past the largest class: the heap's, and back to it
  std::memset(big, 0, 1 << 20);
  PoolFree(big, 1 << 20);
}
