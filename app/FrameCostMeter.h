#pragma once
// What the window's frames cost, apart from the pacing: the frame rate reached, and the time the
// game thread works on a frame (events, game tick, waiting for and showing the last frame,
// submitting this one), without the sleep that holds the target frame rate. Paced at 60 frames
// per second the frame rate alone never tells how much room is left. A software rasteriser's
// threads go on drawing during the sleep, so the room left for them is what the reached frame
// rate and bench_render (unpaced) tell. Fixed storage, so measuring allocates nothing.
#include <array>
#include <cstdint>
#include <string>

namespace app {

class FrameCostMeter {
 public:
  // The first frames build shaders and fill caches; they are not counted.
  static constexpr int kWarmUpFrames = 30;
  static constexpr double kBucketMs = 0.25;
  static constexpr int kBuckets = 400;  // up to 100 ms; longer frames count in the last bucket

  // `workMs`: the frame's work; `atSeconds`: when the frame was done, on any steady clock.
  void Add(double workMs, double atSeconds);
  int64_t frames() const { return frames_; }
  double averageMs() const { return frames_ ? totalMs_ / static_cast<double>(frames_) : 0.0; }
  double worstMs() const { return worstMs_; }
  // The frame cost that this share (0..1) of the counted frames stay within, to a bucket's width.
  double PercentileMs(double share) const;
  // Counted frames per second of wall time; 0 before two frames were counted.
  double framesPerSecond() const;
  // A frame is late when it was done more than this long after the one before (a player sees
  // a hitch); 1.5 frames at 60 fps unless the runner sets its own frame rate.
  double lateAfterMs = 1.5 * 1000.0 / 60.0;
  int64_t lateFrames() const { return lateFrames_; }
  double longestGapMs() const { return longestGapMs_; }
  // "60.0 fps, 2 of 870 frames late (longest gap 31.2 ms); the game thread works 9.4 ms a frame on
  // average, 11.0 ms at the 95th percentile, 19.8 ms at worst"; empty before any frame was counted.
  std::string Summary() const;

 private:
  int64_t seen_ = 0;
  int64_t frames_ = 0;
  double totalMs_ = 0.0;
  double worstMs_ = 0.0;
  double firstAt_ = 0.0, lastAt_ = 0.0;
  int64_t lateFrames_ = 0;
  double longestGapMs_ = 0.0;
  std::array<int32_t, kBuckets> histogram_{};
};

}  // namespace app
