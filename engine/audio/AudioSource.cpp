/*
 * Runs a play clock per source and mirrors it to the current backend when a voice exists. A play
 * request stops the old playback, tells the listeners, then either waits out a delay or starts at
 * once; Advance later moves the position and ends or wraps it. Voices are made on first playback
 * and forgotten when the device generation changes, so the clock runs on without one.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

struct Listeners {
  int nextId = 1;
  std::vector<std::pair<int, AudioSource::PlayListener>> list;
};
Listeners& L() {
  static Listeners l;
  return l;
}

}  // namespace

// State, position and voice keep their defaults, so two sources do not share a voice.
AudioSource::AudioSource(const AudioSource& other) : Component(other), clip_(other.clip_), params_(other.params_) {}

AudioSource::~AudioSource() {
  if (HasVoice()) AudioDevice::backend().DestroyVoice(voice_);
}

int AudioSource::AddPlayListener(PlayListener listener) {
  const int id = L().nextId++;
  L().list.emplace_back(id, std::move(listener));
  return id;
}

void AudioSource::RemovePlayListener(int id) {
  std::erase_if(L().list, [id](const auto& e) { return e.first == id; });
}

void AudioSource::NotifyPlay(float delay) const {
  if (L().list.empty()) return;
  // Because the pass runs over a copy, a listener removed by an earlier one is still called this
  // time.
  auto copy = L().list;  // a listener may remove itself
  for (auto& e : copy) e.second(*this, delay);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  // Stops while the old clip is still set; setting the same clip again returns above and lets it
  // play on.
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  params_.volume = std::clamp(volume, 0.0f, 1.0f);
  PushParams();
}

void AudioSource::SetPitch(float pitch) {
  params_.pitch = std::clamp(pitch, 0.01f, 8.0f);
  PushParams();
}

void AudioSource::SetLoop(bool loop) {
  params_.loop = loop;
  PushParams();
}

void AudioSource::PushParams() {
  // A stopped source needs no push, since Start hands over the full parameters.
  if (state_ != State::Stopped && HasVoice()) AudioDevice::backend().SetParams(voice_, params_);
}

bool AudioSource::HasVoice() {
  // The index belonged to a backend that is gone, and the new one may have given the same number
  // to another source.
  if (voice_ >= 0 && voiceGeneration_ != AudioDevice::generation()) voice_ = -1;  // the device changed
  return voice_ >= 0;
}

void AudioSource::EnsureVoice() {
  if (HasVoice()) return;
  voice_ = AudioDevice::backend().CreateVoice();
  voiceGeneration_ = AudioDevice::generation();
}

void AudioSource::Play() {
  PlayDelayed(0.0f);
}

void AudioSource::PlayDelayed(float delaySeconds) {
  if (!clip_) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("AUDIO: cannot play '" + clip_->name() + "' on '" + name() + "': the source is disabled or inactive");
    return;
  }
  Stop();
  // Listeners run after the stop and before the new state is set, so they see a source that is not
  // playing yet.
  NotifyPlay(delaySeconds);
  if (delaySeconds > 0.0f) {
    state_ = State::Waiting;
    delay_ = delaySeconds;
    position_ = 0.0f;
    return;
  }
  BeginPlayback(0.0f);
}

void AudioSource::BeginPlayback(float offset) {
  state_ = State::Playing;
  position_ = offset;
  EnsureVoice();
  if (HasVoice()) AudioDevice::backend().Start(voice_, clip_, offset, params_);
}

void AudioSource::Stop() {
  // A waiting source has not started its voice yet, so there is nothing to stop in the backend.
  if (state_ == State::Playing && HasVoice()) AudioDevice::backend().Stop(voice_);
  state_ = State::Stopped;
  position_ = 0.0f;
  delay_ = 0.0f;
}

void AudioSource::SetTime(float seconds) {
  const float len = clip_ ? clip_->length() : 0.0f;
  // Lasts only while playing: Play and the end of a delay both restart from 0.
  position_ = std::clamp(seconds, 0.0f, len);
  if (state_ == State::Playing && HasVoice()) AudioDevice::backend().SetOffset(voice_, position_);
}

void AudioSource::Advance(float realSeconds) {
  if (state_ == State::Stopped || !clip_) return;
  float dt = realSeconds;
  if (state_ == State::Waiting) {
    // With 0.05 s left and a 0.06 s frame, delay_ becomes -0.01, so playback begins and 0.01 s is
    // left to advance.
    delay_ -= dt;
    if (delay_ > 0.0f) return;
    // The wait ended part-way through this frame: the clip has played the rest of it.
    dt = -delay_;
    delay_ = 0.0f;
    BeginPlayback(0.0f);
  }
  position_ += dt * params_.pitch;
  const float len = clip_->length();
  // Within half a sample of the end counts as the end, so float frame times land exactly.
  const float end = len - 0.5f / static_cast<float>(clip_->sampleRate());
  if (position_ < end) return;
  if (params_.loop && len > 0.0f) {
    while (position_ >= end) position_ -= len;
    // Wrapping from just inside the half-sample margin gives a tiny negative position, which
    // becomes 0.
    position_ = std::max(0.0f, position_);
    return;
  }
  Stop();
}

void AudioSource::OnEnable() {
  if (Scene* s = scene()) s->System<AudioSystem>().Add(this);
}

void AudioSource::OnDisable() {
  Stop();
  if (Scene* s = scene())
    if (AudioSystem* sys = s->FindSystem<AudioSystem>()) sys->Remove(this);
}

void AudioSource::OnDestroy() {
  if (HasVoice()) AudioDevice::backend().DestroyVoice(voice_);
  // Keeps the destructor from destroying the same voice a second time.
  voice_ = -1;
}

}  // namespace engine
