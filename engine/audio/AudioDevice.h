#pragma once
// The process-wide sound output. Nothing is opened until Open() is called: until then (tests,
// headless runs) the null backend serves, which keeps exact play state and makes no sound.
//
//   engine::AudioDevice::Open(engine::AudioBackendKind::OpenAL);  // the windowed game
//
// Audio is optional: when OpenAL cannot open a device, Open() writes one warning and falls back
// to the null backend. ALSOFT_DRIVERS=null gives OpenAL Soft a silent device for CI.
#include "engine/audio/AudioBackend.h"

namespace engine {

enum class AudioBackendKind { Null, OpenAL };

class AudioDevice {
 public:
  // Returns the backend actually in use.
  static AudioBackendKind Open(AudioBackendKind wanted);
  static void Close();  // back to the null backend

  static AudioBackend& backend();
  static AudioBackendKind kind();
  static bool producesSound() { return backend().producesSound(); }
  // Changes on every Open and Close; voices made by an earlier backend are void.
  static int generation();

  // Called by AudioClip's destructor for clips that own backend storage.
  static void ReleaseClip(AudioClip& clip);
  // Once per frame (AudioSystem does it).
  static void Update() { backend().Update(); }
};

}  // namespace engine
