/*
 * Turns the text patterns of a song's tracks into timed notes. Expand drives the work: Tokens cuts
 * a pattern into one token per step, Parse reads a token, and NoteNumber and NoteFrequency take
 * each note name to a pitch in hertz. ValidToken uses the same Parse, so checking and playing
 * agree on what a token means.
 */
#include "engine/audio/SynthSequencer.h"

#include <cmath>

namespace engine {
namespace {

// A bar sign separates tokens like a space, so it can mark measures without using up a step.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '|';
}

struct Parsed {
  bool ok = false;
  bool hit = false;
  bool accent = false;
  std::vector<int> notes;
};

// A default Parsed, with ok false, is the failure result. "C4+E4!" loses its accent mark first,
// then splits at the plus into notes 60 and 64.
Parsed Parse(std::string_view tok) {
  Parsed p;
  if (!tok.empty() && tok.back() == '!') {
    p.accent = true;
    tok.remove_suffix(1);
  }
  if (tok == "x" || tok == "X") {
    p.ok = p.hit = true;
    p.accent = p.accent || tok == "X";
    return p;
  }
  while (!tok.empty()) {
    const size_t plus = tok.find('+');
    const std::string_view one = tok.substr(0, plus);
    const int n = SynthSequencer::NoteNumber(one);
    // One bad name rejects the whole chord rather than leaving it with fewer notes.
    if (n < 0) return Parsed{};
    p.notes.push_back(n);
    // Needed to end the loop: npos + 1 wraps to 0, so the remove_prefix below would take nothing
    // off and read the same note forever.
    if (plus == std::string_view::npos) break;
    tok.remove_prefix(plus + 1);
  }
  p.ok = !p.notes.empty();
  return p;
}

}  // namespace

int SynthSequencer::NoteNumber(std::string_view t) {
  if (t.size() < 2) return -1;
  static const int kBase[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = t[0];
  if (letter < 'A' || letter > 'G') return -1;
  int semis = kBase[letter - 'A'];
  size_t i = 1;
  if (t[i] == '#') {
    ++semis;
    ++i;
  } else if (t[i] == 'b') {
    // May go below the octave: "Cb4" gives -1 + 60 = 59, the B under middle C.
    --semis;
    ++i;
  }
  if (i >= t.size()) return -1;
  bool neg = false;
  if (t[i] == '-') {
    neg = true;
    ++i;
  }
  // Exactly one digit must remain, so "C10" and "C4x" both fail.
  if (i + 1 != t.size() || t[i] < '0' || t[i] > '9') return -1;
  const int octave = (t[i] - '0') * (neg ? -1 : 1);
  const int n = (octave + 1) * 12 + semis;
  return n >= 0 && n <= 127 ? n : -1;
}

float SynthSequencer::NoteFrequency(int midiNote) {
  return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

bool SynthSequencer::ValidToken(std::string_view token) {
  return token == "." || token == "-" || Parse(token).ok;
}

// The views point into the strings of pattern, which must outlive them unchanged.
std::vector<std::string_view> SynthSequencer::Tokens(const std::vector<std::string>& pattern) {
  std::vector<std::string_view> out;
  for (const std::string& s : pattern) {
    size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && IsSpace(s[i])) ++i;
      size_t j = i;
      while (j < s.size() && !IsSpace(s[j])) ++j;
      if (j > i) out.emplace_back(s.data() + i, j - i);
      i = j;
    }
  }
  return out;
}

std::vector<SynthNote> SynthSequencer::Expand(const SynthMusic& music) {
  std::vector<SynthNote> notes;
  const float step = music.stepSeconds();
  const int steps = music.totalSteps();
  int running = 0;
  for (size_t ti = 0; ti < music.tracks.size(); ++ti) {
    const SynthTrack& track = music.tracks[ti];
    int inst = -1;
    // No break here, so among instruments of the same name the last one wins.
    for (size_t k = 0; k < music.instruments.size(); ++k)
      if (music.instruments[k].name == track.instrument) inst = static_cast<int>(k);
    if (inst < 0) continue;
    const float gate = music.instruments[static_cast<size_t>(inst)].gate;
    const std::vector<std::string_view> tokens = Tokens(track.pattern);
    if (tokens.empty()) continue;

    SynthNote current;
    int currentSteps = 0;
    // A note is stored only once its length is known. currentSteps of 0 means no note is open, so
    // closing twice adds nothing. Three steps of 0.25 s with a gate of 0.8 are held 0.6 s.
    auto close = [&] {
      if (currentSteps == 0) return;
      current.held = static_cast<float>(currentSteps) * step * gate;
      notes.push_back(current);
      currentSteps = 0;
    };
    for (int s = 0; s < steps; ++s) {
      // A pattern shorter than the song repeats; a longer one is cut off at the song's end.
      const std::string_view tok = tokens[static_cast<size_t>(s) % tokens.size()];
      if (tok == "-") {
        // A hold with no open note, as after a rest, stays silent.
        if (currentSteps > 0) ++currentSteps;
        continue;
      }
      close();
      if (tok == ".") continue;
      const Parsed p = Parse(tok);
      if (!p.ok) continue;
      current = SynthNote{};
      current.instrument = inst;
      current.track = static_cast<int>(ti);
      current.index = running++;
      // Swing delays the odd steps only: with steps of 0.25 s and swing 0.2, step 3 starts at 0.75
      // + 0.05 = 0.8 s.
      current.start = static_cast<float>(s) * step + ((s % 2 == 1) ? music.swing * step : 0.0f);
      current.velocity = p.accent ? 1.0f : 0.75f;
      if (p.hit) {
        current.freqs = {0.0f};
      } else {
        for (int n : p.notes) current.freqs.push_back(NoteFrequency(n + track.transpose));
      }
      currentSteps = 1;
    }
    // A note still open at the last step has no later token to close it.
    close();
  }
  return notes;
}

}  // namespace engine
