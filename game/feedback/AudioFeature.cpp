/*
 * Plays sound effects, footsteps and music through two pools of audio sources, one for sounds and
 * one for tracks. Awake subscribes to the events and requests the settings, and OnEnable starts
 * the load whose callback stores them and begins the default track. A request looks for a source
 * that is not playing, then for the settings entry of its sound or track, and is dropped with a
 * warning if either is missing. CreateSourcePools must therefore have filled the pools before
 * anything can be heard. The saved sound switch is tested when a sound, a track or a walk begins.
 */
#include "game/feedback/AudioFeature.h"

#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "game/core/DelayedCallUtil.h"
#include "game/core/LevelFeature.h"
#include "game/core/RandomHelper.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/core/SettingsLoad.h"
#include "game/level/PlayerRefs.h"

void AudioFeature::Awake() {
  if (engine::Scene* s = scene()) {
    saveAndLoadData = s->Find<SaveAndLoadDataFeature>();
    levelFeature = s->Find<LevelFeature>();
  }
  OnWalkSound.Subscribe(this, [this](PlayerRefs* player) { StartPlayerWalkSound(player); });
  if (LevelFeature* level = levelFeature.get()) {
    level->OnLevelSpawn.Subscribe(this, [this] { StopAllSounds(); });
    // Runs on the same event as the delayed stop above; that one leaves the track pool alone, so
    // the music started here survives it.
    level->OnLevelSpawn.Subscribe(this, [this] { MusicPlay(false); });
  }
  OnMusicOn.Subscribe(this, [this](bool changeToDefault) { MusicPlay(changeToDefault); });
  OnMusicOff.Subscribe(this, [this] { MusicStop(); });
  request_ = engine::Assets::LoadSettingsAsync<AudioSettings>("AudioSettings");
}

void AudioFeature::OnEnable() {
  // Settings are stored first because InitSounds and ChangeTrack both read them; a sound asked for
  // before this callback finds no entry and is skipped.
  StartSettingsLoad(*this, loadStarted_, request_, "AudioSettings", [this](std::shared_ptr<AudioSettings> s) {
    settings = std::move(s);
    InitSounds();
    ChangeTrack(EnumTrack::Default, 0.0f);
  });
}

bool AudioFeature::SoundOn() const {
  // Without the save component the default record applies: sound on.
  const SaveAndLoadDataFeature* save = saveAndLoadData.get();
  return save ? save->data.SoundOn : true;
}

const SoundSettings* AudioFeature::FindSound(EnumSound sound) const {
  return settings ? settings->FindSound(sound) : nullptr;
}

// Takes the first idle source in pool order, passing over references that are empty. Null means
// the pool is empty or busy, and callers must handle it.
engine::AudioSource* AudioFeature::FirstFree(const std::vector<engine::Ref<engine::AudioSource>>& pool) {
  for (const auto& ref : pool)
    if (engine::AudioSource* src = ref.get(); src && !src->isPlaying()) return src;
  return nullptr;
}

void AudioFeature::TraceSound(EnumSound sound) {
  // The test comes first so that no JSON is built while tracing is off.
  if (engine::Trace::enabled()) engine::Trace::Emit("sound", engine::OrderedJson{{"sound", ToString(sound)}});
}

void AudioFeature::PlaySound(EnumSound sound, float delay) {
  // Sound switched off is a normal state and returns quietly, unlike the two failures below, which
  // are logged.
  if (!SoundOn()) return;
  engine::AudioSource* src = FirstFree(soundsAudioSources);
  if (!src) {
    engine::Log::Warning("No more free audio sources for sounds!");
    return;
  }
  const SoundSettings* entry = FindSound(sound);
  if (!entry) {
    engine::Log::Warning("No settings for sound of type " + ToString(sound));
    return;
  }
  src->SetClip(entry->clip);
  // The pitch is set in both cases because sources are shared: one last used for a randomized
  // sound would otherwise keep that pitch, say 1.07, for the next.
  src->SetPitch(entry->randomizePitch ? RandomHelper::Random(0.9f, 1.1f) : 1.0f);
  src->PlayDelayed(delay);
  TraceSound(sound);
}

// Fades out the first playing track while the new one starts on another source. The fading source
// still counts as playing, so FirstFree passes over it; the overlap needs at least two track
// sources.
void AudioFeature::ChangeTrack(EnumTrack track, float delay) {
  if (!SoundOn()) return;
  for (const auto& ref : tracksAudioSources) {
    engine::AudioSource* playing = ref.get();
    if (!playing || !playing->isPlaying()) continue;
    engine::Ref<engine::AudioSource> fading = playing;
    const float fadeTime = settings ? settings->trackFadeTime : 0.0f;
    // Game time: slow motion stretches the fade like every other tween.
    engine::Tweens::To<float>([fading] { return fading ? fading->volume() : 0.0f; },
                              [fading](float v) {
                                if (fading) fading->SetVolume(v);
                              },
                              0.0f, fadeTime)
        .SetTarget(playing)
        .OnComplete([fading] {
          // Makes the source ready for reuse. The fade ends at volume 0 and starting a track does
          // not set the volume, so without the reset the next track on this source would be
          // silent.
          if (!fading) return;
          fading->SetClip(nullptr);
          fading->Stop();
          fading->SetVolume(kTrackVolume);
        });
    break;
  }
  engine::AudioSource* free = FirstFree(tracksAudioSources);
  if (!free) {
    engine::Log::Warning("No more free audio sources for tracks!");
    return;
  }
  // A source stopped in the middle of its fade (sound switched off and on again) finishes that
  // fade now, so the fade cannot silence the new track later.
  engine::Tweens::Kill(free, true);
  const TrackSettings* entry = settings ? settings->FindTrack(track) : nullptr;
  if (!entry) {
    engine::Log::Warning("No settings for track of type " + ToString(track));
    return;
  }
  free->SetClip(entry->clip);
  free->PlayDelayed(delay);
  free->SetLoop(entry->looping);
  if (engine::Trace::enabled()) engine::Trace::Emit("track", engine::OrderedJson{{"track", ToString(track)}});
}

void AudioFeature::MusicPlay(bool ChangeToDefault) {
  if (!SoundOn()) return;
  const SaveAndLoadDataFeature* save = saveAndLoadData.get();
  const int levelNumber = save ? save->data.LevelNumber() : 1;
  const bool night = save && save->data.isNight;
  EnumTrack track = night ? EnumTrack::Night_Default : EnumTrack::Default;
  // Levels 5, 10, 15 and so on get the boss track, by day or night, unless the caller asks for the
  // default; even then a night save gets the night track.
  if (levelNumber % 5 == 0 && !ChangeToDefault) track = EnumTrack::Boss_1;
  ChangeTrack(track, 0.0f);
}

// Stops both pools at once, with no fade, and does not look at the sound switch, so it also works
// after sound has been turned off.
void AudioFeature::MusicStop() {
  for (const auto& ref : soundsAudioSources)
    if (engine::AudioSource* src = ref.get()) src->Stop();
  for (const auto& ref : tracksAudioSources)
    if (engine::AudioSource* src = ref.get()) src->Stop();
}

void AudioFeature::StopAllSounds() {
  // Acts half a second after the call, so a sound begun within that time is cut as well.
  DelayedCallUtil::DelayedCall(
      this, 0.5f,
      [this] {
        for (const auto& ref : soundsAudioSources)
          if (engine::AudioSource* src = ref.get()) src->Stop();
        // Stopping the sources would not end the footsteps: the routine would play its source
        // again at the next step.
        if (playerMoveSoundCoroutine) StopCoroutine(playerMoveSoundCoroutine);
      },
      false);
}

void AudioFeature::InitSounds() {
  // The silent backend never needs samples; clip lengths are known without them.
  if (!settings || !engine::AudioDevice::producesSound()) return;
  // Loads the samples of the sounds ahead of their first use; tracks are not preloaded.
  for (const SoundSettings& s : settings->sounds)
    if (s.clip) s.clip->LoadAudioData();
}

void AudioFeature::StartPlayerWalkSound(PlayerRefs* player) {
  // The handle is kept so that StopAllSounds can end the walk from outside.
  playerMoveSoundCoroutine = StartCoroutine(PlayerMoveSoundRoutine(engine::Ref<PlayerRefs>(player)));
}

// Repeats the step sound for as long as the player moves. It picks one source and clip at the
// start and uses them for the whole walk, and ends by itself once the player stops or is gone.
engine::Routine AudioFeature::PlayerMoveSoundRoutine(engine::Ref<PlayerRefs> player) {
  if (!SoundOn()) co_return;
  engine::AudioSource* first = FirstFree(soundsAudioSources);
  if (!first) {
    engine::Log::Warning("No more free audio sources for sounds!");
    co_return;
  }
  const SoundSettings* entry = FindSound(EnumSound::Walk);
  if (!entry) {
    engine::Log::Warning("No settings for sound of type " + ToString(EnumSound::Walk));
    co_return;
  }
  // Held as a Ref because the routine lives across frames; the source is checked again before each
  // use in the loop.
  engine::Ref<engine::AudioSource> source = first;
  const engine::AudioClipPtr clip = entry->clip;
  source->SetClip(clip);
  const float length = clip ? clip->length() : 0.0f;
  float timer = length;  // the first step sounds at once
  for (;;) {
    const PlayerRefs* p = player.get();
    if (!p || !p->isMove) {
      if (source) source->Stop();
      // Clears the handle, so that a later StopAllSounds does not try to stop a routine that has
      // ended.
      playerMoveSoundCoroutine = {};
      co_return;
    }
    // A step is due once a full clip length has passed. With a 0.5 s clip and frames of 0.25 s it
    // plays, waits through 0.25, and plays again at 0.5, two frames later.
    if (timer >= length && source) {
      timer = 0.0f;
      source->SetPitch(RandomHelper::Random(0.9f, 1.1f));
      source->Play();
      TraceSound(EnumSound::Walk);
    }
    timer += engine::Time::deltaTime;  // game time: steps slow down with slow motion
    co_await engine::NextFrame();
  }
}

// Builds the sources as children of this object, grouped under two nodes. It appends to the pools,
// so a second call would enlarge them rather than replace them.
void AudioFeature::CreateSourcePools(int soundSources, int trackSources, float trackVolume) {
  engine::SceneObject* self = gameObject();
  if (!self) return;
  engine::SceneObject* sounds = self->AddChild("Sounds");
  for (int i = 0; i < soundSources; ++i)
    soundsAudioSources.emplace_back(
        sounds->AddChild("Sound " + std::to_string(i))->AddComponent<engine::AudioSource>());
  engine::SceneObject* tracks = self->AddChild("Tracks");
  for (int i = 0; i < trackSources; ++i) {
    auto* src = tracks->AddChild("Track " + std::to_string(i))->AddComponent<engine::AudioSource>();
    // Tracks get their volume here because ChangeTrack relies on finding it already set.
    src->SetVolume(trackVolume);
    tracksAudioSources.emplace_back(src);
  }
}
