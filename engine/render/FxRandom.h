#pragma once
// A small random stream for visual effects (PCG32). Each effect seeds its own stream from
// engine::Random when it starts, so effects are reproducible under a seed while their many
// per-particle draws do not shift the game's random sequence.
#include <cstdint>

namespace engine {

class FxRandom {
 public:
  explicit FxRandom(uint64_t seed = 0x853c49e6748fea9bull) { Seed(seed); }
  void Seed(uint64_t seed) {
    state_ = 0;
    Next();
    state_ += seed;
    Next();
  }
  uint32_t Next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ull + 1442695040888963407ull;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((~rot + 1u) & 31u));
  }
  float Value() { return static_cast<float>(Next() >> 8) / 16777215.0f; }  // [0, 1]
  float Range(float a, float b) { return a + (b - a) * Value(); }

 private:
  uint64_t state_ = 0;
};

}  // namespace engine
