// The sound service: start-up music, one-shots and their misses, the level's track choice, the
// track fade, the sound switch, the walking loop and the stops when a level is built.
#include "game/feedback/AudioFeature.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/UIFeature.h"
#include "game/feedback/AudioOnOffButtonLogic.h"
#include "game/feedback/IconSwitchRefs.h"
#include "game/level/PlayerRefs.h"

namespace {

// Tick counts in the tests turn into seconds through this step: 30 ticks are 0.6 s, just past the
// 0.5 s trackFadeTime, and 16 ticks are 0.32 s, just past a 0.3 s delay. A different step moves
// every such margin.
constexpr float kDt = 0.02f;

// Tiny silent clips of exact lengths (seconds); the silent backend never renders them anyway.
constexpr const char* kSettings = R"({
  "trackFadeTime": 0.5,
  "tracks": [
    { "type": "Default", "looping": true, "clip": { "length": 4 } },
    { "type": "Night_Default", "looping": true, "clip": { "length": 4 } },
    { "type": "Boss_1", "looping": true, "clip": { "length": 4 } }
  ],
  "sounds": [
    { "type": "FireShot", "clip": { "length": 0.2 } },
    { "type": "IceShot", "randomizePitch": false, "clip": { "length": 0.2 } },
    { "type": "Walk", "clip": { "length": 0.1 } }
  ]
})";

// Records what is traced from its construction to its destruction. The sink lambda holds this
// object's address, so it must stay where it was built and not be copied. Where it is declared
// matters: before Build it also catches the start-up track, after Build it sees only what the test
// itself causes.
struct TraceSink {
  std::vector<engine::OrderedJson> records;
  TraceSink() {
    engine::Trace::SetSink([this](const engine::OrderedJson& r) { records.push_back(r); });
  }
  ~TraceSink() { engine::Trace::SetSink(nullptr); }
  // The values of one field over the records of a kind, in order.
  std::vector<std::string> Values(const char* kind, const char* field) const {
    std::vector<std::string> out;
    for (auto& r : records)
      if (r["kind"] == kind) out.push_back(r[field].get<std::string>());
    return out;
  }
};

// The raw pointers below point into scene_ and are replaced by each Build, so a pointer taken
// before a second Build in the same test dangles.
class AudioFeatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::Close();  // in-memory store
    engine::Platform::ResetForTests();
    // The process id keeps test processes running side by side from overwriting or deleting each
    // other's settings file.
    dir_ = std::filesystem::temp_directory_path() / ("quiver-audio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before Build's frames load it.
    std::ofstream(dir_ / "AudioSettings.json") << kSettings;
    engine::Assets::ClearAll();
    engine::Assets::SetRoot(dir_.string());
  }
  void TearDown() override {
    // The scene goes first, so its components are destroyed while the asset root and its directory
    // still exist.
    scene_.reset();
    engine::Assets::ClearAll();
    engine::Assets::SetRoot("");
    std::filesystem::remove_all(dir_);
    engine::Prefs::Close();
  }

  // The hubs, the switch and the service under one root activated at the end, as the scene
  // assembly does. The record starts as given; the settings arrive two frames later.
  void Build(bool soundOn = true, int completeLevels = 0, bool night = false, int soundSources = 4) {
    scene_.reset();  // a case of a table starts in a scene of its own
    scene_ = std::make_unique<engine::Scene>();
    engine::SceneObject* root = scene_->CreateObject("Game");
    // Inactive while it is being filled, so components start only once the record, the icon's
    // references and the source pools are all in place.
    root->SetActive(false);
    save = root->AddChild("Save")->AddComponent<SaveAndLoadDataFeature>();
    save->loadingEnabled = false;
    save->savingEnabled = false;
    save->data.SoundOn = soundOn;
    // Counts finished levels, so the level being played is one higher: 4 here means level 5.
    save->data.completeLevelsCount = completeLevels;
    save->data.isNight = night;
    level = root->AddChild("Level")->AddComponent<LevelFeature>();

    engine::SceneObject* switchObj = root->AddChild("AudioSwitch");
    icon = switchObj->AddComponent<IconSwitchRefs>();
    button = switchObj->AddComponent<engine::UIButton>();
    icon->ButtonSwitch = button;
    icon->BG = switchObj->AddComponent<engine::UIImage>();
    icon->OnImage = switchObj->AddChild("On")->AddComponent<engine::UIImage>();
    icon->OffImage = switchObj->AddChild("Off")->AddComponent<engine::UIImage>();
    icon->ColorOn = {0.0f, 1.0f, 0.0f, 1.0f};
    icon->ColorOff = {1.0f, 0.0f, 0.0f, 1.0f};
    ui = root->AddChild("UI")->AddComponent<UIFeature>();
    ui->audioIcon = icon;

    engine::SceneObject* audioObj = root->AddChild("Audio");
    audio = audioObj->AddComponent<AudioFeature>();
    // Two track sources are just enough for one fade, the old track going out and the new one
    // coming in; the track fade test relies on a third request finding none. The last argument is
    // the volume a track source has before its first fade.
    audio->CreateSourcePools(soundSources, 2, 0.6f);
    root->AddChild("AudioSwitchLogic")->AddComponent<AudioOnOffButtonLogic>();
    player = root->AddChild("Player")->AddComponent<PlayerRefs>();
    root->SetActive(true);
    // Tests read audio->settings straight after Build, so these frames cannot be dropped.
    Ticks(2);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) scene_->Tick(kDt);
  }
  // The index is not checked: it must stay below the soundSources given to Build, and below 2 for
  // Track.
  engine::AudioSource* Sound(int i) const { return audio->soundsAudioSources[static_cast<size_t>(i)].get(); }
  engine::AudioSource* Track(int i) const { return audio->tracksAudioSources[static_cast<size_t>(i)].get(); }
  // The lookup result is dereferenced unchecked, so ask only for types listed in kSettings;
  // Boss_2, for one, has no entry there.
  const engine::AudioClipPtr& TrackClip(EnumTrack t) const { return audio->settings->FindTrack(t)->clip; }
  int PlayingSounds() const {
    int n = 0;
    for (auto& s : audio->soundsAudioSources) n += s->isPlaying() ? 1 : 0;
    return n;
  }
  // The clip of the one track source playing; nullptr when none or several play (a fade).
  engine::AudioClipPtr CurrentTrack() const {
    // Holds the last playing source's clip, which is only meaningful when the count ends at
    // exactly one; hence the check on return.
    engine::AudioClipPtr found;
    int playing = 0;
    for (auto& t : audio->tracksAudioSources)
      if (t->isPlaying()) {
        ++playing;
        found = t->clip();
      }
    return playing == 1 ? found : nullptr;
  }

  std::filesystem::path dir_;
  std::unique_ptr<engine::Scene> scene_;
  SaveAndLoadDataFeature* save = nullptr;
  LevelFeature* level = nullptr;
  UIFeature* ui = nullptr;
  IconSwitchRefs* icon = nullptr;
  engine::UIButton* button = nullptr;
  AudioFeature* audio = nullptr;
  PlayerRefs* player = nullptr;
};

}  // namespace

TEST_F(AudioFeatureTest, SettingsArriveThenTheDefaultTrackStarts) {
  // Declared before Build, unlike in the other tests, because the record wanted here is written
  // during the start-up frames.
  TraceSink trace;
  Build();
  // Fatal on failure, since TrackClip below dereferences the settings.
  ASSERT_TRUE(audio->settings);
  EXPECT_EQ(audio->saveAndLoadData.get(), save);
  EXPECT_EQ(audio->levelFeature.get(), level);
  EXPECT_TRUE(Track(0)->isPlaying());
  EXPECT_EQ(Track(0)->clip(), TrackClip(EnumTrack::Default));
  EXPECT_TRUE(Track(0)->loop());
  EXPECT_FLOAT_EQ(Track(0)->volume(), 0.6f);  // the designer-set volume the first time
  EXPECT_EQ(trace.Values("track", "track"), (std::vector<std::string>{"Default"}));
}

TEST_F(AudioFeatureTest, PlaySoundPlaysOnAFreeSourceOrSaysWhyNot) {
  struct Case {
    const char* label;
    bool soundOn;
    EnumSound sound;
    int busySources;      // sources already playing before the call
    const char* warning;  // nullptr: none
    bool plays;
  };
  const Case cases[] = {
      {"plays", true, EnumSound::FireShot, 0, nullptr, true},
      {"muted: nothing, silently", false, EnumSound::FireShot, 0, nullptr, false},
      {"pool exhausted", true, EnumSound::FireShot, 4, "No more free audio sources for sounds!", false},
      {"no entry", true, EnumSound::AirDamage, 0, "No settings for sound of type AirDamage", false},
      {"the last free source", true, EnumSound::IceShot, 3, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Build(c.soundOn);
    for (int i = 0; i < c.busySources; ++i) {
      // Sources are made busy directly, not through PlaySound, so the set-up does not depend on
      // the method under test. With 3 busy, only the fourth source is left; with 4, none.
      Sound(i)->SetClip(audio->settings->FindSound(EnumSound::Walk)->clip);
      Sound(i)->Play();
    }
    TraceSink trace;
    // Capturing starts after Build, so nothing logged during start-up can fail the check for an
    // empty log.
    engine::LogCapture log;
    audio->PlaySound(c.sound, 0.0f);
    EXPECT_EQ(PlayingSounds(), c.busySources + (c.plays ? 1 : 0));
    if (c.warning) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(trace.Values("sound", "sound").size(), c.plays ? 1u : 0u);
  }
}

TEST_F(AudioFeatureTest, PitchIsRandomOnlyWhenAskedAndDelayedSoundsHoldTheirSource) {
  Build();
  TraceSink trace;
  // IceShot turns randomizePitch off in kSettings and must play at exactly 1. FireShot leaves the
  // field out and gets a random pitch, so random is the default.
  audio->PlaySound(EnumSound::IceShot, 0.0f);
  EXPECT_FLOAT_EQ(Sound(0)->pitch(), 1.0f);
  // Source 0 still holds the IceShot, as no frame passes here, so each FireShot lands on source 1,
  // which Stop frees again. Twenty draws give the 0.9 to 1.1 range a fair trial, and the last one
  // is left waiting.
  for (int i = 0; i < 20; ++i) {
    Sound(1)->Stop();
    audio->PlaySound(EnumSound::FireShot, 0.3f);
    EXPECT_GE(Sound(1)->pitch(), 0.9f);
    EXPECT_LE(Sound(1)->pitch(), 1.1f);
  }
  EXPECT_TRUE(Sound(1)->isWaiting());
  audio->PlaySound(EnumSound::FireShot, 0.0f);  // the waiting source is taken: the next one plays
  EXPECT_TRUE(Sound(2)->isPlaying());
  EXPECT_EQ(trace.Values("sound", "sound").back(), "FireShot");
  // 16 ticks are 0.32 s; the 0.2 s clip, begun at about 0.3 s, is still sounding when checked.
  Ticks(16);  // past 0.3 s: the delayed one has started
  EXPECT_FALSE(Sound(1)->isWaiting());
  EXPECT_TRUE(Sound(1)->isPlaying());
}

TEST_F(AudioFeatureTest, TheLevelMusicFollowsTheLevelNumberTheNightAndTheBossDeath) {
  struct Case {
    int completeLevels;
    bool night, changeToDefault;
    EnumTrack expected;
  };
  // Levels 5 and 10 take the boss track, and the boss wins over the night. The changeToDefault
  // flag cancels only the boss choice: level 15 by day falls back to Default, level 5 at night to
  // Night_Default.
  const Case cases[] = {
      {0, false, false, EnumTrack::Default},      {4, false, false, EnumTrack::Boss_1},
      {9, true, false, EnumTrack::Boss_1},        {14, false, true, EnumTrack::Default},
      {3, true, false, EnumTrack::Night_Default}, {4, true, true, EnumTrack::Night_Default},
      {5, false, false, EnumTrack::Default},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.completeLevels + 1));
    Build(true, c.completeLevels, c.night);
    TraceSink trace;
    audio->OnMusicOn.Raise(c.changeToDefault);
    EXPECT_EQ(trace.Values("track", "track"), (std::vector<std::string>{ToString(c.expected)}));
    // CurrentTrack returns nullptr while two sources play, so the check has to wait for the fade
    // to end.
    Ticks(30);  // past the fade of the start-up track
    EXPECT_EQ(CurrentTrack(), TrackClip(c.expected));
  }
}

TEST_F(AudioFeatureTest, AChangedTrackFadesOutAndLeavesItsSourceStoppedEmptyAtPointThree) {
  Build();
  // The start-up track occupies source 0, which is why the new one is looked for on source 1.
  engine::AudioSource* old = Track(0);
  audio->ChangeTrack(EnumTrack::Night_Default, 0.0f);
  EXPECT_TRUE(Track(1)->isPlaying());
  EXPECT_EQ(Track(1)->clip(), TrackClip(EnumTrack::Night_Default));
  Ticks(12);  // 0.24 of the 0.5 s fade: both sound
  EXPECT_TRUE(old->isPlaying());
  EXPECT_GT(old->volume(), 0.0f);
  EXPECT_LT(old->volume(), 0.6f);
  // 26 ticks in all, 0.52 s, so the 0.5 s fade is over.
  Ticks(14);
  EXPECT_FALSE(old->isPlaying());
  EXPECT_EQ(old->clip(), nullptr);
  EXPECT_FLOAT_EQ(old->volume(), 0.3f);
  EXPECT_TRUE(Track(1)->isPlaying());

  // Two changes within one fade: both sources sound, the third request finds none free.
  audio->ChangeTrack(EnumTrack::Default, 0.0f);
  EXPECT_FLOAT_EQ(Track(0)->volume(), 0.3f);  // a faded source starts the new track at 0.3
  engine::LogCapture log;
  audio->ChangeTrack(EnumTrack::Boss_1, 0.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No more free audio sources for tracks!"));
  // Lets the running fade finish and free a source, so the next request can fail only for its
  // missing entry.
  Ticks(30);
  log.Clear();
  audio->ChangeTrack(EnumTrack::Boss_2, 0.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No settings for track of type Boss_2"));
}

TEST_F(AudioFeatureTest, TheSwitchStopsEverythingThenRestartsTheLevelMusic) {
  Build(true, 4);  // level 5: the boss track
  EXPECT_TRUE(icon->OnImage->enabled());
  EXPECT_FALSE(icon->OffImage->enabled());
  EXPECT_EQ(icon->BG->color, icon->ColorOn);
  audio->PlaySound(EnumSound::FireShot, 0.0f);

  TraceSink trace;
  button->Click();
  EXPECT_FALSE(save->data.SoundOn);
  EXPECT_FALSE(icon->OnImage->enabled());
  EXPECT_TRUE(icon->OffImage->enabled());
  EXPECT_EQ(icon->BG->color, icon->ColorOff);
  EXPECT_EQ(PlayingSounds(), 0);
  EXPECT_FALSE(Track(0)->isPlaying());
  EXPECT_NE(Track(0)->clip(), nullptr);  // clips stay on the sources

  // While muted, requests must be dropped without a warning: a muted game is not an error, unlike
  // an exhausted pool.
  engine::LogCapture log;
  audio->PlaySound(EnumSound::FireShot, 0.0f);
  audio->ChangeTrack(EnumTrack::Default, 0.0f);
  audio->StartPlayerWalkSound(player);
  EXPECT_EQ(PlayingSounds(), 0);
  EXPECT_TRUE(log.lines().empty());

  button->Click();
  EXPECT_TRUE(save->data.SoundOn);
  EXPECT_TRUE(icon->OnImage->enabled());
  EXPECT_EQ(icon->BG->color, icon->ColorOn);
  // A single record shows two things: the Default request made while muted left no trace, and
  // switching on started the music just once.
  EXPECT_EQ(trace.Values("track", "track"), (std::vector<std::string>{"Boss_1"}));
  // No frames are needed before this check: switching off had stopped both track sources, so
  // nothing is fading.
  EXPECT_EQ(CurrentTrack(), TrackClip(EnumTrack::Boss_1));
}

TEST_F(AudioFeatureTest, SwitchingOffAndOnDuringAFadeKeepsTheNewMusic) {
  Build();
  audio->ChangeTrack(EnumTrack::Night_Default, 0.0f);  // track 0 fades out
  // Only 0.1 s into the 0.5 s fade, so it is still under way when the switch is clicked.
  Ticks(5);
  button->Click();
  button->Click();  // the fading source is free again and takes the day track
  Ticks(50);        // longer than the fade
  // Guards against the interrupted fade living on: it would stop source 0, which now carries the
  // new music, and leave nothing playing. Checked apart from the clip so that a failure shows
  // which of the two went wrong.
  EXPECT_NE(CurrentTrack(), nullptr);
  EXPECT_EQ(CurrentTrack(), TrackClip(EnumTrack::Default));
}

TEST_F(AudioFeatureTest, WalkingLoopStepsEveryClipLengthAndStopsWithinAFrame) {
  Build();
  TraceSink trace;
  // Set before the event, because the loop runs only while the player is moving; clearing it below
  // is what ends the loop.
  player->isMove = true;
  audio->OnWalkSound.Raise(player);
  EXPECT_TRUE(audio->playerMoveSoundCoroutine.IsRunning());
  EXPECT_TRUE(Sound(0)->isPlaying());  // the first step at once
  EXPECT_EQ(Sound(0)->clip(), audio->settings->FindSound(EnumSound::Walk)->clip);
  Ticks(25);  // 0.5 s of 0.1 s steps
  const auto steps = trace.Values("sound", "sound");
  // Steps fall at 0, 0.1, 0.2, 0.3 and 0.4 s, and the one due at 0.5 s may land on either side of
  // the last tick, so 5 or 6 are both right.
  EXPECT_GE(steps.size(), 5u);
  EXPECT_LE(steps.size(), 6u);
  EXPECT_EQ(steps.front(), "Walk");

  player->isMove = false;
  Ticks(1);
  EXPECT_FALSE(Sound(0)->isPlaying());
  EXPECT_EQ(audio->playerMoveSoundCoroutine.id(), 0u);  // the routine cleared its handle
}

TEST_F(AudioFeatureTest, ANewLevelRestartsTheMusicAtOnceAndStopsSoundsHalfASecondLater) {
  Build(true, 4);
  // Stays true to the end, so the walking loop can end only through the level's stop, not because
  // the player stood still.
  player->isMove = true;
  audio->StartPlayerWalkSound(player);
  audio->PlaySound(EnumSound::FireShot, 0.0f);
  TraceSink trace;
  level->OnLevelSpawn.Raise();
  EXPECT_EQ(trace.Values("track", "track"), (std::vector<std::string>{"Boss_1"}));
  // 0.4 s in. The shot that follows would last until 0.6 s by itself, so silence at 0.52 s, after
  // 26 ticks, must come from the delayed stop.
  Ticks(20);
  audio->PlaySound(EnumSound::FireShot, 0.0f);  // 0.2 s long: still sounding at 0.5 s
  Ticks(4);                                     // 0.48 s
  EXPECT_TRUE(audio->playerMoveSoundCoroutine.IsRunning());
  EXPECT_GT(PlayingSounds(), 0);
  Ticks(2);
  EXPECT_EQ(PlayingSounds(), 0);
  EXPECT_FALSE(audio->playerMoveSoundCoroutine.IsRunning());
  // By now the fade begun by the level spawn is over as well, so one track source is left playing
  // and CurrentTrack can name it.
  EXPECT_EQ(CurrentTrack(), TrackClip(EnumTrack::Boss_1));  // the music goes on
}
