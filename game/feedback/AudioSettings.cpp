/*
 * Fills the sound and music tables from JSON and finds entries in them by id. Within an entry the
 * type is read before the clip, because the synthesized clip is named after the type.
 */
#include "game/feedback/AudioSettings.h"

#include <string>

#include "engine/audio/Synth.h"

namespace {

// "type" as a name or as the enumeration's number.
template <class E, class FromName>
void ReadType(engine::JsonReader& r, E& out, FromName fromName) {
  if (r.Has("type") && r.json()["type"].is_string()) {
    // A name that fromName rejects is reported as an error and leaves out as it was, so the entry
    // keeps the type it had.
    const std::string name = r.json()["type"].get<std::string>();
    if (!fromName(name, out)) r.Error(r.path() + ".type", "unknown name '" + name + "'; keeping the default");
    return;
  }
  r.Field("type", out);
}

engine::AudioClipPtr ReadClip(engine::JsonReader& r, const std::string& name) {
  engine::SynthRecipe recipe;
  // Without a readable recipe the entry stays in the table with a null clip.
  if (!r.Field("clip", recipe)) return nullptr;
  return engine::Synth::MakeClip(name, std::move(recipe));
}

}  // namespace

void ReadJson(engine::JsonReader& r, SoundSettings& s) {
  ReadType(r, s.type, EnumSoundFromName);
  r.Field("randomizePitch", s.randomizePitch);
  s.clip = ReadClip(r, ToString(s.type));
}

void ReadJson(engine::JsonReader& r, TrackSettings& t) {
  ReadType(r, t.type, EnumTrackFromName);
  r.Field("looping", t.looping);
  t.clip = ReadClip(r, ToString(t.type));
}

void ReadJson(engine::JsonReader& r, AudioSettings& s) {
  r.Field("trackFadeTime", s.trackFadeTime);
  r.Field("tracks", s.tracks);
  r.Field("sounds", s.sounds);
}

// The result points into the sounds vector, so it must not be kept across a change to that vector.
const SoundSettings* AudioSettings::FindSound(EnumSound type) const {
  for (const SoundSettings& s : sounds)
    if (s.type == type) return &s;
  return nullptr;
}

const TrackSettings* AudioSettings::FindTrack(EnumTrack type) const {
  for (const TrackSettings& t : tracks)
    if (t.type == type) return &t;
  return nullptr;
}
