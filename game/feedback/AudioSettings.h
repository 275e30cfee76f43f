#pragma once
// The sound and music tables, loaded by key "AudioSettings" (assets/AudioSettings.json).
// Lookups take the first entry of the id; an id without an entry has no sound.
#include <memory>
#include <vector>

#include "engine/core/JsonReader.h"
#include "game/feedback/SoundSettings.h"
#include "game/feedback/TrackSettings.h"

struct AudioSettings {
  float trackFadeTime = 1.0f;  // seconds (game time) of the fade-out of a replaced track
  std::vector<TrackSettings> tracks;
  std::vector<SoundSettings> sounds;

  const SoundSettings* FindSound(EnumSound type) const;
  const TrackSettings* FindTrack(EnumTrack type) const;
};

void ReadJson(engine::JsonReader& r, AudioSettings& s);
