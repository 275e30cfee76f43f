#pragma once
// A piece of sound: interleaved PCM frames (mono or stereo) at a sample rate, with a name.
//
// Clips are shared handles (AudioClipPtr): settings records, sources and the output backend all
// hold the same clip. A clip either carries its samples from the start or is made by a generator
// (our synthesizer) whose length is known up front; the samples are rendered on a background
// worker when LoadAudioData() asks for them, or on first use of samples(). The length never
// depends on whether the samples exist, so play state is exact without rendering (headless).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  // Produces the interleaved frames; runs on a worker thread, so it must be self-contained.
  using Generator = std::function<std::vector<float>()>;

  enum class LoadState { Unloaded, Queued, Rendering, Loaded };

  // Samples in [-1, 1], interleaved when channels is 2.
  static AudioClipPtr FromSamples(std::string name, int sampleRate, int channels, std::vector<float> samples);
  static AudioClipPtr FromInt16(std::string name, int sampleRate, int channels, const std::vector<int16_t>& samples);
  // frames is the exact length; a generator that returns more or fewer frames is cut or padded.
  static AudioClipPtr FromGenerator(std::string name, int sampleRate, int channels, int64_t frames,
                                    Generator generator);

  AudioClip(std::string name, int sampleRate, int channels, int64_t frames);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  int64_t frames() const { return frames_; }
  float length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }  // seconds

  LoadState loadState() const;
  bool isLoaded() const { return loadState() == LoadState::Loaded; }
  // Starts rendering on the background worker; returns at once. Does nothing when loaded.
  void LoadAudioData();
  // The frames, rendering them now (on this thread) if no worker has started on them yet, or
  // waiting for the worker that has.
  const std::vector<float>& samples();
  // Peak absolute sample value (renders if needed).
  float Peak();

  // Output backend's per-clip storage (an OpenAL buffer name); 0 when none.
  uint32_t backendBuffer = 0;

  // Renders every queued clip on the calling thread, alongside the workers. A clip a worker is
  // still rendering is waited for by its samples(). For start-up measurements and tools.
  static void FinishAllLoads();

 private:
  friend class ClipRenderPool;
  void RenderNow();  // called with state Rendering already claimed

  std::string name_;
  int sampleRate_ = 44100;
  int channels_ = 1;
  int64_t frames_ = 0;
  Generator generator_;
  std::vector<float> samples_;
  mutable std::mutex mutex_;
  std::condition_variable loaded_;
  LoadState state_ = LoadState::Unloaded;
};

}  // namespace engine
