#pragma once
// Data for our procedural synthesizer: a sound is a list of layers (oscillator, envelope, pitch
// sweep, filter, drive, tremolo, FM, repeats) plus master effects; music adds a step sequencer
// (instruments made of layers, note patterns, tempo). All times in seconds, frequencies in Hz.
//
// JSON form (every key optional; the defaults are the values below):
//   { "gain": 1, "normalize": 0.8, "channels": 1, "length": 0,
//     "layers": [ { "wave": "noise", "start": 0, "duration": 0.25, "freq": 440, "freqEnd": 220,
//                   "env": [attack, decay, sustainLevel, release], "gain": 0.5, "pan": 0,
//                   "filter": { "type": "bandpass", "cutoff": 2000, "cutoffEnd": 600, "q": 2 },
//                   "drive": 0, "duty": 0.5, "vibrato": [rateHz, depthSemitones],
//                   "tremolo": [rateHz, depth 0..1], "fm": [ratio, index, indexEnd],
//                   "repeat": { "count": 3, "interval": 0.1, "gainStep": 0.8, "pitchStep": 1,
//                               "jitter": 0, "pitchJitter": 0 }, "seed": 1 } ],
//     "filter": {...}, "drive": 0, "delay": { "time": 0.2, "feedback": 0.3, "mix": 0.25 },
//     "music": { "bpm": 120, "beatsPerBar": 4, "bars": 8, "stepsPerBeat": 4, "swing": 0,
//                "instruments": [ { "name": "lead", "gate": 0.9, "layers": [ ... ] } ],
//                "tracks": [ { "instrument": "lead", "gain": 1, "pan": 0, "transpose": 0,
//                              "pattern": ["C5 . E5 - G5 . C6+E6 ."] } ] } }
// Waves: sine, square, saw, triangle, noise (white), brown (deep rumble noise).
// Filters: lowpass and highpass (one pole), lowpass2 and highpass2 (resonant, q), bandpass (q).
// A recipe with "music" loops: its length is the song's bars, and tails wrap to the start.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/JsonReader.h"

namespace engine {

enum class SynthWave { Sine, Square, Saw, Triangle, Noise, Brown };
enum class SynthFilterType { None, LowPass, HighPass, LowPass2, HighPass2, BandPass };

struct SynthFilter {
  SynthFilterType type = SynthFilterType::None;
  float cutoff = 1000.0f;   // Hz at the start of the layer
  float cutoffEnd = -1.0f;  // Hz at the end of the layer's duration; < 0: no sweep
  float q = 0.707f;         // resonance of the two-pole kinds
};

struct SynthRepeat {
  int count = 1;             // how many times the layer sounds
  float interval = 0.1f;     // seconds between repeats
  float gainStep = 1.0f;     // gain factor per repeat
  float pitchStep = 1.0f;    // frequency factor per repeat
  float jitter = 0.0f;       // random start shift, +- seconds
  float pitchJitter = 0.0f;  // random pitch shift, +- semitones
};

struct SynthLayer {
  SynthWave wave = SynthWave::Sine;
  float start = 0.0f;                         // seconds from the start of the sound (or of the note)
  float duration = 0.2f;                      // held part, attack and decay included; the release follows
  float freq = 440.0f;                        // Hz; for instruments a multiple of the note (see ratio)
  float freqEnd = -1.0f;                      // Hz reached at the end of duration (exponential sweep); < 0: none
  glm::vec4 env{0.005f, 0.05f, 1.0f, 0.05f};  // attack s, decay s, sustain level, release s
  float gain = 1.0f;
  float pan = 0.0f;                 // -1 left .. 1 right (stereo recipes)
  float duty = 0.5f;                // square pulse width
  float drive = 0.0f;               // soft clipping amount, 0 clean
  glm::vec2 vibrato{0.0f, 0.0f};    // rate Hz, depth semitones
  glm::vec2 tremolo{0.0f, 0.0f};    // rate Hz, depth 0..1
  glm::vec3 fm{0.0f, 0.0f, -1.0f};  // modulator ratio, index at start, index at end (< 0: same)
  SynthFilter filter;
  SynthRepeat repeat;
  uint32_t seed = 1;  // noise and jitter seed
  // Instruments only: pitch follows the note times ratio (detune in cents) unless fixed.
  float ratio = 1.0f;
  float detune = 0.0f;
  bool fixed = false;
};

struct SynthDelay {
  float time = 0.0f;  // seconds; 0 is off
  float feedback = 0.3f;
  float mix = 0.0f;
};

struct SynthInstrument {
  std::string name;
  float gate = 0.9f;  // share of the note's steps that is held before the release
  std::vector<SynthLayer> layers;
};

struct SynthTrack {
  std::string instrument;
  float gain = 1.0f;
  float pan = 0.0f;
  int transpose = 0;  // semitones
  // Step tokens separated by spaces, the strings joined in order and repeated to fill the song:
  // "." rest, "-" hold the previous note one more step, "x" a hit (fixed-pitch instruments),
  // "C4" "F#3" "Bb2" notes, "C4+E4+G4" chords; a trailing "!" accents (full velocity).
  std::vector<std::string> pattern;
};

struct SynthMusic {
  float bpm = 120.0f;
  int beatsPerBar = 4;
  int bars = 8;
  int stepsPerBeat = 4;
  float swing = 0.0f;  // share of a step by which every second step is late
  std::vector<SynthInstrument> instruments;
  std::vector<SynthTrack> tracks;

  float stepSeconds() const { return 60.0f / bpm / static_cast<float>(stepsPerBeat); }
  int totalSteps() const { return bars * beatsPerBar * stepsPerBeat; }
  float lengthSeconds() const { return stepSeconds() * static_cast<float>(totalSteps()); }
};

struct SynthRecipe {
  int sampleRate = 44100;
  int channels = 1;
  float length = 0.0f;  // seconds; 0: until the last layer's release (and echoes) end
  float gain = 1.0f;
  float normalize = 0.0f;  // > 0: scale so that the peak is this value
  std::vector<SynthLayer> layers;
  SynthFilter filter;  // on the mix
  float drive = 0.0f;  // on the mix
  SynthDelay delay;    // echo on the mix
  bool hasMusic = false;
  SynthMusic music;
};

void ReadJson(JsonReader& r, SynthFilter& f);
void ReadJson(JsonReader& r, SynthRepeat& p);
void ReadJson(JsonReader& r, SynthLayer& l);
void ReadJson(JsonReader& r, SynthDelay& d);
void ReadJson(JsonReader& r, SynthInstrument& i);
void ReadJson(JsonReader& r, SynthTrack& t);
void ReadJson(JsonReader& r, SynthMusic& m);
void ReadJson(JsonReader& r, SynthRecipe& s);

}  // namespace engine
