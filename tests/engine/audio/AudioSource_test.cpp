// AudioSource play state on the silent backend: exact lengths, pitch, loops, delays, real time,
// stopping, disabling, and the play hook; plus the same state through OpenAL's null device.
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"

namespace {

constexpr float kDt = 0.02f;

engine::AudioClipPtr SilentClip(float seconds, const char* name = "clip") {
  return engine::AudioClip::FromSamples(name, 1000, 1, std::vector<float>(static_cast<size_t>(seconds * 1000), 0.0f));
}

struct AudioScene {
  engine::Scene scene;
  engine::AudioSource* src = nullptr;
  AudioScene() { src = scene.CreateObject("Speaker")->AddComponent<engine::AudioSource>(); }
  // Frames ticked until the source stops (cap to catch "never stops").
  int FramesUntilStopped(int cap = 1000) {
    int n = 0;
    while (src->isPlaying() && n < cap) {
      scene.Tick(kDt);
      ++n;
    }
    return n;
  }
};

}  // namespace

TEST(AudioSource, PlaysForTheClipLengthOverPitchInRealFrameTime) {
  struct Case {
    float length, pitch, timeScale;
    int frames;  // frames until isPlaying turns false, at 0.02 s per frame
  };
  const Case cases[] = {
      {0.10f, 1.0f, 1.0f, 5},   // exactly 5 frames of 0.02
      {0.11f, 1.0f, 1.0f, 6},   // a partial frame still plays
      {0.10f, 2.0f, 1.0f, 3},   // 0.05 s at double rate
      {0.10f, 0.5f, 1.0f, 10},  // 0.2 s at half rate
      {0.10f, 1.0f, 0.25f, 5},  // slow motion does not stretch sound
  };
  for (const Case& c : cases) {
    AudioScene s;
    engine::Time::timeScale = c.timeScale;
    s.src->SetClip(SilentClip(c.length));
    s.src->SetPitch(c.pitch);
    s.src->Play();
    EXPECT_TRUE(s.src->isPlaying());
    EXPECT_EQ(s.FramesUntilStopped(), c.frames) << "length " << c.length << " pitch " << c.pitch;
    EXPECT_FLOAT_EQ(s.src->time(), 0.0f);
  }
}

TEST(AudioSource, LoopKeepsPlayingAndWrapsItsTime) {
  AudioScene s;
  s.src->SetClip(SilentClip(0.1f));
  s.src->SetLoop(true);
  s.src->Play();
  for (int i = 0; i < 12; ++i) s.scene.Tick(kDt);  // 0.24 s: two and a bit loops
  EXPECT_TRUE(s.src->isPlaying());
  EXPECT_NEAR(s.src->time(), 0.04f, 1e-4f);
  s.src->SetLoop(false);
  EXPECT_EQ(s.FramesUntilStopped(), 3);  // the rest of the current pass
}

TEST(AudioSource, DelayedPlayCountsAsPlayingAndStartsAfterTheDelay) {
  AudioScene s;
  s.src->SetClip(SilentClip(0.1f));
  s.src->PlayDelayed(0.05f);
  EXPECT_TRUE(s.src->isPlaying());
  EXPECT_TRUE(s.src->isWaiting());
  s.scene.Tick(kDt);
  s.scene.Tick(kDt);
  EXPECT_TRUE(s.src->isWaiting());
  s.scene.Tick(kDt);  // 0.06 s: started 0.01 s ago
  EXPECT_FALSE(s.src->isWaiting());
  EXPECT_NEAR(s.src->time(), 0.01f, 1e-5f);
  EXPECT_EQ(s.FramesUntilStopped(), 5);  // 0.15 s after the call in all
}

TEST(AudioSource, StopClipChangeAndDisableEndPlayback) {
  AudioScene s;
  const auto clip = SilentClip(1.0f);
  s.src->SetClip(clip);

  s.src->Play();
  s.src->Stop();
  EXPECT_FALSE(s.src->isPlaying());

  s.src->Play();
  s.src->SetClip(clip);  // the same clip: nothing changes
  EXPECT_TRUE(s.src->isPlaying());
  s.src->SetClip(SilentClip(1.0f));
  EXPECT_FALSE(s.src->isPlaying());

  s.src->Play();
  s.src->SetEnabled(false);
  EXPECT_FALSE(s.src->isPlaying());
  engine::LogCapture log;
  s.src->Play();  // a disabled source refuses to play
  EXPECT_FALSE(s.src->isPlaying());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "disabled or inactive"));

  s.src->SetEnabled(true);
  s.src->Play();
  s.src->gameObject()->SetActive(false);
  EXPECT_FALSE(s.src->isPlaying());

  s.src->gameObject()->SetActive(true);
  s.src->SetClip(nullptr);
  s.src->Play();  // no clip: nothing to play
  EXPECT_FALSE(s.src->isPlaying());
}

TEST(AudioSource, PlayHookSeesEveryStartWithItsDelay) {
  AudioScene s;
  std::vector<std::string> seen;
  const int id = engine::AudioSource::AddPlayListener([&](const engine::AudioSource& src, float delay) {
    seen.push_back(src.clip()->name() + "@" + std::to_string(static_cast<int>(delay * 100)));
  });
  s.src->SetClip(SilentClip(0.1f, "thud"));
  s.src->Play();
  s.src->PlayDelayed(0.5f);
  engine::AudioSource::RemovePlayListener(id);
  s.src->Play();
  EXPECT_EQ(seen, (std::vector<std::string>{"thud@0", "thud@50"}));
}

TEST(AudioSource, VolumeTweensThroughGetterAndSetterAndCopiesKeepSettingsOnly) {
  AudioScene s;
  s.src->SetClip(SilentClip(5.0f));
  s.src->SetVolume(0.8f);
  s.src->SetLoop(true);
  s.src->Play();
  engine::AudioSource* src = s.src;
  engine::Tweens::To<float>([src] { return src->volume(); }, [src](float v) { src->SetVolume(v); }, 0.0f, 0.1f)
      .SetEase(engine::Ease::Linear)
      .SetTarget(src);
  s.scene.Tick(kDt);
  s.scene.Tick(kDt);
  s.scene.Tick(kDt);
  EXPECT_NEAR(src->volume(), 0.8f * 0.4f, 1e-4f);
  for (int i = 0; i < 3; ++i) s.scene.Tick(kDt);
  EXPECT_FLOAT_EQ(src->volume(), 0.0f);
  EXPECT_TRUE(src->isPlaying());  // silence is not a stop

  engine::SceneObject* copy = s.scene.Instantiate(*src->gameObject());
  auto* c = copy->GetComponent<engine::AudioSource>();
  EXPECT_EQ(c->clip(), src->clip());
  EXPECT_TRUE(c->loop());
  EXPECT_FALSE(c->isPlaying());
}

TEST(AudioSource, OpenALNullDeviceKeepsTheSamePlayState) {
  // ALSOFT_DRIVERS=null (set for every test) gives a silent OpenAL device.
  if (engine::AudioDevice::Open(engine::AudioBackendKind::OpenAL) != engine::AudioBackendKind::OpenAL)
    GTEST_SKIP() << "no OpenAL device here";
  {
    AudioScene s;
    engine::SynthRecipe r;
    r.layers.push_back({});
    r.layers[0].duration = 0.08f;
    r.sampleRate = 8000;
    auto clip = engine::Synth::MakeClip("tone", r);  // not rendered yet: the backend starts it late
    s.src->SetClip(clip);
    s.src->Play();
    s.scene.Tick(kDt);
    EXPECT_TRUE(s.src->isPlaying());
    EXPECT_EQ(s.FramesUntilStopped(), 6);  // 0.13 s of clip in 0.02 s frames, one already ticked
    s.src->SetLoop(true);
    s.src->SetPitch(1.5f);
    s.src->Play();
    for (int i = 0; i < 20; ++i) s.scene.Tick(kDt);
    EXPECT_TRUE(s.src->isPlaying());
    clip->samples();    // rendered by now or here
    s.scene.Tick(kDt);  // the backend starts the waiting voice
    EXPECT_TRUE(s.src->isPlaying());
  }
  engine::AudioDevice::Close();
  EXPECT_EQ(engine::AudioDevice::kind(), engine::AudioBackendKind::Null);
}
