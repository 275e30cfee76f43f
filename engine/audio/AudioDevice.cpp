/*
 * Holds the one output backend the process uses, created on first access: an owned OpenAL backend
 * while one is open, otherwise the null backend stored beside it, so callers can reach an output
 * at any moment.
 */
#include "engine/audio/AudioDevice.h"

#include <memory>

#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct DeviceState {
  NullAudioBackend null;
  std::unique_ptr<AudioBackend> open;
  AudioBackendKind kind = AudioBackendKind::Null;
  int generation = 0;
};

DeviceState& S() {
  static DeviceState s;
  return s;
}

}  // namespace

AudioBackendKind AudioDevice::Open(AudioBackendKind wanted) {
  // Closing first means a failed open leaves the null backend in use, and that each Open moves the
  // generation on.
  Close();
  if (wanted == AudioBackendKind::OpenAL) {
    auto al = std::make_unique<OpenALBackend>();
    std::string error;
    if (al->Open(&error)) {
      Log::Info(std::string("AUDIO: OpenAL output on '") + al->deviceName() + "'");
      S().open = std::move(al);
      S().kind = AudioBackendKind::OpenAL;
    } else {
      Log::Warning("AUDIO: no sound device (" + error + "); sound is off");
    }
  }
  return S().kind;
}

void AudioDevice::Close() {
  // AudioSource compares this number with the one saved with its voice, so voice indices from the
  // old backend are dropped.
  S().generation++;
  S().open.reset();
  S().kind = AudioBackendKind::Null;
}

AudioBackend& AudioDevice::backend() {
  DeviceState& s = S();
  return s.open ? *s.open : static_cast<AudioBackend&>(s.null);
}

AudioBackendKind AudioDevice::kind() {
  return S().kind;
}

int AudioDevice::generation() {
  return S().generation;
}

void AudioDevice::ReleaseClip(AudioClip& clip) {
  backend().ReleaseClip(clip);
}

}  // namespace engine
