/*
 * Advances the registered sources by unscaled time after the backend's own update. Sources
 * register themselves when enabled and leave when disabled, and a source is listed once at most.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace engine {

void AudioSystem::OnFrameBegin() {
  AudioDevice::Update();
  const float dt = Time::unscaledDeltaTime;
  iterating_ = true;
  for (size_t i = 0; i < sources_.size(); ++i)
    if (sources_[i]) sources_[i]->Advance(dt);
  iterating_ = false;
  if (dirty_) {
    std::erase(sources_, nullptr);
    dirty_ = false;
  }
}

void AudioSystem::Add(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) {
  auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it == sources_.end()) return;
  // Erasing during the loop would shift the next source into this slot and skip it, so the gap is
  // swept after the loop.
  if (iterating_) {
    *it = nullptr;
    dirty_ = true;
  } else {
    sources_.erase(it);
  }
}

int AudioSystem::playingCount() const {
  int n = 0;
  for (AudioSource* s : sources_)
    if (s && s->isPlaying()) ++n;
  return n;
}

}  // namespace engine
