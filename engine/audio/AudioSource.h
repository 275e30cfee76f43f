#pragma once
// A sound player on a scene object: a clip, play now or after a delay, stop, volume, pitch, loop.
//
// The source keeps its own play clock, advanced once per frame by AudioSystem in real (unscaled)
// time, as sound plays on a phone regardless of slow motion. isPlaying is true from Play() (or
// PlayDelayed(), during the delay too) until clip length / pitch seconds have passed, or forever
// while looping, or until Stop(). Every backend, the silent one included, sees the same state.
// Disabling the source or deactivating its object stops it.
//
//   src->SetClip(clip); src->SetPitch(1.05f); src->PlayDelayed(0.2f);
//   engine::Tweens::To<float>([src] { return src->volume(); }, [src](float v) { src->SetVolume(v); }, 0.0f, 1.0f);
#include <functional>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)

 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);  // copies the settings; the copy is not playing
  ~AudioSource() override;

  const AudioClipPtr& clip() const { return clip_; }
  // Replacing the clip stops the source.
  void SetClip(AudioClipPtr clip);
  float volume() const { return params_.volume; }
  void SetVolume(float volume);  // clamped to 0..1
  float pitch() const { return params_.pitch; }
  void SetPitch(float pitch);  // playback rate; clamped to 0.01..8
  bool loop() const { return params_.loop; }
  void SetLoop(bool loop);

  void Play();
  // Plays after this many real seconds; the source counts as playing while it waits.
  void PlayDelayed(float delaySeconds);
  void Stop();

  bool isPlaying() const { return state_ != State::Stopped; }
  bool isWaiting() const { return state_ == State::Waiting; }
  // Position in the clip, seconds of clip time.
  float time() const { return position_; }
  void SetTime(float seconds);

  // Advances the play clock by this much real time (AudioSystem, once per frame).
  void Advance(float realSeconds);

  // Observers of every Play / PlayDelayed that starts a clip (the runner's trace, tools).
  using PlayListener = std::function<void(const AudioSource& source, float delaySeconds)>;
  static int AddPlayListener(PlayListener listener);
  static void RemovePlayListener(int id);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class State { Stopped, Waiting, Playing };

  void BeginPlayback(float offset);
  void EnsureVoice();
  bool HasVoice();
  void PushParams();
  void NotifyPlay(float delay) const;

  AudioClipPtr clip_;
  VoiceParams params_;
  State state_ = State::Stopped;
  float position_ = 0.0f;  // clip seconds
  float delay_ = 0.0f;     // real seconds left while Waiting
  int voice_ = -1;
  int voiceGeneration_ = 0;  // AudioDevice::generation() the voice belongs to
};

}  // namespace engine
