#pragma once
// Counts heap allocations, so a benchmark can report how many a steady frame makes (the goal
// is none). Two counts:
//   Allocations()         the game's own: operator new in every form (plain, over-aligned,
//                         nothrow) and Bullet's allocator (btAlignedAlloc and the objects it
//                         makes), whichever thread asks;
//   ProcessAllocations()  every malloc, calloc, realloc and aligned allocation of the process:
//                         the game's and those of the libraries under it (the GL driver and
//                         its rasteriser threads, X, the benchmark library).
// It replaces operator new and delete and (not under AddressSanitizer) stands in for the C
// allocator's entry points, handing each on to glibc's own. A program may do that only once:
// include this header in exactly one source file of a benchmark executable (each bench/*.cpp
// is an executable of its own).
//
//   const size_t before = bench::Allocations();
//   for (auto _ : state) { ... }
//   state.counters["allocs_per_frame"] = bench::PerIteration(bench::Allocations() - before, state);
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/physics/BulletHeap.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// glibc's allocator under its own names (exported for exactly this use).
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace bench {

// Relaxed atomics: a GL driver or the benchmark library may allocate from threads of their own.
inline std::atomic<size_t> g_allocationCount{0};
inline std::atomic<size_t> g_processAllocationCount{0};

inline size_t Allocations() {
  return g_allocationCount.load(std::memory_order_relaxed);
}
inline size_t ProcessAllocations() {
#if defined(__SANITIZE_ADDRESS__)
  return Allocations();  // the C allocator is the sanitizer's: only the game's count here
#else
  return g_processAllocationCount.load(std::memory_order_relaxed);
#endif
}

inline double PerIteration(size_t count, const benchmark::State& state) {
  return static_cast<double>(count) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Where the counted allocations come from, for finding the ones a steady frame still makes:
// with QUIVER_ALLOC_TRACE set in the environment, each of the game's allocations between
// TraceOn() and TraceOff() keeps its call stack, and TraceReport() prints the stacks grouped,
// most frequent first, their frames resolved through addr2line (a build with debug
// information names the lines):
//   QUIVER_ALLOC_TRACE=1 build/test/bench/bench_stage --benchmark_filter=EnvStage
// (bench_stage's timed frames, bench_render's played level and bench_levels' fights are traced).
// Off (the default) it costs one relaxed load per allocation.
inline constexpr int kTraceDepth = 20;
inline constexpr size_t kTraceCapacity = 1 << 14;
struct TracedAllocation {
  void* frames[kTraceDepth];
  int depth;
  size_t size;
};
inline TracedAllocation g_traced[kTraceCapacity];
inline std::atomic<size_t> g_tracedCount{0};
inline std::atomic<bool> g_tracing{false};
inline thread_local bool t_inTrace = false;

inline bool TraceWanted() {
  static const bool wanted = std::getenv("QUIVER_ALLOC_TRACE") != nullptr;
  return wanted;
}
inline void TraceOn() {
  if (!TraceWanted()) return;
  static const bool warm = [] {  // backtrace's first call loads the unwinder and allocates
    void* f[2];
    t_inTrace = true;
    backtrace(f, 2);
    t_inTrace = false;
    return true;
  }();
  (void)warm;
  g_tracing.store(true, std::memory_order_relaxed);
}
inline void TraceOff() {
  g_tracing.store(false, std::memory_order_relaxed);
}
inline void TraceAllocation(size_t size) {
  if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
  t_inTrace = true;
  const size_t i = g_tracedCount.fetch_add(1, std::memory_order_relaxed);
  if (i < kTraceCapacity) {
    g_traced[i].depth = backtrace(g_traced[i].frames, kTraceDepth);
    g_traced[i].size = size;
  }
  t_inTrace = false;
}
// Prints the most frequent groups (as many as QUIVER_ALLOC_TRACE says, 25 if it is no number)
// to stderr and forgets what was traced.
inline void TraceReport(const char* title) {
  if (!TraceWanted()) return;
  const int asked = std::atoi(std::getenv("QUIVER_ALLOC_TRACE"));
  const int stacks = asked > 0 ? asked : 25;
  TraceOff();
  const size_t n = std::min(g_tracedCount.load(), kTraceCapacity);
  auto same = [](const TracedAllocation& a, const TracedAllocation& b) {
    return a.depth == b.depth && std::memcmp(a.frames, b.frames, sizeof(void*) * static_cast<size_t>(a.depth)) == 0;
  };
  static size_t order[kTraceCapacity], count[kTraceCapacity];
  size_t groups = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t g = 0;
    while (g < groups && !same(g_traced[order[g]], g_traced[i])) ++g;
    if (g == groups) {
      order[groups] = i;
      count[groups++] = 0;
    }
    ++count[g];
  }
  std::fprintf(stderr, "== %s: %zu traced allocations in %zu stacks\n", title, g_tracedCount.load(), groups);
  for (int shown = 0; shown < stacks; ++shown) {
    size_t best = groups;
    for (size_t g = 0; g < groups; ++g)
      if (count[g] && (best == groups || count[g] > count[best])) best = g;
    if (best == groups) break;
    const TracedAllocation& a = g_traced[order[best]];
    std::fprintf(stderr, "-- %zu x %zu bytes\n", count[best], a.size);
    count[best] = 0;
    for (int f = 1; f < a.depth; ++f) {  // past TraceAllocation
      Dl_info info{};
      if (!dladdr(a.frames[f], &info) || !info.dli_fname) continue;
      char command[1024];
      std::snprintf(
          command, sizeof command, "addr2line -f -C -i -p -e '%s' %#lx | sed 's|^|     |' 1>&2", info.dli_fname,
          static_cast<unsigned long>(reinterpret_cast<char*>(a.frames[f]) - static_cast<char*>(info.dli_fbase) - 1));
      std::fflush(stderr);
      if (std::system(command) != 0) std::fprintf(stderr, "     %p\n", a.frames[f]);
    }
  }
  g_tracedCount.store(0);
}

// The C allocator below counts it for the process as well.
inline void* OwnAllocation(size_t size, size_t alignment = 0) {
  g_allocationCount.fetch_add(1, std::memory_order_relaxed);
  TraceAllocation(size);
  if (!alignment) return std::malloc(size ? size : 1);
  return std::aligned_alloc(alignment, (std::max<size_t>(size, 1) + alignment - 1) / alignment * alignment);
}

// Bullet's allocations go through the game's count from the start of the program (its default
// aligned allocator sits on these two, so blocks made before and after the switch free alike).
inline void* BulletAlloc(size_t size) {
  return OwnAllocation(size);
}
inline void BulletFree(void* p) {
  std::free(p);
}
inline const bool g_bulletCounted = (btAlignedAllocSetCustom(&BulletAlloc, &BulletFree), true);
// The physics world keeps Bullet's small blocks on free lists of its own; what those lists take
// from the heap beneath is counted here.
inline const bool g_bulletHeapCounted = (engine::SetBulletHeapBeneath(&BulletAlloc, &BulletFree), true);

}  // namespace bench

// The counting operators pair malloc with free on purpose; GCC's inliner cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t size) {
  if (void* p = bench::OwnAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  return operator new(size);
}
void* operator new(size_t size, std::align_val_t a) {
  if (void* p = bench::OwnAllocation(size, static_cast<size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size, std::align_val_t a) {
  return operator new(size, a);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return bench::OwnAllocation(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return bench::OwnAllocation(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}

// Under AddressSanitizer the C allocator is the sanitizer's and stays so.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* malloc(size_t size) {
  bench::g_processAllocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  bench::g_processAllocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  bench::g_processAllocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  bench::g_processAllocationCount.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, size);
  if (!p && size) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) {
  __libc_free(p);
}
}
#endif
