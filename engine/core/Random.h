#pragma once
// The engine's uniform random source (xoshiro256**), seeded for replays.
// Integer ranges exclude the upper bound; float ranges include both bounds.
#include <cstdint>

namespace engine {

class Random {
 public:
  static void Seed(uint64_t seed);
  static uint64_t Next();
  static float Value();                                  // [0, 1]
  static int Range(int minInclusive, int maxExclusive);  // returns min when max <= min
  static float Range(float minInclusive, float maxInclusive);
};

}  // namespace engine
