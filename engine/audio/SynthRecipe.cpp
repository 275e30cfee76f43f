/*
 * Fills the recipe structs from JSON, one ReadJson overload per struct, with nested structs and
 * lists passed on through JsonReader::Field. Each overload reads its keys first and then clamps,
 * so limits hold for whatever ends up in the field. The synth relies on several of these limits,
 * such as a positive q and tempo, and a recipe built in code doesn't pass through them. Wrong
 * names and bad pattern steps are reported through the reader, and reading goes on.
 */
#include "engine/audio/SynthRecipe.h"

#include "engine/audio/SynthSequencer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace engine {
namespace {

// Looks a string up in a name table and stores the matching enum value. A missing key is silent; a
// value of another type or an unknown name is reported, and out keeps what it had. Matching is
// exact, so "Sine" isn't "sine".
template <class E, size_t N>
void ReadName(JsonReader& r, const char* key, const std::array<std::pair<const char*, E>, N>& names, E& out) {
  if (!r.Has(key)) return;
  const nlohmann::json& j = r.json()[key];
  // Errors carry the full path: key "type" inside "filter" is reported as "filter.type", and at
  // the top level as the bare key.
  const std::string path = r.path().empty() ? key : r.path() + "." + key;
  if (!j.is_string()) {
    r.Error(path, std::string("should be a name, found ") + JsonReader::TypeName(j) + "; keeping the default");
    return;
  }
  const std::string v = j.get<std::string>();
  for (auto& [name, value] : names) {
    if (v == name) {
      out = value;
      return;
    }
  }
  r.Error(path, "unknown name '" + v + "'; keeping the default");
}

// A wave can be chosen from JSON only if it has a row here; a new one also needs its case in
// RenderVoice.
constexpr std::array<std::pair<const char*, SynthWave>, 6> kWaves{{{"sine", SynthWave::Sine},
                                                                   {"square", SynthWave::Square},
                                                                   {"saw", SynthWave::Saw},
                                                                   {"triangle", SynthWave::Triangle},
                                                                   {"noise", SynthWave::Noise},
                                                                   {"brown", SynthWave::Brown}}};

// A new kind also needs handling in Filter, where unlisted types fall through to the band-pass
// output.
constexpr std::array<std::pair<const char*, SynthFilterType>, 6> kFilters{{{"none", SynthFilterType::None},
                                                                           {"lowpass", SynthFilterType::LowPass},
                                                                           {"highpass", SynthFilterType::HighPass},
                                                                           {"lowpass2", SynthFilterType::LowPass2},
                                                                           {"highpass2", SynthFilterType::HighPass2},
                                                                           {"bandpass", SynthFilterType::BandPass}}};

}  // namespace

void ReadJson(JsonReader& r, SynthFilter& f) {
  ReadName(r, "type", kFilters, f.type);
  r.Field("cutoff", f.cutoff);
  r.Field("cutoffEnd", f.cutoffEnd);
  r.Field("q", f.q);
  // SetCutoff divides by q, so it must stay above zero.
  f.q = std::max(0.1f, f.q);
}

void ReadJson(JsonReader& r, SynthRepeat& p) {
  r.Field("count", p.count);
  r.Field("interval", p.interval);
  r.Field("gainStep", p.gainStep);
  r.Field("pitchStep", p.pitchStep);
  r.Field("jitter", p.jitter);
  r.Field("pitchJitter", p.pitchJitter);
  // Bounds the voices one layer can cost; a count of 0 is allowed and makes a plain layer silent.
  p.count = std::clamp(p.count, 0, 256);
}

void ReadJson(JsonReader& r, SynthLayer& l) {
  ReadName(r, "wave", kWaves, l.wave);
  r.Field("start", l.start);
  r.Field("duration", l.duration);
  r.Field("freq", l.freq);
  r.Field("freqEnd", l.freqEnd);
  r.Field("env", l.env);
  r.Field("gain", l.gain);
  r.Field("pan", l.pan);
  r.Field("duty", l.duty);
  r.Field("drive", l.drive);
  r.Field("vibrato", l.vibrato);
  r.Field("tremolo", l.tremolo);
  r.Field("fm", l.fm);
  r.Field("filter", l.filter);
  r.Field("repeat", l.repeat);
  r.Field("seed", l.seed);
  r.Field("ratio", l.ratio);
  r.Field("detune", l.detune);
  r.Field("fixed", l.fixed);
  l.duration = std::max(0.0f, l.duration);
  // Applies to each component, so no time is negative; the sustain level has no upper limit here.
  l.env = glm::max(l.env, glm::vec4(0.0f));
}

void ReadJson(JsonReader& r, SynthDelay& d) {
  r.Field("time", d.time);
  r.Field("feedback", d.feedback);
  r.Field("mix", d.mix);
  // Below 1 so that every echo is weaker than the one before; EchoTail uses the same upper limit.
  d.feedback = std::clamp(d.feedback, 0.0f, 0.95f);
}

void ReadJson(JsonReader& r, SynthInstrument& i) {
  r.Field("name", i.name);
  r.Field("gate", i.gate);
  r.Field("layers", i.layers);
}

void ReadJson(JsonReader& r, SynthTrack& t) {
  r.Field("instrument", t.instrument);
  r.Field("gain", t.gain);
  r.Field("pan", t.pan);
  r.Field("transpose", t.transpose);
  // A single string is accepted as shorthand for a list of one. It is tested first, so the list
  // read below doesn't see a plain string.
  if (r.Has("pattern") && r.json()["pattern"].is_string()) {
    t.pattern = {r.json()["pattern"].get<std::string>()};
  } else {
    r.Field("pattern", t.pattern);
  }
  // Checks the joined pattern after either form was read. A bad step is only reported; the text
  // stays in the pattern as written.
  for (std::string_view tok : SynthSequencer::Tokens(t.pattern))
    if (!SynthSequencer::ValidToken(tok))
      r.Error(r.path().empty() ? "pattern" : r.path() + ".pattern",
              "bad step '" + std::string(tok) + "'; it is a rest");
}

void ReadJson(JsonReader& r, SynthMusic& m) {
  r.Field("bpm", m.bpm);
  r.Field("beatsPerBar", m.beatsPerBar);
  r.Field("bars", m.bars);
  r.Field("stepsPerBeat", m.stepsPerBeat);
  r.Field("swing", m.swing);
  r.Field("instruments", m.instruments);
  r.Field("tracks", m.tracks);
  // The lower limits keep stepSeconds from dividing by zero. Together the limits hold a song to 64
  // * 16 * 8 = 8192 steps and, at 20 bpm, 3072 seconds.
  m.bpm = std::clamp(m.bpm, 20.0f, 400.0f);
  m.beatsPerBar = std::clamp(m.beatsPerBar, 1, 16);
  m.bars = std::clamp(m.bars, 1, 64);
  m.stepsPerBeat = std::clamp(m.stepsPerBeat, 1, 8);
}

void ReadJson(JsonReader& r, SynthRecipe& s) {
  r.Field("sampleRate", s.sampleRate);
  r.Field("channels", s.channels);
  r.Field("length", s.length);
  r.Field("gain", s.gain);
  r.Field("normalize", s.normalize);
  r.Field("layers", s.layers);
  r.Field("filter", s.filter);
  r.Field("drive", s.drive);
  r.Field("delay", s.delay);
  // Field's result decides whether this is a loop, which switches Synth::Length to the song's bars
  // and Render to folding the tail instead of fading it.
  s.hasMusic = r.Field("music", s.music);
  s.sampleRate = std::clamp(s.sampleRate, 8000, 96000);
  s.channels = std::clamp(s.channels, 1, 2);
  // Limits only an explicit length; 0 still means that it is worked out from the layers.
  s.length = std::clamp(s.length, 0.0f, 120.0f);
}

}  // namespace engine
