#pragma once
// One entry of the music table: which clip plays for a track id, and whether it loops.
#include "engine/audio/AudioClip.h"
#include "engine/core/JsonReader.h"
#include "game/feedback/EnumTrack.h"

struct TrackSettings {
  EnumTrack type = EnumTrack::None;
  engine::AudioClipPtr clip;  // made by our synthesizer from the entry's recipe
  bool looping = true;
};

// "type" is a track name ("Night_Default") or its number; "clip" is a synthesizer recipe.
void ReadJson(engine::JsonReader& r, TrackSettings& t);
