#pragma once
// Runs the game without a window: null renderer, null audio, a fixed 1/60 s frame time, a seeded
// random source and a data folder of its own; plays a scenario and writes the trace.
#include <iosfwd>

#include "app/Options.h"

namespace app {

constexpr int kHeadlessFramesPerSecond = 60;
constexpr float kHeadlessFrameTime = 1.0f / kHeadlessFramesPerSecond;
constexpr int64_t kDefaultHeadlessFrames = 600;  // without --frames or a scenario: 10 s of play
// With --autoplay --levels N and no --frames: at most N times this many frames (5 min a level).
constexpr int64_t kAutoplayFramesPerLevel = 5 * 60 * kHeadlessFramesPerSecond;

// Returns an exit code (see ExitCode). The summary goes to `out` (to `err` when the trace is on
// standard output), problems to `err`. Safe to call more than once in a process (tests do).
int RunHeadless(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
