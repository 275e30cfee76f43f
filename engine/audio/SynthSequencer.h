#pragma once
// Turns the step patterns of a song into timed notes for the synthesizer.
#include <string_view>
#include <vector>

#include "engine/audio/SynthRecipe.h"

namespace engine {

struct SynthNote {
  int instrument = 0;        // index into SynthMusic::instruments
  int track = 0;             // index into SynthMusic::tracks
  int index = 0;             // running number, seeds the note's noise
  float start = 0.0f;        // seconds from the start of the song
  float held = 0.0f;         // seconds held before the release
  float velocity = 0.75f;    // 0..1
  std::vector<float> freqs;  // one per chord note; a hit has one entry of 0 (fixed pitch)
};

class SynthSequencer {
 public:
  // Notes of every track, in track order then time order. Unknown instruments and bad tokens are
  // skipped (ValidToken tells them apart when reading the recipe).
  static std::vector<SynthNote> Expand(const SynthMusic& music);

  // MIDI note number of "C4" (60), "F#3", "Bb2", ...; -1 when the text is not a note.
  static int NoteNumber(std::string_view text);
  static float NoteFrequency(int midiNote);  // A4 (69) is 440 Hz
  static bool ValidToken(std::string_view token);
  static std::vector<std::string_view> Tokens(const std::vector<std::string>& pattern);
};

}  // namespace engine
