#pragma once
// Sound output through OpenAL Soft: one AL source per voice, one AL buffer per clip (16-bit PCM,
// made on the first play). A clip that is still being rendered starts a little late, at the
// offset its source's clock has reached by then, so the main thread never waits for the synth.
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class OpenALBackend final : public AudioBackend {
 public:
  OpenALBackend() = default;
  ~OpenALBackend() override;
  OpenALBackend(const OpenALBackend&) = delete;
  OpenALBackend& operator=(const OpenALBackend&) = delete;

  // Opens the default device; false with the reason when there is none.
  bool Open(std::string* error);
  const std::string& deviceName() const { return deviceName_; }

  const char* name() const override { return "openal"; }
  bool producesSound() const override { return true; }
  int CreateVoice() override;
  void DestroyVoice(int voice) override;
  void Start(int voice, const AudioClipPtr& clip, float offset, const VoiceParams& params) override;
  void Stop(int voice) override;
  void SetParams(int voice, const VoiceParams& params) override;
  void SetOffset(int voice, float offset) override;
  void ReleaseClip(AudioClip& clip) override;
  void Update() override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    AudioClipPtr clip;
    float offset = 0.0f;
    VoiceParams params;
    Clock::time_point since;
  };

  bool ValidVoice(int voice) const;
  unsigned BufferFor(const AudioClipPtr& clip);
  void StartNow(int voice, const AudioClipPtr& clip, float offset, const VoiceParams& params);
  void Apply(unsigned source, const VoiceParams& params);

  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  std::string deviceName_;
  std::vector<unsigned> sources_;  // 0: free slot
  std::vector<int> freeVoices_;
  std::unordered_map<int, Pending> pending_;
  std::vector<std::weak_ptr<AudioClip>> clipsWithBuffers_;
};

}  // namespace engine
