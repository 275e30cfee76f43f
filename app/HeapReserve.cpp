#include "app/HeapReserve.h"

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ with the GNU C library

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace app {

void ReserveHeap(unsigned long bytes) {
#if defined(__linux__) && defined(__GLIBC__)
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  // Blocks up to this size come from the heap, not from a mapping of their own that is given
  // back (and faulted in again) every time such a block is freed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes));
  // The next growth of the heap takes the whole reserve at once.
  mallopt(M_TOP_PAD, static_cast<int>(bytes));
  const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  // More than the heap has left, so it grows by the pad (volatile: the pair is not optimised away).
  void* volatile grow = std::malloc(256 << 10);
  std::free(grow);
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  mallopt(M_TOP_PAD, 128 << 10);  // the library's own default for any later growth
  const uintptr_t from = (before + kLargePage - 1) & ~(kLargePage - 1), to = after & ~(kLargePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)bytes;
#endif
}

}  // namespace app
