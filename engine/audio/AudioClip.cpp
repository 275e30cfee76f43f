#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/audio/AudioDevice.h"

namespace engine {

// A few worker threads that render generated clips in the background so that start-up does not
// wait for the synthesizer. Jobs are claimed under the clip's own lock, so the main thread can
// take a queued clip itself instead of waiting behind the queue.
class ClipRenderPool {
 public:
  static ClipRenderPool& Get() {
    static ClipRenderPool pool;
    return pool;
  }

  // The queue does not keep clips alive: a clip dropped by everyone before its turn is skipped,
  // and its destructor (which may talk to the output backend) stays on the main thread.
  void Enqueue(const AudioClipPtr& clip) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      StartWorkersLocked();
      queue_.push_back(clip);
    }
    wake_.notify_one();
  }

  // Takes the next live clip off the queue, or nullptr.
  AudioClipPtr Pop() {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
      AudioClipPtr c = queue_.front().lock();
      queue_.pop_front();
      if (c) return c;
    }
    return nullptr;
  }

  ~ClipRenderPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
  }

 private:
  // The cores this process may run on (taskset, cgroups), not the machine's: on 2 cores four
  // workers would take the main thread's core for the first frames.
  static unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
  }

  void StartWorkersLocked() {
    if (!workers_.empty()) return;
    const unsigned n = std::clamp(UsableCores() - 1, 1u, 4u);
    for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { Work(); });
  }

  void Work() {
    // Below the main thread: a clip is wanted within seconds, a frame within 16 ms. On Linux a
    // thread has a nice value of its own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    for (;;) {
      AudioClipPtr clip;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        clip = queue_.front().lock();
        queue_.pop_front();
      }
      if (clip) Claim(*clip);
    }
  }

 public:
  // Renders the clip if it is still queued; true when this call rendered it.
  static bool Claim(AudioClip& clip) {
    {
      std::lock_guard<std::mutex> lock(clip.mutex_);
      if (clip.state_ != AudioClip::LoadState::Queued) return false;
      clip.state_ = AudioClip::LoadState::Rendering;
    }
    clip.RenderNow();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::weak_ptr<AudioClip>> queue_;
  std::vector<std::thread> workers_;
  bool stop_ = false;
};

AudioClip::AudioClip(std::string name, int sampleRate, int channels, int64_t frames)
    : name_(std::move(name)),
      sampleRate_(std::max(1, sampleRate)),
      channels_(std::clamp(channels, 1, 2)),
      frames_(std::max<int64_t>(0, frames)) {}

AudioClip::~AudioClip() {
  if (backendBuffer != 0) AudioDevice::ReleaseClip(*this);
}

AudioClipPtr AudioClip::FromSamples(std::string name, int sampleRate, int channels, std::vector<float> samples) {
  const int ch = std::clamp(channels, 1, 2);
  auto clip = std::make_shared<AudioClip>(std::move(name), sampleRate, ch, static_cast<int64_t>(samples.size() / ch));
  samples.resize(static_cast<size_t>(clip->frames_ * ch));
  clip->samples_ = std::move(samples);
  clip->state_ = LoadState::Loaded;
  return clip;
}

AudioClipPtr AudioClip::FromInt16(std::string name, int sampleRate, int channels, const std::vector<int16_t>& samples) {
  std::vector<float> f(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.0f;
  return FromSamples(std::move(name), sampleRate, channels, std::move(f));
}

AudioClipPtr AudioClip::FromGenerator(std::string name, int sampleRate, int channels, int64_t frames,
                                      Generator generator) {
  auto clip = std::make_shared<AudioClip>(std::move(name), sampleRate, channels, frames);
  clip->generator_ = std::move(generator);
  if (!clip->generator_) {
    clip->samples_.assign(static_cast<size_t>(clip->frames_ * clip->channels_), 0.0f);
    clip->state_ = LoadState::Loaded;
  }
  return clip;
}

AudioClip::LoadState AudioClip::loadState() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

void AudioClip::LoadAudioData() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != LoadState::Unloaded) return;
    state_ = LoadState::Queued;
  }
  ClipRenderPool::Get().Enqueue(shared_from_this());
}

void AudioClip::RenderNow() {
  std::vector<float> out = generator_ ? generator_() : std::vector<float>{};
  out.resize(static_cast<size_t>(frames_ * channels_), 0.0f);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    samples_ = std::move(out);
    state_ = LoadState::Loaded;
  }
  loaded_.notify_all();
}

const std::vector<float>& AudioClip::samples() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (state_ == LoadState::Loaded) return samples_;
  if (state_ == LoadState::Unloaded || state_ == LoadState::Queued) {
    // Take the job: a queued copy found later by a worker sees Rendering and skips it.
    state_ = LoadState::Rendering;
    lock.unlock();
    RenderNow();
    return samples_;
  }
  loaded_.wait(lock, [this] { return state_ == LoadState::Loaded; });
  return samples_;
}

float AudioClip::Peak() {
  float peak = 0.0f;
  for (float s : samples()) peak = std::max(peak, std::fabs(s));
  return peak;
}

void AudioClip::FinishAllLoads() {
  auto& pool = ClipRenderPool::Get();
  while (AudioClipPtr c = pool.Pop()) ClipRenderPool::Claim(*c);
}

}  // namespace engine
