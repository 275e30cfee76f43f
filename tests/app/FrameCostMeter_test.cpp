// The window's frame meter: warm-up frames are left out, the frame rate comes from when frames
// were done, a gap longer than one and a half frames counts as a late frame, and the summary
// line says all of it.
#include <gtest/gtest.h>

#include <string>

#include "app/FrameCostMeter.h"

namespace {

TEST(FrameCostMeter, CountsRateLateFramesAndWorkAfterTheWarmUp) {
  app::FrameCostMeter meter;
  double at = 100.0;
  // Warm-up frames are slow and far apart; none of it may show in the figures.
  for (int i = 0; i < app::FrameCostMeter::kWarmUpFrames; ++i) {
    meter.Add(80.0, at);
    at += 0.5;
  }
  EXPECT_EQ(meter.frames(), 0);
  EXPECT_EQ(meter.Summary(), "");

  // 121 frames on a 60 Hz beat, 4 ms of work each, except one that takes 40 ms and is shown
  // 50 ms after the one before.
  for (int i = 0; i <= 120; ++i) {
    const bool hitch = i == 60;
    if (i > 0) at += hitch ? 0.050 : 1.0 / 60.0;
    meter.Add(hitch ? 40.0 : 4.0, at);
  }
  EXPECT_EQ(meter.frames(), 121);
  EXPECT_EQ(meter.lateFrames(), 1);
  EXPECT_NEAR(meter.longestGapMs(), 50.0, 1e-6);
  EXPECT_NEAR(meter.framesPerSecond(), 120.0 / (119.0 / 60.0 + 0.050), 1e-6);
  EXPECT_NEAR(meter.averageMs(), (120 * 4.0 + 40.0) / 121.0, 1e-9);
  EXPECT_NEAR(meter.PercentileMs(0.95), 4.25, 1e-9);  // to a bucket's width
  EXPECT_DOUBLE_EQ(meter.worstMs(), 40.0);
  const std::string summary = meter.Summary();
  EXPECT_NE(summary.find("1 of 121 frames late (longest gap 50.0 ms)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("40.0 ms at worst"), std::string::npos) << summary;
}

TEST(FrameCostMeter, LateMeansLaterThanOneAndAHalfFramesAtTheRunnersRate) {
  struct Case {
    double lateAfterMs;
    double gapMs;
    int64_t late;
  };
  for (const Case& c : {Case{25.0, 24.0, 0}, Case{25.0, 26.0, 1}, Case{50.0, 40.0, 0}, Case{50.0, 60.0, 1}}) {
    app::FrameCostMeter meter;
    meter.lateAfterMs = c.lateAfterMs;
    double at = 0.0;
    for (int i = 0; i < app::FrameCostMeter::kWarmUpFrames + 2; ++i) {
      meter.Add(1.0, at);
      at += 0.001;
    }
    meter.Add(1.0, at + c.gapMs / 1000.0 - 0.001);
    EXPECT_EQ(meter.lateFrames(), c.late) << c.lateAfterMs << " ms, gap " << c.gapMs << " ms";
  }
}

}  // namespace
