#pragma once
// The sound output behind AudioSource: voices that play clips. AudioSource keeps the play state
// itself (its own clock), so the game sees the same isPlaying and time with every backend; a
// backend only turns that state into sound.
#include "engine/audio/AudioClip.h"

namespace engine {

struct VoiceParams {
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback rate, > 0
  bool loop = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // False for the null backend: clips then never need their samples.
  virtual bool producesSound() const = 0;

  // A voice plays one clip at a time. -1 when no more voices can be made.
  virtual int CreateVoice() = 0;
  virtual void DestroyVoice(int voice) = 0;
  // Plays the clip from this offset (seconds of clip time).
  virtual void Start(int voice, const AudioClipPtr& clip, float offset, const VoiceParams& params) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetParams(int voice, const VoiceParams& params) = 0;
  virtual void SetOffset(int voice, float offset) = 0;
  // The clip is going away: drop whatever the backend made from it.
  virtual void ReleaseClip(AudioClip& clip) = 0;
  // Once per frame on the main thread.
  virtual void Update() {}
};

}  // namespace engine
