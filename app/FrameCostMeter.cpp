/*
 * Gathers frame times into running totals and a fixed histogram, from which the averages,
 * percentiles and summary are worked out on request. Add must see frames in time order, as gaps
 * are measured from the previous one.
 */
#include "app/FrameCostMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

void FrameCostMeter::Add(double workMs, double atSeconds) {
  if (++seen_ <= kWarmUpFrames) return;
  workMs = std::max(workMs, 0.0);
  // The first counted frame has no counted predecessor, so it yields no gap.
  if (frames_ == 0) {
    firstAt_ = atSeconds;
  } else {
    const double gapMs = (atSeconds - lastAt_) * 1000.0;
    longestGapMs_ = std::max(longestGapMs_, gapMs);
    if (gapMs > lateAfterMs) ++lateFrames_;
  }
  lastAt_ = atSeconds;
  ++frames_;
  totalMs_ += workMs;
  worstMs_ = std::max(worstMs_, workMs);
  // Work of 9.4 ms falls in bucket 37, which covers 9.25 to 9.5 ms.
  const int bucket = std::min(kBuckets - 1, static_cast<int>(workMs / kBucketMs));
  ++histogram_[static_cast<size_t>(bucket)];
}

double FrameCostMeter::PercentileMs(double share) const {
  if (frames_ == 0) return 0.0;
  const auto wanted = static_cast<int64_t>(std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(frames_)));
  int64_t count = 0;
  for (int i = 0; i < kBuckets; ++i) {
    count += histogram_[static_cast<size_t>(i)];
    // Answers with the bucket's upper edge, capped at the worst frame. The count > 0 test stops a
    // share of 0 from matching an empty bucket.
    if (count >= wanted && count > 0) return std::min(static_cast<double>(i + 1) * kBucketMs, worstMs_);
  }
  return worstMs_;
}

double FrameCostMeter::framesPerSecond() const {
  // Frames bound intervals: 61 frames over one second make 60 fps.
  return frames_ > 1 && lastAt_ > firstAt_ ? static_cast<double>(frames_ - 1) / (lastAt_ - firstAt_) : 0.0;
}

std::string FrameCostMeter::Summary() const {
  if (frames_ == 0) return "";
  char text[256];
  std::snprintf(text, sizeof text,
                "%.1f fps, %lld of %lld frames late (longest gap %.1f ms); the game thread works %.1f ms a frame "
                "on average, %.1f ms at the 95th percentile, %.1f ms at worst",
                framesPerSecond(), static_cast<long long>(lateFrames_), static_cast<long long>(frames_), longestGapMs_,
                averageMs(), PercentileMs(0.95), worstMs_);
  return text;
}

}  // namespace app
