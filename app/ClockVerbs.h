#pragma once
// The scenario's local clock, and the step that sets or moves it:
//   {"clock": "2026-01-03T12:00:00"}  the local clock reads this time now, and runs on from it
//   {"clock": -30}                    the local clock moves by this many hours (back when negative)
// The clock starts at the scenario's top-level "clock" and advances with the game (unscaled time
// headless, real time in a window); a move shifts it from then on, the way a player setting
// the device's clock would.
#include <cstdint>
#include <functional>

namespace app {

class ScenarioClock {
 public:
  // Installs the platform clock: start + elapsed() + the moves so far.
  static void Install(int64_t startTicks, std::function<int64_t()> elapsedTicks);
  static void Uninstall();
  static void MoveBy(int64_t ticks);

 private:
  static inline int64_t shift_ = 0;
};

// Adds the verb to ScenarioVerbs (again is harmless). The runner calls it before preparing steps.
void RegisterClockVerbs();

}  // namespace app
