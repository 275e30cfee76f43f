/*
 * Builds a complete WAV image in memory, a 44-byte header followed by 16-bit samples, then writes
 * it out in one call. Both Write overloads end in Encode, so the file holds exactly the bytes
 * Encode returns.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Lowest byte first, as WAV requires, whatever the byte order of the machine: 44100 (0xAC44)
// becomes 44 AC 00 00.
void Put32(std::vector<unsigned char>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::vector<unsigned char>& b, uint16_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void PutTag(std::vector<unsigned char>& b, const char* tag) {
  b.insert(b.end(), tag, tag + 4);
}

}  // namespace

std::vector<unsigned char> WavWriter::Encode(const std::vector<float>& samples, int sampleRate, int channels) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<unsigned char> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // This size leaves out the tag and the size field themselves: 44 - 8 = 36 header bytes, plus the
  // samples.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, static_cast<uint16_t>(channels));
  Put32(b, static_cast<uint32_t>(sampleRate));
  Put32(b, static_cast<uint32_t>(sampleRate * channels * 2));
  Put16(b, static_cast<uint16_t>(channels * 2));
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (float s : samples) {
    // Clamping comes first because a louder sample would not fit 16 bits. The scale is symmetric,
    // so -1 becomes -32767 and -32768 does not occur.
    const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    Put16(b, static_cast<uint16_t>(v));
  }
  return b;
}

bool WavWriter::Write(const std::string& path, const std::vector<float>& samples, int sampleRate, int channels) {
  const std::vector<unsigned char> bytes = Encode(samples, sampleRate, channels);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream false too, so this one test reports it along with an error
  // raised by the write.
  if (!f) {
    Log::Error("AUDIO: " + path + ": cannot be written");
    return false;
  }
  return true;
}

bool WavWriter::Write(const std::string& path, AudioClip& clip) {
  return Write(path, clip.samples(), clip.sampleRate(), clip.channels());
}

}  // namespace engine
