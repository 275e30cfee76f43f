#pragma once
// A rating's outcome as a record; declared beside the prompt and not used by it (the prompt keeps
// its state in the saved record).
#include <cstdint>

struct RateUsData {
  bool IsGameRated = false;
  bool IsGameGet5Stars = false;
  int64_t LastRateUsShowTime = 0;  // local clock, 100 ns ticks since 1 January of year 1
};
