#pragma once
// One entry of the sound table: which clip plays for a sound id.
#include "engine/audio/AudioClip.h"
#include "engine/core/JsonReader.h"
#include "game/feedback/EnumSound.h"

struct SoundSettings {
  EnumSound type = EnumSound::None;
  engine::AudioClipPtr clip;   // made by our synthesizer from the entry's recipe
  bool randomizePitch = true;  // pitch in [0.9, 1.1] on each play
};

// "type" is a sound name ("FireShot") or its number; "clip" is a synthesizer recipe.
void ReadJson(engine::JsonReader& r, SoundSettings& s);
