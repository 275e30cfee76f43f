/*
 * Turns voice numbers into OpenAL sources and clips into 16-bit buffers. A voice is an index into
 * sources_, where 0 marks a free slot. Starting a loaded clip plays it at once; otherwise the
 * request waits in pending_ while a worker renders the samples, and Update starts it at the point
 * the play clock should have reached. Open must succeed before voices are made, and Update has to
 * run regularly for waiting clips to be heard.
 */
#include "engine/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

ALCdevice* Dev(void* p) {
  return static_cast<ALCdevice*>(p);
}
ALCcontext* Ctx(void* p) {
  return static_cast<ALCcontext*>(p);
}

float SafePitch(float p) {
  return std::clamp(p, 0.01f, 8.0f);
}

}  // namespace

OpenALBackend::~OpenALBackend() {
  // No context means Open did not succeed, so there is nothing to release.
  if (!context_) return;
  for (unsigned s : sources_) {
    if (s == 0) continue;
    ALuint src = s;
    alSourceStop(src);
    // OpenAL refuses to delete a buffer that is still attached to a source, so sources are
    // detached and deleted before the buffers below.
    alSourcei(src, AL_BUFFER, 0);
    alDeleteSources(1, &src);
  }
  // Clips outlive the device (settings caches): forget their buffers so they never call back.
  for (auto& w : clipsWithBuffers_) {
    if (auto clip = w.lock()) {
      ALuint b = clip->backendBuffer;
      if (b != 0) alDeleteBuffers(1, &b);
      clip->backendBuffer = 0;
    }
  }
  // A context must not be current when it is destroyed, and the device can close only after its
  // contexts are gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Ctx(context_));
  alcCloseDevice(Dev(device_));
}

bool OpenALBackend::Open(std::string* error) {
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    if (error) *error = "alcOpenDevice found no device";
    return false;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    if (error) *error = "alcCreateContext failed";
    return false;
  }
  device_ = dev;
  context_ = ctx;
  const ALCchar* n = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  deviceName_ = n ? n : "default";
  // Clears any earlier error so that later checks see only their own calls.
  alGetError();
  return true;
}

bool OpenALBackend::ValidVoice(int voice) const {
  return voice >= 0 && static_cast<size_t>(voice) < sources_.size() && sources_[static_cast<size_t>(voice)] != 0;
}

int OpenALBackend::CreateVoice() {
  ALuint src = 0;
  alGetError();
  alGenSources(1, &src);
  if (alGetError() != AL_NO_ERROR || src == 0) {
    Log::Warning("AUDIO: OpenAL has no more sources");
    return -1;
  }
  // Reusing a freed slot keeps the other voice numbers unchanged and stops the table from growing
  // with each create and destroy.
  if (!freeVoices_.empty()) {
    int v = freeVoices_.back();
    freeVoices_.pop_back();
    sources_[static_cast<size_t>(v)] = src;
    return v;
  }
  sources_.push_back(src);
  return static_cast<int>(sources_.size()) - 1;
}

void OpenALBackend::DestroyVoice(int voice) {
  if (!ValidVoice(voice)) return;
  // Without this, a clip still loading could start later on whichever voice reuses the number.
  pending_.erase(voice);
  ALuint src = sources_[static_cast<size_t>(voice)];
  alSourceStop(src);
  alSourcei(src, AL_BUFFER, 0);
  alDeleteSources(1, &src);
  sources_[static_cast<size_t>(voice)] = 0;
  freeVoices_.push_back(voice);
}

// Uploads a clip once and keeps the buffer name on the clip, so its voices share it. Samples are
// clamped before scaling so they fit 16 bits: 0.5 becomes 16384 and 1.7 becomes 32767. Returns 0
// when OpenAL refuses the data, leaving the clip without a buffer so a later start tries again.
unsigned OpenALBackend::BufferFor(const AudioClipPtr& clip) {
  if (clip->backendBuffer != 0) return clip->backendBuffer;
  const std::vector<float>& f = clip->samples();
  std::vector<int16_t> pcm(f.size());
  for (size_t i = 0; i < f.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(f[i], -1.0f, 1.0f) * 32767.0f));
  ALuint buf = 0;
  alGetError();
  alGenBuffers(1, &buf);
  const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buf, format, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->sampleRate());
  if (alGetError() != AL_NO_ERROR) {
    Log::Warning("AUDIO: OpenAL refused the samples of clip '" + clip->name() + "'");
    if (buf != 0) alDeleteBuffers(1, &buf);
    return 0;
  }
  clip->backendBuffer = buf;
  // The list holds weak references for the destructor; dropping expired ones here keeps it from
  // growing as clips come and go.
  std::erase_if(clipsWithBuffers_, [](const std::weak_ptr<AudioClip>& w) { return w.expired(); });
  clipsWithBuffers_.push_back(clip);
  return buf;
}

void OpenALBackend::Apply(unsigned source, const VoiceParams& p) {
  alSourcef(source, AL_GAIN, std::clamp(p.volume, 0.0f, 1.0f));
  alSourcef(source, AL_PITCH, SafePitch(p.pitch));
  alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
}

void OpenALBackend::StartNow(int voice, const AudioClipPtr& clip, float offset, const VoiceParams& params) {
  ALuint src = sources_[static_cast<size_t>(voice)];
  // OpenAL rejects a buffer change on a playing source, so the stop has to come before the attach.
  alSourceStop(src);
  const ALuint buf = BufferFor(clip);
  if (buf == 0) return;
  alSourcei(src, AL_BUFFER, static_cast<ALint>(buf));
  Apply(src, params);
  // Set on a stopped source, the offset takes effect at the play call below.
  alSourcef(src, AL_SEC_OFFSET, std::max(0.0f, offset));
  alSourcePlay(src);
}

void OpenALBackend::Start(int voice, const AudioClipPtr& clip, float offset, const VoiceParams& params) {
  if (!ValidVoice(voice) || !clip) return;
  pending_.erase(voice);
  if (clip->isLoaded()) {
    StartNow(voice, clip, offset, params);
    return;
  }
  // Silences the previous clip now, since the new one may take several frames to render.
  alSourceStop(sources_[static_cast<size_t>(voice)]);
  clip->LoadAudioData();
  pending_[voice] = Pending{clip, offset, params, Clock::now()};
}

void OpenALBackend::Stop(int voice) {
  if (!ValidVoice(voice)) return;
  pending_.erase(voice);
  alSourceStop(sources_[static_cast<size_t>(voice)]);
}

void OpenALBackend::SetParams(int voice, const VoiceParams& params) {
  if (!ValidVoice(voice)) return;
  auto it = pending_.find(voice);
  // Keeps the waiting request current, because StartNow applies the stored parameters over the
  // source's own.
  if (it != pending_.end()) it->second.params = params;
  Apply(sources_[static_cast<size_t>(voice)], params);
}

void OpenALBackend::SetOffset(int voice, float offset) {
  if (!ValidVoice(voice)) return;
  auto it = pending_.find(voice);
  if (it != pending_.end()) {
    it->second.offset = offset;
    // The wait is counted again from the new offset; time that passed before the seek must not be
    // added to it.
    it->second.since = Clock::now();
    return;
  }
  alSourcef(sources_[static_cast<size_t>(voice)], AL_SEC_OFFSET, std::max(0.0f, offset));
}

void OpenALBackend::ReleaseClip(AudioClip& clip) {
  ALuint buf = clip.backendBuffer;
  if (buf == 0) return;
  // Several voices may play this clip, and its buffer can be deleted only once none of them has it
  // attached.
  for (unsigned s : sources_) {
    if (s == 0) continue;
    ALint attached = 0;
    alGetSourcei(s, AL_BUFFER, &attached);
    if (static_cast<ALuint>(attached) == buf) {
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
    }
  }
  alDeleteBuffers(1, &buf);
  clip.backendBuffer = 0;
}

void OpenALBackend::Update() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    Pending& p = it->second;
    if (!p.clip->isLoaded()) {
      ++it;
      continue;
    }
    const float waited = std::chrono::duration<float>(Clock::now() - p.since).count();
    // Waiting time counts as played: 0.5 s at pitch 2 from offset 0 gives 1.0 s of clip time. A
    // one-shot clip of 0.8 s is then dropped, while a looping clip of 0.4 s starts at 0.2 s.
    float offset = p.offset + waited * SafePitch(p.params.pitch);
    const float len = p.clip->length();
    const int voice = it->first;
    // Clip, parameters and voice are taken out first, because erasing the entry invalidates p.
    AudioClipPtr clip = std::move(p.clip);
    const VoiceParams params = p.params;
    it = pending_.erase(it);
    if (offset >= len) {
      if (!params.loop || len <= 0.0f) continue;  // it would have ended already
      offset = std::fmod(offset, len);
    }
    StartNow(voice, clip, offset, params);
  }
}

}  // namespace engine
