#pragma once
// Shared by the fuzz targets: quiet logging, and a check that stops the run (libFuzzer reports
// the input) when a property the game relies on does not hold.
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace fuzz {

inline void Quiet() {
  static const bool once = [] {
    engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)once;
}

#define FUZZ_CHECK(condition)                                                                  \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

}  // namespace fuzz
