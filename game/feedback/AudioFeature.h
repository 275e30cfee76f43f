#pragma once
// The game's sound service and the hub of its audio channels. One-shot sounds play by id on a
// pool of sources; music plays one track at a time on a second pool, fading out the track it
// replaces; the walking sound loops while the player walks; each level starts the music that
// fits it (day, night, or the boss track on every fifth level). The saved flag SoundOn mutes
// everything. Other components call PlaySound and ChangeTrack directly.
//
// Trace: every sound that plays is {"kind":"sound","sound":"<EnumSound name>"} (walking steps
// too), every track started {"kind":"track","track":"<EnumTrack name>"}.
#include <memory>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/feedback/AudioSettings.h"
#include "game/feedback/EnumSound.h"
#include "game/feedback/EnumTrack.h"

class PlayerRefs;
class SaveAndLoadDataFeature;
class LevelFeature;

class AudioFeature : public engine::Component {
  ENGINE_COMPONENT(AudioFeature)

 public:
  // Start the walking sound for this player. Raised by PlayerMoveRotateLogic when the walk
  // starts; the player stays valid for the raise.
  engine::Channel<PlayerRefs*> OnWalkSound{"AudioFeature", "OnWalkSound"};
  // Start the level music; true asks for the day or night track even on a boss level. Raised by
  // the sound switch (false), the day/night change (false) and the boss's death (true).
  engine::Channel<bool> OnMusicOn{"AudioFeature", "OnMusicOn"};
  // Stop every sound and track at once. Raised by the sound switch.
  engine::Channel<> OnMusicOff{"AudioFeature", "OnMusicOff"};

  std::shared_ptr<AudioSettings> settings;                           // loaded by key "AudioSettings" on wake
  std::vector<engine::Ref<engine::AudioSource>> soundsAudioSources;  // one-shots and the walking loop
  std::vector<engine::Ref<engine::AudioSource>> tracksAudioSources;  // music
  engine::Ref<SaveAndLoadDataFeature> saveAndLoadData;               // found on wake
  engine::Ref<LevelFeature> levelFeature;                            // found on wake
  engine::RoutineHandle playerMoveSoundCoroutine;                    // the walking loop last started

  // Pool sizes and the first volume of the music sources the scene is built with.
  static constexpr int kSoundSources = 16;
  static constexpr int kTrackSources = 3;
  static constexpr float kTrackVolume = 0.3f;  // also the volume a faded-out source is left at

  // A one-shot sound after delay seconds (real time, as sound plays).
  void PlaySound(EnumSound sound, float delay = 0.0f);
  // Replaces the music by track after delay seconds; the old track fades out over
  // settings.trackFadeTime seconds of game time meanwhile.
  void ChangeTrack(EnumTrack track, float delay = 0.0f);
  // The track of the current level: Boss_1 on every fifth level unless ChangeToDefault, else
  // Night_Default at night and Default by day.
  void MusicPlay(bool ChangeToDefault);
  // Stops every source of both pools now; clips stay on them.
  void MusicStop();
  void StartPlayerWalkSound(PlayerRefs* player);
  // Stops one-shots and the walking loop 0.5 s of game time from now.
  void StopAllSounds();
  // Asks every sound clip to render its samples (only where sound is heard).
  void InitSounds();

  // Builds the two pools as child objects "Sounds/Sound i" and "Tracks/Track i".
  void CreateSourcePools(int soundSources = kSoundSources, int trackSources = kTrackSources,
                         float trackVolume = kTrackVolume);

 protected:
  void Awake() override;     // finds the hubs, subscribes, requests the settings
  void OnEnable() override;  // starts the settings load routine (once)

 private:
  engine::Routine PlayerMoveSoundRoutine(engine::Ref<PlayerRefs> player);
  bool SoundOn() const;
  const SoundSettings* FindSound(EnumSound sound) const;
  static engine::AudioSource* FirstFree(const std::vector<engine::Ref<engine::AudioSource>>& pool);
  static void TraceSound(EnumSound sound);

  engine::AssetRequest<AudioSettings> request_;
  bool loadStarted_ = false;
};
