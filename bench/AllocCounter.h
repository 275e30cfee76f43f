#pragma once
// Counts heap allocations made through operator new, so a benchmark can report how many a
// steady frame makes (the goal is none). It replaces the global operator new and delete, which
// a program may do only once: include this header in exactly one source file of a benchmark
// executable (each bench/*.cpp is an executable of its own).
//
//   const size_t before = bench::Allocations();
//   for (auto _ : state) { ... }
//   state.counters["allocs_per_frame"] = bench::PerIteration(bench::Allocations() - before, state);
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The counting operators pair malloc with free on purpose; GCC's inliner cannot see that.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace bench {

// Relaxed atomic: a GL driver or the benchmark library may allocate from threads of their own.
inline std::atomic<size_t> g_allocationCount{0};

inline size_t Allocations() { return g_allocationCount.load(std::memory_order_relaxed); }

inline double PerIteration(size_t count, const benchmark::State& state) {
  return static_cast<double>(count) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}  // namespace bench

void* operator new(size_t size) {
  bench::g_allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
