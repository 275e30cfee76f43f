#pragma once
// The frame clock. Scaled time drives routines, tweens and physics; unscaled ("real") time is
// only for what must ignore slow motion. All values in seconds.
#include <cstdint>

namespace engine {

struct Time {
  static inline float deltaTime = 0.0f;                // scaled frame time
  static inline float unscaledDeltaTime = 0.0f;        // real frame time
  static inline double time = 0.0;                     // scaled seconds since start
  static inline double unscaledTime = 0.0;             // real seconds since start
  static inline float timeScale = 1.0f;                // global time scale, 1 is normal speed
  static inline float fixedDeltaTime = 0.02f;          // physics step
  static inline float maximumDeltaTime = 1.0f / 3.0f;  // longest scaled frame the physics catches up on
  static inline int64_t frameCount = 0;
  static inline int64_t fixedStepCount = 0;
  static inline int targetFrameRate = 60;
  static inline bool inFixedStep = false;

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0.0f;
    time = unscaledTime = 0.0;
    timeScale = 1.0f;
    fixedDeltaTime = 0.02f;
    frameCount = fixedStepCount = 0;
    targetFrameRate = 60;
    inFixedStep = false;
  }
};

}  // namespace engine
