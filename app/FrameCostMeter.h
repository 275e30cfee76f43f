#pragma once
// What the window's frames cost, apart from the pacing: the time from the start of a frame's
// work (events, game tick, drawing) to the frame being shown, without the sleep that holds the
// target frame rate. Paced at 60 frames per second the frame rate on screen never tells how
// much room is left; this does. Fixed storage, so measuring allocates nothing.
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

  void Add(double workMs);
  int64_t frames() const { return frames_; }
  double averageMs() const { return frames_ ? totalMs_ / static_cast<double>(frames_) : 0.0; }
  double worstMs() const { return worstMs_; }
  // The frame cost that this share (0..1) of the counted frames stay within, to a bucket's width.
  double PercentileMs(double share) const;
  // "frame cost 12.4 ms average, 14.0 ms at the 95th percentile, 19.8 ms worst: 81 fps unpaced";
  // empty before any frame was counted.
  std::string Summary() const;

 private:
  int64_t seen_ = 0;
  int64_t frames_ = 0;
  double totalMs_ = 0.0;
  double worstMs_ = 0.0;
  std::array<int32_t, kBuckets> histogram_{};
};

}  // namespace app
