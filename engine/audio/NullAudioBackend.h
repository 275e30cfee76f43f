#pragma once
// Silent output for headless runs, CI and machines without a sound device. Play state lives in
// AudioSource, so nothing is lost: only the sound.
#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  bool producesSound() const override { return false; }
  int CreateVoice() override { return nextVoice_++; }
  void DestroyVoice(int) override {}
  void Start(int, const AudioClipPtr&, float, const VoiceParams&) override {}
  void Stop(int) override {}
  void SetParams(int, const VoiceParams&) override {}
  void SetOffset(int, float) override {}
  void ReleaseClip(AudioClip& clip) override { clip.backendBuffer = 0; }

 private:
  int nextVoice_ = 0;
};

}  // namespace engine
