#pragma once
// Writes clips as 16-bit PCM WAV files, for listening to our synthesized sounds and measuring
// them with ordinary audio tools.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class WavWriter {
 public:
  // Interleaved frames in [-1, 1]; false (with an error line) when the file cannot be written.
  static bool Write(const std::string& path, const std::vector<float>& samples, int sampleRate, int channels);
  static bool Write(const std::string& path, AudioClip& clip);
  // The bytes of the file Write would produce.
  static std::vector<unsigned char> Encode(const std::vector<float>& samples, int sampleRate, int channels);
};

}  // namespace engine
