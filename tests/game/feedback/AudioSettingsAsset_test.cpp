// The shipped sound and music tables: every sound id and requested track has a clip that reads
// cleanly, sounds (not silent, not clipped) and differs from every other; the tracks loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/feedback/AudioSettings.h"

namespace {

struct Measure {
  float peak = 0.0f, rms = 0.0f;
  int fullScale = 0;  // samples at the rails
};

Measure Measure_(const std::vector<float>& s) {
  Measure m;
  double sum = 0.0;
  for (float v : s) {
    const float a = std::fabs(v);
    m.peak = std::max(m.peak, a);
    m.fullScale += a >= 0.999f ? 1 : 0;
    sum += static_cast<double>(v) * v;
  }
  m.rms = s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
  return m;
}

}  // namespace

TEST(AudioSettingsAsset, EverySoundAndTrackIsThereSoundsCleanAndIsDistinct) {
  engine::Assets::ClearAll();
  engine::Assets::SetRoot(QUIVER_SOURCE_ASSETS);
  engine::LogCapture log;
  auto settings = engine::Assets::LoadSettings<AudioSettings>("AudioSettings");
  ASSERT_TRUE(settings);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].message);
  EXPECT_GT(settings->trackFadeTime, 0.0f);

  std::map<std::string, engine::AudioClipPtr> clips;
  for (int i = 1; i < EnumSoundCount; ++i) {
    const auto id = static_cast<EnumSound>(i);
    const SoundSettings* s = settings->FindSound(id);
    ASSERT_NE(s, nullptr) << ToString(id);
    ASSERT_NE(s->clip, nullptr) << ToString(id);
    EXPECT_EQ(s->clip->name(), ToString(id));
    EXPECT_GT(s->clip->length(), 0.05f) << ToString(id);
    EXPECT_LT(s->clip->length(), 3.0f) << ToString(id);
    clips[ToString(id)] = s->clip;
  }
  for (EnumTrack id : {EnumTrack::Default, EnumTrack::Night_Default, EnumTrack::Boss_1}) {
    const TrackSettings* t = settings->FindTrack(id);
    ASSERT_NE(t, nullptr) << ToString(id);
    ASSERT_NE(t->clip, nullptr) << ToString(id);
    EXPECT_TRUE(t->looping);
    EXPECT_GE(t->clip->length(), 8.0f) << ToString(id);
    EXPECT_LE(t->clip->length(), 20.0f) << ToString(id);
    EXPECT_EQ(t->clip->channels(), 2);
    clips["track " + ToString(id)] = t->clip;
  }
  // The walking step repeats every clip length: a step, not a long sound.
  EXPECT_LT(settings->FindSound(EnumSound::Walk)->clip->length(), 0.6f);

  for (auto& [name, clip] : clips) clip->LoadAudioData();  // render on the workers
  for (auto& [name, clip] : clips) {
    const Measure m = Measure_(clip->samples());
    EXPECT_GT(m.peak, 0.3f) << name;
    EXPECT_LT(m.peak, 0.95f) << name;  // headroom, never at the rails
    EXPECT_EQ(m.fullScale, 0) << name;
    EXPECT_GT(m.rms, 0.01f) << name;  // above -40 dB: not silent
  }
  for (auto a = clips.begin(); a != clips.end(); ++a)
    for (auto b = std::next(a); b != clips.end(); ++b)
      EXPECT_NE(a->second->samples(), b->second->samples()) << a->first << " and " << b->first;
  engine::Assets::ClearAll();
  engine::Assets::SetRoot("");
}
