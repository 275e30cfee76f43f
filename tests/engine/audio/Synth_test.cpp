// The synthesizer: determinism, every waveform, lengths, filters, normalising, loops that wrap,
// the step sequencer, recipe reading, lazily rendered clips and the WAV writer.
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/SynthSequencer.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Log.h"

namespace {

// Largest absolute sample, so negative swings count as well; an empty buffer gives 0.
float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

// Root mean square of the samples in [from, to). The end is cut to the buffer size, so the default
// covers everything, and an empty range gives 0 rather than a division by zero. The sum is kept in
// double to limit rounding over long buffers.
float Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0.0f;
}

// Zero crossings per second: about twice the dominant frequency.
float CrossingRate(const std::vector<float>& s, int sampleRate) {
  // Zero counts as positive here, so a wave that touches zero and turns back up is no crossing.
  // The buffer must not be empty, since the count is divided by its size.
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) ++n;
  return static_cast<float>(n) * static_cast<float>(sampleRate) / static_cast<float>(s.size());
}

// The smallest recipe that sounds: one 300 Hz layer, with all other settings left at their
// defaults for the tests to change.
engine::SynthRecipe OneLayer(engine::SynthWave wave, float duration = 0.3f) {
  engine::SynthRecipe r;
  engine::SynthLayer l;
  l.wave = wave;
  l.duration = duration;
  l.freq = 300.0f;
  r.layers.push_back(l);
  return r;
}

engine::SynthRecipe Parse(const char* text) {
  engine::SynthRecipe r;
  // "test.json" is no real file; it is the name the reader puts in its error messages. The text
  // itself must be valid JSON, because parse throws otherwise.
  engine::JsonReader::ReadRecord(nlohmann::json::parse(text), "test.json", r);
  return r;
}

}  // namespace

TEST(Synth, SameRecipeSameSamplesAndTheSeedChangesNoise) {
  engine::SynthRecipe r = OneLayer(engine::SynthWave::Noise);
  r.layers[0].filter.type = engine::SynthFilterType::BandPass;
  r.layers[0].filter.cutoffEnd = 300.0f;
  // Repeats with jitter bring in a second use of randomness besides the noise itself, and both
  // must come out the same on a second render.
  r.layers[0].repeat.count = 3;
  r.layers[0].repeat.jitter = 0.02f;
  const auto a = engine::Synth::Render(r);
  EXPECT_EQ(a, engine::Synth::Render(r));
  // The seed alone changes, so the difference in samples can come from nothing else.
  r.layers[0].seed = 2;
  EXPECT_NE(a, engine::Synth::Render(r));
}

TEST(Synth, EveryWaveformSoundsWithinFullScaleForItsExactLength) {
  using W = engine::SynthWave;
  for (W wave : {W::Sine, W::Square, W::Saw, W::Triangle, W::Noise, W::Brown}) {
    engine::SynthRecipe r = OneLayer(wave);
    engine::SynthLayer& l = r.layers[0];
    l.freqEnd = 900.0f;
    l.drive = 0.5f;
    l.fm = {2.0f, 1.0f, 0.0f};
    l.vibrato = {6.0f, 0.5f};
    l.tremolo = {10.0f, 0.5f};
    l.gain = 3.0f;  // overdriven on purpose: the output still stays in range
    const auto s = engine::Synth::Render(r);
    SCOPED_TRACE(static_cast<int>(wave));
    EXPECT_EQ(static_cast<int64_t>(s.size()), engine::Synth::Frames(r));
    // The lower bound catches a waveform that renders as silence, which the length and peak checks
    // would let through.
    EXPECT_GT(Rms(s), 0.05f);
    EXPECT_LE(Peak(s), 1.0f);
  }
}

// Builds up one recipe step by step, so each expected length includes the settings made before it.
TEST(Synth, LengthFollowsLayersRepeatsEchoesExplicitLengthAndSongs) {
  engine::SynthRecipe r = OneLayer(engine::SynthWave::Sine, 0.2f);  // release 0.05
  EXPECT_FLOAT_EQ(engine::Synth::Length(r), 0.25f);
  r.layers[0].start = 0.1f;
  r.layers[0].repeat.count = 3;
  r.layers[0].repeat.interval = 0.1f;
  // The last of three repeats starts at 0.1 + 2 * 0.1 = 0.3 s and lasts 0.25 s with its release,
  // which gives 0.55 s.
  EXPECT_FLOAT_EQ(engine::Synth::Length(r), 0.55f);
  r.delay = {0.1f, 0.5f, 0.3f};  // seven echoes to fall below 1%
  // Each echo is half as loud as the one before: 0.5^6 is about 1.6% and 0.5^7 about 0.8%, so the
  // seventh, 0.7 s later, is the first below 1%.
  EXPECT_NEAR(engine::Synth::Length(r), 0.55f + 0.7f, 1e-5f);
  r.length = 2.0f;
  // An explicit length replaces the computed 1.25 s and is not added to it. At the default rate of
  // 44100 the 2 s make 88200 frames.
  EXPECT_FLOAT_EQ(engine::Synth::Length(r), 2.0f);
  EXPECT_EQ(engine::Synth::Frames(r), 88200);
  r.hasMusic = true;
  r.music.bpm = 120.0f;
  r.music.bars = 4;  // 16 beats of half a second
  // Music takes precedence over the explicit 2 s still set in the recipe: 4 bars of 4 beats at 0.5
  // s each are 8 s.
  EXPECT_FLOAT_EQ(engine::Synth::Length(r), 8.0f);
}

// Noise holds all frequencies, so its crossing rate shows what a filter lets through. A pure tone
// crosses zero twice per cycle, hence about 4000 for the band-pass at 2000 Hz. The ranges are wide
// because filtered noise is no pure tone.
TEST(Synth, FiltersMoveTheDominantFrequency) {
  struct Case {
    engine::SynthFilterType type;
    float cutoff, q, minRate, maxRate;  // zero crossings per second
  };
  using F = engine::SynthFilterType;
  const Case cases[] = {
      {F::None, 0.0f, 1.0f, 19000.0f, 25000.0f},  // white noise: half the sample rate
      {F::LowPass2, 500.0f, 0.707f, 500.0f, 2500.0f},
      {F::LowPass, 300.0f, 0.707f, 300.0f, 12000.0f},  // one pole: gentle
      {F::BandPass, 2000.0f, 4.0f, 3200.0f, 6500.0f},  // about twice the centre, skirts add some
      {F::HighPass2, 8000.0f, 0.707f, 25000.0f, 40000.0f},
  };
  for (const Case& c : cases) {
    engine::SynthRecipe r = OneLayer(engine::SynthWave::Noise, 1.0f);
    r.layers[0].filter.type = c.type;
    r.layers[0].filter.cutoff = c.cutoff;
    r.layers[0].filter.q = c.q;
    const float rate = CrossingRate(engine::Synth::Render(r), r.sampleRate);
    EXPECT_GT(rate, c.minRate) << static_cast<int>(c.type);
    EXPECT_LT(rate, c.maxRate) << static_cast<int>(c.type);
  }
}

TEST(Synth, NormalizeSetsThePeakAndGainScalesIt) {
  engine::SynthRecipe r = OneLayer(engine::SynthWave::Saw);
  r.layers[0].gain = 0.1f;
  r.normalize = 0.8f;
  EXPECT_NEAR(Peak(engine::Synth::Render(r)), 0.8f, 1e-4f);
  r.gain = 0.5f;
  // Gain is applied after normalizing, 0.8 * 0.5 = 0.4. Applied before, it would be undone and the
  // peak would stay at 0.8.
  EXPECT_NEAR(Peak(engine::Synth::Render(r)), 0.4f, 1e-4f);
}

TEST(Synth, SongTailsWrapToTheStartSoTheLoopHasNoSeam) {
  // One bar at 120 bpm has four steps of 0.5 s, so the only note starts at 1.5 s and its 0.4 s
  // release runs past the end of the bar.
  engine::SynthRecipe r = Parse(R"({
    "sampleRate": 8000,
    "music": { "bpm": 120, "bars": 1, "stepsPerBeat": 1,
               "instruments": [ { "name": "pad", "layers": [ { "wave": "sine", "env": [0.001, 0, 1, 0.4] } ] } ],
               "tracks": [ { "instrument": "pad", "pattern": ". . . C5" } ] } })");
  ASSERT_TRUE(r.hasMusic);
  const auto s = engine::Synth::Render(r);
  // The buffer is exactly one bar long: the release is folded back to the start and does not
  // lengthen it.
  ASSERT_EQ(s.size(), 16000u);           // 2 s
  EXPECT_GT(Rms(s, 0, 400), 0.05f);      // the last note's release sounds at the start
  // Samples 4000 to 8000 are 0.5 s to 1 s. The wrapped release is at most 3200 samples long, so it
  // has died away by then.
  EXPECT_LT(Rms(s, 4000, 8000), 1e-4f);  // silence in the middle
  // Across the seam the wave moves no more than between any two neighbouring samples.
  float step = 0.0f;
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), step * 1.01f);
}

TEST(SynthSequencer, NotesHoldsRestsChordsHitsAndRepeats) {
  struct NoteCase {
    const char* text;
    int midi;
  };
  // C4 is 60 and an octave is 12, so F#3 is 48 + 6 = 54 and Bb2 is 36 + 10 = 46. The result -1
  // marks text that is no note; C-1 is a valid one and gives 0. Letters must be upper case.
  const NoteCase notes[] = {{"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb2", 46}, {"C-1", 0},
                            {"H4", -1}, {"C", -1},  {"C44", -1}, {"c4", -1}};
  for (const NoteCase& n : notes) EXPECT_EQ(engine::SynthSequencer::NoteNumber(n.text), n.midi) << n.text;
  // Note 57 is A3, twelve semitones below A4 at 440 Hz, so half its frequency.
  EXPECT_NEAR(engine::SynthSequencer::NoteFrequency(57), 220.0f, 1e-3f);

  engine::SynthMusic m;
  m.bpm = 60.0f;  // one step per beat: one second each
  // Two bars of four beats with one step each make 8 steps, and shorter patterns repeat until
  // these are filled.
  m.bars = 2;
  m.stepsPerBeat = 1;
  m.instruments.push_back({"lead", 0.5f, {}});
  m.tracks.push_back({"lead", 1.0f, 0.0f, 12, {"A3 - . C4+E4!"}});  // repeats to fill 8 steps
  // No instrument has this name, so the track adds no events, and the tracks after it are still
  // expanded.
  m.tracks.push_back({"missing", 1.0f, 0.0f, 0, {"x x"}});
  m.tracks.push_back({"lead", 1.0f, 0.0f, 0, {"X zz"}});
  const auto ev = engine::SynthSequencer::Expand(m);
  // Events are grouped by track and not sorted by time: the first track gives starts 0, 3, 4 and
  // 7, and the third begins again at 0 in ev[4]. Its two-step pattern runs four times, with one
  // hit each.
  ASSERT_EQ(ev.size(), 8u);  // 2 + 2 from the first track, 4 hits from the third
  EXPECT_FLOAT_EQ(ev[0].start, 0.0f);
  EXPECT_FLOAT_EQ(ev[0].held, 1.0f);           // two steps at gate 0.5
  EXPECT_NEAR(ev[0].freqs[0], 440.0f, 1e-2f);  // A3 an octave up
  // The hold and the rest take up steps 1 and 2 without events of their own, so the chord falls on
  // step 3. It is one event with two frequencies.
  EXPECT_FLOAT_EQ(ev[1].start, 3.0f);
  EXPECT_EQ(ev[1].freqs.size(), 2u);
  EXPECT_FLOAT_EQ(ev[1].velocity, 1.0f);
  EXPECT_FLOAT_EQ(ev[2].start, 4.0f);
  EXPECT_FLOAT_EQ(ev[4].freqs[0], 0.0f);  // a hit plays the fixed pitch
  EXPECT_FLOAT_EQ(ev[5].start, 2.0f);     // "zz" is a rest
}

TEST(SynthRecipe, ReadsNamesAndReportsBadOnesWithFileAndField) {
  // The capture must exist before Parse, which logs the errors while it reads.
  engine::LogCapture log;
  const engine::SynthRecipe r = Parse(R"({
    "layers": [ { "wave": "saw", "filter": { "type": "bandpass", "cutoff": 800, "q": 3 } },
                { "wave": "kazoo" } ],
    "music": { "tracks": [ { "instrument": "a", "pattern": "C4 Q9" } ] } })");
  ASSERT_EQ(r.layers.size(), 2u);
  EXPECT_EQ(r.layers[0].wave, engine::SynthWave::Saw);
  EXPECT_EQ(r.layers[0].filter.type, engine::SynthFilterType::BandPass);
  EXPECT_FLOAT_EQ(r.layers[0].filter.q, 3.0f);
  // An unknown wave name is reported but the layer is kept, with its default sine, so the list
  // still has two entries.
  EXPECT_EQ(r.layers[1].wave, engine::SynthWave::Sine);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "test.json"));
  EXPECT_TRUE(log.Contains("layers[1].wave"));
  EXPECT_TRUE(log.Contains("'Q9'"));
}

TEST(AudioClip, GeneratedClipKnowsItsLengthBeforeRenderingAndRendersInTheBackground) {
  engine::SynthRecipe r = OneLayer(engine::SynthWave::Triangle, 0.45f);
  auto clip = engine::Synth::MakeClip("tri", r);
  EXPECT_FALSE(clip->isLoaded());
  // The length is worked out from the recipe, 0.45 s plus 0.05 s release, with no samples made
  // yet.
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_EQ(clip->frames(), 22050);
  clip->LoadAudioData();
  // samples() returns complete data whether or not the background work has finished, and the
  // result equals a direct render.
  EXPECT_EQ(clip->samples(), engine::Synth::Render(r));  // waits for the worker or renders here
  EXPECT_TRUE(clip->isLoaded());

  auto pcm = engine::AudioClip::FromInt16("pcm", 100, 2, {16384, -32768, 0, 32767, 5});
  EXPECT_EQ(pcm->frames(), 2);  // the odd sample is no whole frame
  // 16-bit values are divided by 32768, so 16384 gives 0.5 and -32768 exactly -1. Two frames at
  // 100 per second last 0.02 s.
  EXPECT_FLOAT_EQ(pcm->samples()[0], 0.5f);
  EXPECT_FLOAT_EQ(pcm->samples()[1], -1.0f);
  EXPECT_FLOAT_EQ(pcm->length(), 0.02f);
}

TEST(WavWriter, EncodesA16BitPcmFile) {
  const auto b = engine::WavWriter::Encode({0.0f, 1.0f, -1.0f, 0.5f}, 22050, 2);
  // A 44-byte header, then four samples of two bytes each.
  ASSERT_EQ(b.size(), 44u + 8u);
  auto u32 = [&](size_t at) {
    // WAV numbers are little-endian. The top byte is cast to unsigned first, because a value of
    // 128 or more shifted by 24 would not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  };
  auto i16 = [&](size_t at) { return static_cast<int16_t>(b[at] | b[at + 1] << 8); };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 52 - 8 = 44.
  EXPECT_EQ(u32(4), 44u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(i16(22), 2);           // channels
  EXPECT_EQ(u32(24), 22050u);      // sample rate
  EXPECT_EQ(u32(28), 22050u * 4);  // bytes per second
  EXPECT_EQ(i16(34), 16);          // bits
  EXPECT_EQ(u32(40), 8u);          // data bytes
  EXPECT_EQ(i16(46), 32767);
  // Encoding scales by 32767 on both sides, so -1 gives -32767 and not -32768. One half gives
  // 16383.5, which is rounded to 16384.
  EXPECT_EQ(i16(48), -32767);
  EXPECT_EQ(i16(50), 16384);
}
