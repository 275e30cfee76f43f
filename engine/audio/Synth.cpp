/*
 * Turns a recipe into finished samples. Render sizes one float buffer, lets RenderLayer and the
 * expanded music notes describe Voices, and has RenderVoice add each of them into that buffer.
 * ApplyMaster then filters, drives and echoes the mix, after which the overhang is folded back or
 * the end faded, and the peak is scaled. Noise and jitter come from seeds in the recipe, so the
 * order of random draws is part of the sound. Length must agree with what Render produces, because
 * clips take their frame count from it before any rendering.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SynthSequencer.h"

namespace engine {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Small deterministic random source for noise and jitter (xorshift32).
struct Rng {
  // Must not be zero: xorshift maps zero to zero, which is why the constructor swaps a zero seed
  // for a constant.
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // The top 24 bits fit a float exactly, so the largest draw stays just below 1 instead of
  // rounding up to it.
  float Bipolar() { return static_cast<float>(Next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }  // [-1, 1)
};

// Hashes a seed with a salt, so that layers, repeats and notes sharing one seed still get
// different random streams.
uint32_t Mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x85EBCA6Bu ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  return h;
}

// sin(2 pi x) from a table with linear interpolation (error about 3e-7): the synth's sine calls
// are most of its time. The table has no destructor: clip-render workers may still be rendering
// while the process exits, after function statics built later than their pool are gone.
float Sin01(double x) {
  constexpr int kSize = 4096;
  struct Table {
    // The extra entry closes the circle: index 4095 interpolates toward v[4096] without a wrap
    // test.
    float v[kSize + 1];
  };
  static const Table table = [] {
    Table t{};
    for (int i = 0; i <= kSize; ++i) t.v[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
    return t;
  }();
  // Phase is counted in cycles, so dropping the whole part changes nothing: 2.25 and 0.25 both
  // give 1.
  x -= std::floor(x);
  const double f = x * kSize;
  const int i = static_cast<int>(f);
  const float k = static_cast<float>(f - i);
  const float a = table.v[i], b = table.v[i + 1];
  return a + (b - a) * k;
}

struct Buffer {
  std::vector<float> data;
  int channels = 1;
  int64_t frames = 0;
  void Add(int64_t frame, float l, float r) {
    // Voices may begin before or run past the buffer; those frames are dropped here.
    if (frame < 0 || frame >= frames) return;
    if (channels == 1) {
      data[static_cast<size_t>(frame)] += l;
    } else {
      data[static_cast<size_t>(frame * 2)] += l;
      data[static_cast<size_t>(frame * 2 + 1)] += r;
    }
  }
};

// Correction for the jumps of naive square and saw waves (band-limits the edges).
float PolyBlep(double t, double dt) {
  // t is the phase in cycles and dt its step per sample; only samples within one step of the jump
  // are changed. At t = 0 the result is -1, which moves a square's fresh +1 to 0, the middle of
  // the edge.
  if (dt <= 0.0) return 0.0f;
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

// Attack, decay toward the sustain level, hold, release; t seconds since the note start.
float Envelope(const glm::vec4& env, float held, float t) {
  // The decay is a squared curve: with sustain 0.5, halfway through it k is 0.5 and the level is
  // 0.5 + 0.5 * 0.25 = 0.625.
  const float a = env.x, d = env.y, s = env.z, r = env.w;
  auto heldLevel = [&](float x) {
    if (x < a) return a > 0.0f ? x / a : 1.0f;
    if (x < a + d && d > 0.0f) {
      const float k = 1.0f - (x - a) / d;
      return s + (1.0f - s) * k * k;
    }
    return s;
  };
  if (t <= held) return heldLevel(t);
  if (r <= 0.0f) return 0.0f;
  const float k = 1.0f - (t - held) / r;
  // The release starts from the level reached at the end of the hold, so a note let go during its
  // attack doesn't jump. With attack 0.1 and held 0.05 it fades from 0.5.
  return k <= 0.0f ? 0.0f : heldLevel(held) * k * k;
}

// One filter of the kinds in SynthFilterType, with its cutoff swept per block.
class Filter {
 public:
  Filter(const SynthFilter& f, int sampleRate) : f_(f), sr_(static_cast<float>(sampleRate)) {}
  void SetCutoff(float hz) {
    // The upper limit keeps the tangent below finite, since its argument stays under a quarter
    // turn. At 44100 Hz it is 19845 Hz.
    hz = std::clamp(hz, 10.0f, sr_ * 0.45f);
    switch (f_.type) {
      case SynthFilterType::LowPass:
      case SynthFilterType::HighPass:
        a_ = 1.0f - std::exp(static_cast<float>(-kTwoPi) * hz / sr_);
        break;
      default: {
        const float g = std::tan(static_cast<float>(kTwoPi * 0.5) * hz / sr_);
        k_ = 1.0f / f_.q;
        a1_ = 1.0f / (1.0f + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
      }
    }
  }
  float Process(float x) {
    switch (f_.type) {
      case SynthFilterType::None:
        return x;
      case SynthFilterType::LowPass:
        // lp_ carries over from sample to sample, so each voice and each channel needs its own
        // Filter, fed in frame order.
        lp_ += a_ * (x - lp_);
        return lp_;
      case SynthFilterType::HighPass:
        lp_ += a_ * (x - lp_);
        return x - lp_;
      default:
        break;
    }
    // Trapezoidal state-variable filter: stable for every cutoff below Nyquist.
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // Both integrator states move on only after v1 and v2 have been computed from the old ones.
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    switch (f_.type) {
      case SynthFilterType::LowPass2:
        return v2;
      case SynthFilterType::HighPass2:
        return x - k_ * v1 - v2;
      default:
        return k_ * v1;  // band-pass, unity gain at the centre
    }
  }
  float CutoffAt(float u) const {
    if (f_.cutoffEnd <= 0.0f) return f_.cutoff;
    // Sweeps by equal ratios rather than equal steps: from 2000 to 500 Hz, u = 0.5 gives 1000 Hz.
    return f_.cutoff * std::pow(f_.cutoffEnd / f_.cutoff, u);
  }
  bool active() const { return f_.type != SynthFilterType::None; }

 private:
  SynthFilter f_;
  float sr_;
  float a_ = 1.0f, lp_ = 0.0f;
  float k_ = 1.0f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f, ic1_ = 0.0f, ic2_ = 0.0f;
};

float Drive(float x, float drive) {
  if (drive <= 0.0f) return x;
  const float k = 1.0f + drive * 4.0f;
  // Dividing by tanh(k) keeps an input of 1 at 1 while quieter input is lifted: with drive 1, k is
  // 5 and 0.2 becomes about 0.76.
  return std::tanh(x * k) / std::tanh(k);
}

// One sounding of a layer with its pitch, level and place already worked out. RenderVoice takes
// these values instead of the layer's own start, duration, freq, gain, pan and seed.
struct Voice {
  float start = 0.0f;
  float held = 0.2f;
  float freq = 440.0f;
  float freqEnd = -1.0f;
  float gain = 1.0f;
  float pan = 0.0f;
  float filterScale = 1.0f;  // repeats move the filter with their pitch
  uint32_t seed = 1;
};

// Adds one voice to the mix, sample by sample: pitch, oscillator, filter, drive, then level. The
// filter and phases live in locals, so voices don't affect one another.
void RenderVoice(const SynthLayer& L, const Voice& v, int sampleRate, Buffer& out) {
  const float sr = static_cast<float>(sampleRate);
  const float total = v.held + L.env.w;
  const int64_t n = static_cast<int64_t>(std::ceil(total * sr));
  const int64_t first = static_cast<int64_t>(std::llround(static_cast<double>(v.start) * sampleRate));
  if (n <= 0 || first >= out.frames || v.gain == 0.0f) return;

  Rng rng(v.seed);
  Filter filter(L.filter, sampleRate);
  // Equal-power panning over a quarter turn, scaled so that the centre gives 1 on both sides; full
  // left gives about 1.414 and 0.
  const float angle = (std::clamp(v.pan, -1.0f, 1.0f) + 1.0f) * static_cast<float>(kTwoPi / 8.0);
  const float gl = out.channels == 2 ? std::cos(angle) * 1.41421356f : 1.0f;
  const float gr = out.channels == 2 ? std::sin(angle) * 1.41421356f : 1.0f;
  const bool sweep = v.freqEnd > 0.0f && v.freq > 0.0f;
  const float sweepRatio = sweep ? v.freqEnd / v.freq : 1.0f;
  const float fmEnd = L.fm.z >= 0.0f ? L.fm.z : L.fm.y;
  double phase = 0.0, modPhase = 0.0;
  float brown = 0.0f;

  // With no sustain the voice is silent from the end of its decay on.
  const float silentFrom = (L.env.z <= 0.0f && v.held >= L.env.x + L.env.y) ? L.env.x + L.env.y : total;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t frame = first + i;
    if (frame >= out.frames) break;
    const float t = static_cast<float>(i) / sr;
    if (t > silentFrom) break;
    // Progress through the held part, which drives the pitch, cutoff and FM sweeps. It stays at 1
    // during the release, so they rest at their end values.
    const float u = v.held > 0.0f ? std::min(1.0f, t / v.held) : 1.0f;
    // Coefficients are renewed every 16 frames because exp, tan and pow are costly; frame 0 is
    // included, so the filter is set before its first sample.
    if (filter.active() && (i & 15) == 0) filter.SetCutoff(filter.CutoffAt(u) * v.filterScale);

    float f = sweep ? v.freq * std::pow(sweepRatio, u) : v.freq;
    if (L.vibrato.y != 0.0f) f *= std::exp2(L.vibrato.y / 12.0f * Sin01(static_cast<double>(L.vibrato.x) * t));
    const double dp = static_cast<double>(f) / sr;

    // The FM offset goes into a copy, so it bends the waveform without piling up in the carrier's
    // phase. The index is in radians, hence the division by kTwoPi.
    double p = phase;
    if (L.fm.y != 0.0f || fmEnd != 0.0f) {
      const float index = L.fm.y + (fmEnd - L.fm.y) * u;
      p += index * Sin01(modPhase) / kTwoPi;
      p -= std::floor(p);
      modPhase += dp * L.fm.x;
      modPhase -= std::floor(modPhase);
    }

    float s = 0.0f;
    switch (L.wave) {
      case SynthWave::Sine:
        s = Sin01(p);
        break;
      case SynthWave::Square: {
        s = p < L.duty ? 1.0f : -1.0f;
        s += PolyBlep(p, dp);
        // Shifts the phase so that the falling edge at the duty point lies at 0, where PolyBlep
        // expects a jump.
        double q = p - L.duty;
        q -= std::floor(q);
        s -= PolyBlep(q, dp);
        break;
      }
      case SynthWave::Saw:
        s = static_cast<float>(2.0 * p - 1.0) - PolyBlep(p, dp);
        break;
      case SynthWave::Triangle:
        s = static_cast<float>(4.0 * std::fabs(p - 0.5) - 1.0);
        break;
      case SynthWave::Noise:
        s = rng.Bipolar();
        break;
      case SynthWave::Brown:
        // Sums white noise, with a small leak that pulls the sum back toward zero so it can't
        // drift away.
        brown = (brown + 0.04f * rng.Bipolar()) * 0.996f;
        s = brown * 4.0f;
        break;
    }
    phase += dp;
    phase -= std::floor(phase);

    s = filter.Process(s);
    s = Drive(s, L.drive);
    // The envelope comes after the drive, so the amount of distortion doesn't change as the note
    // fades.
    float level = Envelope(L.env, v.held, t) * v.gain;
    if (L.tremolo.y > 0.0f) level *= 1.0f - L.tremolo.y * (0.5f + 0.5f * Sin01(static_cast<double>(L.tremolo.x) * t));
    s *= level;
    out.Add(frame, s * gl, s * gr);
  }
}

// Every repeat of a plain layer.
void RenderLayer(const SynthLayer& L, uint32_t salt, int sampleRate, Buffer& out) {
  Rng rng(Mix(L.seed, salt));
  float gain = L.gain;
  float pitch = 1.0f;
  for (int k = 0; k < L.repeat.count; ++k) {
    Voice v;
    // Each repeat draws start jitter first and pitch jitter second, even when both are zero;
    // another order would change existing sounds.
    v.start = L.start + static_cast<float>(k) * L.repeat.interval + L.repeat.jitter * rng.Bipolar();
    v.start = std::max(0.0f, v.start);
    v.held = L.duration;
    const float jitter = std::exp2(L.repeat.pitchJitter * rng.Bipolar() / 12.0f);
    v.freq = L.freq * pitch * jitter;
    v.freqEnd = L.freqEnd > 0.0f ? L.freqEnd * pitch * jitter : -1.0f;
    v.gain = gain;
    v.pan = L.pan;
    // Scaling the cutoff with the pitch keeps the timbre alike across repeats.
    v.filterScale = pitch * jitter;
    v.seed = Mix(L.seed, salt + static_cast<uint32_t>(k) * 7919u);
    RenderVoice(L, v, sampleRate, out);
    // Steps compound: gain 0.5 with gainStep 0.8 gives 0.5, 0.4, 0.32.
    gain *= L.repeat.gainStep;
    pitch *= L.repeat.pitchStep;
  }
}

// Takes the largest possible jitter, so the length is known without drawing random numbers. Three
// repeats 0.1 apart, held 0.25 with release 0.05, end at 0.5 s.
float LayerEnd(const SynthLayer& L) {
  const float repeats = static_cast<float>(std::max(0, L.repeat.count - 1)) * std::max(0.0f, L.repeat.interval);
  return L.start + repeats + L.repeat.jitter + L.duration + L.env.w;
}

float EchoTail(const SynthDelay& d) {
  if (d.time <= 0.0f || d.mix <= 0.0f) return 0.0f;
  // The limits keep the logarithm finite and away from zero. Feedback 0.3 needs 4 echoes to fall
  // below 1%, so a time of 0.2 gives a 0.8 s tail.
  const float fb = std::clamp(d.feedback, 0.01f, 0.95f);
  const float echoes = std::ceil(std::log(0.01f) / std::log(fb));
  return std::min(4.0f, d.time * std::max(1.0f, echoes));
}

void ApplyMaster(const SynthRecipe& r, Buffer& b) {
  const int ch = b.channels;
  if (r.filter.type != SynthFilterType::None) {
    for (int c = 0; c < ch; ++c) {
      Filter f(r.filter, r.sampleRate);
      for (int64_t i = 0; i < b.frames; ++i) {
        if ((i & 15) == 0) f.SetCutoff(f.CutoffAt(static_cast<float>(i) / static_cast<float>(b.frames)));
        float& s = b.data[static_cast<size_t>(i * ch + c)];
        s = f.Process(s);
      }
    }
  }
  if (r.drive > 0.0f)
    for (float& s : b.data) s = Drive(s, r.drive);
  if (r.delay.time > 0.0f && r.delay.mix > 0.0f) {
    // At least one frame, since an echo must read from a frame that is already finished.
    const int64_t d = std::max<int64_t>(1, std::llround(static_cast<double>(r.delay.time) * r.sampleRate));
    std::vector<float> echo(b.data.size(), 0.0f);
    for (int64_t i = d; i < b.frames; ++i)
      for (int c = 0; c < ch; ++c) {
        const size_t at = static_cast<size_t>(i * ch + c), from = static_cast<size_t>((i - d) * ch + c);
        // Going forward in time makes echo[from] complete here, so one pass yields the whole
        // series. With feedback 0.3 and mix 0.25, a click of 1 returns as 0.25, then 0.075.
        echo[at] = b.data[from] + r.delay.feedback * echo[from];
      }
    for (size_t i = 0; i < b.data.size(); ++i) b.data[i] += r.delay.mix * echo[i];
  }
}

}  // namespace

float Synth::Length(const SynthRecipe& r) {
  // Music takes priority over an explicit length, since the loop has to match its bars.
  if (r.hasMusic) return r.music.lengthSeconds();
  if (r.length > 0.0f) return r.length;
  float end = 0.0f;
  for (const SynthLayer& L : r.layers) end = std::max(end, LayerEnd(L));
  return end + EchoTail(r.delay);
}

int64_t Synth::Frames(const SynthRecipe& r) {
  return static_cast<int64_t>(std::llround(static_cast<double>(Length(r)) * r.sampleRate));
}

std::vector<float> Synth::Render(const SynthRecipe& r) {
  const int64_t frames = Frames(r);
  const int ch = std::clamp(r.channels, 1, 2);
  Buffer b;
  b.channels = ch;
  // A loop renders past its end, then folds the overhang back onto its start.
  float tail = 0.0f;
  if (r.hasMusic) {
    for (const SynthLayer& L : r.layers) tail = std::max(tail, LayerEnd(L) - Length(r));
    for (const SynthInstrument& inst : r.music.instruments)
      for (const SynthLayer& L : inst.layers) tail = std::max(tail, L.start + L.env.w + L.repeat.jitter);
    // Eight steps of extra room plus the echo tail; a voice reaching beyond even that is cut by
    // RenderVoice.
    tail += r.music.stepSeconds() * 8.0f + EchoTail(r.delay);
  }
  b.frames = frames + static_cast<int64_t>(std::ceil(tail * static_cast<float>(r.sampleRate)));
  b.data.assign(static_cast<size_t>(b.frames * ch), 0.0f);

  for (size_t i = 0; i < r.layers.size(); ++i) RenderLayer(r.layers[i], static_cast<uint32_t>(i), r.sampleRate, b);

  if (r.hasMusic) {
    for (const SynthNote& note : SynthSequencer::Expand(r.music)) {
      const SynthInstrument& inst = r.music.instruments[static_cast<size_t>(note.instrument)];
      const SynthTrack& track = r.music.tracks[static_cast<size_t>(note.track)];
      for (size_t li = 0; li < inst.layers.size(); ++li) {
        const SynthLayer& L = inst.layers[li];
        for (float nf : note.freqs) {
          Voice v;
          v.start = note.start + L.start;
          v.held = note.held;
          const float cents = std::exp2(L.detune / 1200.0f);
          // Unpitched hits and fixed layers keep the layer's own frequency; otherwise a 440 Hz
          // note with ratio 2 and no detune plays at 880.
          v.freq = (L.fixed || nf <= 0.0f) ? L.freq : nf * L.ratio * cents;
          // Keeps the sweep's interval: a layer going from 440 to 220 makes an 880 Hz note fall to
          // 440.
          if (L.freqEnd > 0.0f) v.freqEnd = (L.fixed || nf <= 0.0f) ? L.freqEnd : v.freq * (L.freqEnd / L.freq);
          v.gain = L.gain * track.gain * note.velocity;
          v.pan = track.pan + L.pan;
          v.seed = Mix(L.seed, static_cast<uint32_t>(note.index * 131 + static_cast<int>(li)));
          RenderVoice(L, v, r.sampleRate, b);
        }
      }
    }
  }

  // Runs before the fold, so that echoes and filter ringing past the loop's end are wrapped too.
  ApplyMaster(r, b);

  std::vector<float> out(b.data.begin(), b.data.begin() + static_cast<std::ptrdiff_t>(frames * ch));
  if (r.hasMusic && frames > 0) {
    // The modulo lets an overhang longer than the loop wrap more than once: with 1000 frames,
    // frame 2300 lands on 300.
    for (int64_t i = frames; i < b.frames; ++i)
      for (int c = 0; c < ch; ++c)
        out[static_cast<size_t>((i % frames) * ch + c)] += b.data[static_cast<size_t>(i * ch + c)];
  } else {
    // A couple of milliseconds of fade at the very end, so a cut tail never clicks.
    const int64_t fade = std::min<int64_t>(frames, r.sampleRate / 500);
    for (int64_t i = 0; i < fade; ++i)
      for (int c = 0; c < ch; ++c)
        out[static_cast<size_t>((frames - 1 - i) * ch + c)] *= static_cast<float>(i) / static_cast<float>(fade);
  }

  // Measured after folding, which can raise the peak. The recipe's gain still multiplies the
  // normalized level, and near silence is left unscaled.
  float peak = 0.0f;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  float scale = r.gain;
  if (r.normalize > 0.0f && peak > 1e-6f) scale *= r.normalize / peak;
  for (float& s : out) s = std::clamp(s * scale, -1.0f, 1.0f);
  return out;
}

AudioClipPtr Synth::MakeClip(std::string name, SynthRecipe recipe) {
  // Frames, rate and channels are read before the recipe is moved into the generator, which then
  // owns it. Channels are clamped as in Render, so the announced size matches the samples.
  const int64_t frames = Frames(recipe);
  const int sr = recipe.sampleRate, ch = std::clamp(recipe.channels, 1, 2);
  return AudioClip::FromGenerator(std::move(name), sr, ch, frames,
                                  [recipe = std::move(recipe)] { return Render(recipe); });
}

}  // namespace engine
