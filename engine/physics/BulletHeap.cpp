// The free lists behind Bullet's allocator (see BulletHeap.h). Every block starts with a header
// naming its size class. A freed pointer is read only once it is known to be ours: it lies in one
// of the runs the lists were cut from, or it is one of the large blocks handed out. Blocks Bullet
// got before the lists were installed are neither and go back to the heap beneath untouched.
#include "engine/physics/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr size_t kHeader = 16;  // keeps the payload on malloc's 16-byte alignment
constexpr size_t kStep = 32;
constexpr size_t kClasses = 40;  // payloads up to 1248 bytes (a rigid body, a contact manifold, short arrays)
constexpr size_t kBlocksPerRefill = 64;
constexpr uint32_t kPooled = 0x51F7B10Cu;
constexpr uint32_t kBeneath = 0x51F7B1EEu;

struct Header {
  uint32_t magic;
  uint32_t cls;
  uint64_t pad;
};
static_assert(sizeof(Header) == kHeader);

struct FreeBlock {
  FreeBlock* next;
};

BulletHeapAlloc g_alloc = nullptr;
BulletHeapFree g_free = nullptr;
std::mutex g_mutex;  // Bullet is used from one thread at a time, but not always the same one
FreeBlock* g_lists[kClasses] = {};
size_t g_freeCount[kClasses] = {};
// The runs of pooled blocks, [start, end), sorted by start; they are never handed back.
std::vector<std::pair<char*, char*>>& Runs() {
  static std::vector<std::pair<char*, char*>> runs;
  return runs;
}
// The large blocks handed out and not freed yet (their header's address): an open-addressed
// table that lives beside the lists, so that keeping count of them allocates nothing; the few a
// full table cannot take wait in a set.
constexpr int kLargeBits = 14;
constexpr size_t kLargeSlots = size_t{1} << kLargeBits;
void* g_large[kLargeSlots] = {};
size_t g_largeCount = 0;
std::unordered_set<void*>& LargeOverflow() {
  static std::unordered_set<void*> overflow;
  return overflow;
}

size_t LargeSlot(const void* h) {
  return static_cast<size_t>(((reinterpret_cast<uintptr_t>(h) >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kLargeBits));
}

void LargeInsert(void* h) {
  if (g_largeCount >= kLargeSlots / 4 * 3) {
    LargeOverflow().insert(h);
    return;
  }
  size_t i = LargeSlot(h);
  while (g_large[i]) i = (i + 1) & (kLargeSlots - 1);
  g_large[i] = h;
  ++g_largeCount;
}

// True when h was handed out (and is now forgotten).
bool LargeErase(void* h) {
  size_t i = LargeSlot(h);
  while (g_large[i] && g_large[i] != h) i = (i + 1) & (kLargeSlots - 1);
  if (!g_large[i]) return LargeOverflow().erase(h) > 0;
  // Backward-shift deletion: later entries of the probe run move up, so no run is left broken.
  for (size_t j = i;;) {
    j = (j + 1) & (kLargeSlots - 1);
    if (!g_large[j]) break;
    const size_t k = LargeSlot(g_large[j]);
    const bool staysPut = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (staysPut) continue;
    g_large[i] = g_large[j];
    i = j;
  }
  g_large[i] = nullptr;
  --g_largeCount;
  return true;
}

bool InRun(const void* p) {
  const auto& runs = Runs();
  const char* c = static_cast<const char*>(p);
  auto it = std::upper_bound(runs.begin(), runs.end(), c,
                             [](const char* x, const std::pair<char*, char*>& r) { return x < r.first; });
  if (it == runs.begin()) return false;
  --it;
  return c >= it->first && c < it->second;
}

void* Beneath(size_t size) {
  return g_alloc ? g_alloc(size) : std::malloc(size);
}
void FreeBeneath(void* p) {
  if (g_free)
    g_free(p);
  else
    std::free(p);
}

// A run of `blocks` blocks of a class at once, never handed back: the lists only grow to the
// level's peak. Called with the lock held.
bool Refill(size_t cls, size_t blocks) {
  const size_t block = kHeader + cls * kStep;
  char* run = static_cast<char*>(Beneath(block * blocks));
  if (!run) return false;
  auto& runs = Runs();
  const std::pair<char*, char*> range{run, run + block * blocks};
  runs.insert(std::upper_bound(runs.begin(), runs.end(), range), range);
  for (size_t i = 0; i < blocks; ++i) {
    auto* h = reinterpret_cast<Header*>(run + i * block);
    h->magic = kPooled;
    h->cls = static_cast<uint32_t>(cls);
    auto* f = reinterpret_cast<FreeBlock*>(run + i * block + kHeader);
    f->next = g_lists[cls];
    g_lists[cls] = f;
  }
  g_freeCount[cls] += blocks;
  return true;
}

void* Alloc(size_t size) {
  const size_t cls = (size + kStep - 1) / kStep;
  if (cls >= kClasses) {
    auto* h = static_cast<Header*>(Beneath(size + kHeader));
    if (!h) return nullptr;
    h->magic = kBeneath;
    h->cls = 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    LargeInsert(h);
    return reinterpret_cast<char*>(h) + kHeader;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_lists[cls] && !Refill(cls, kBlocksPerRefill)) return nullptr;
  FreeBlock* f = g_lists[cls];
  g_lists[cls] = f->next;
  --g_freeCount[cls];
  return f;
}

void Free(void* p) {
  if (!p) return;
  auto* h = reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (InRun(h)) {
      auto* f = static_cast<FreeBlock*>(p);
      f->next = g_lists[h->cls];
      g_lists[h->cls] = f;
      ++g_freeCount[h->cls];
      return;
    }
    if (!LargeErase(h)) h = nullptr;
  }
  if (h) {
    FreeBeneath(h);
    return;
  }
  FreeBeneath(p);  // made before the lists were installed
}

}  // namespace

void SetBulletHeapBeneath(BulletHeapAlloc alloc, BulletHeapFree free) {
  g_alloc = alloc;
  g_free = free;
}

void SpareBulletBlocks(size_t size, size_t alignment, size_t count) {
  // Bullet's aligned allocation asks its allocator for room for the object, a pointer back to the
  // block and the alignment's slack.
  const size_t cls = (size + sizeof(void*) + alignment - 1 + kStep - 1) / kStep;
  if (cls >= kClasses) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_freeCount[cls] < count) Refill(cls, std::max(count - g_freeCount[cls], kBlocksPerRefill));
}

void InstallBulletHeap() {
  static std::once_flag once;
  std::call_once(once, [] { btAlignedAllocSetCustom(&Alloc, &Free); });
}

}  // namespace engine
