// Renders every sound and track of AudioSettings with our synthesizer, writes them as WAV files
// for listening, and prints their length, peak and loudness; --startup measures the wall time of
// rendering everything the way the game does at start (background workers plus this thread).
//
//   render_audio --out /tmp/quiver_sounds
//   render_audio --startup
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Log.h"
#include "game/feedback/AudioSettings.h"

namespace {

// Pairs a clip with the label used for the table row, the --only filter and the WAV file name;
// main builds one list of these, tracks first, and both modes walk it.
struct Entry {
  std::string name;
  engine::AudioClipPtr clip;
};

// Sums squares in double so that many small terms are not lost to float rounding. An empty buffer
// returns 0 before the division by its size.
float Rms(const std::vector<float>& s) {
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Converts linear amplitude to decibels relative to 1.0: 1.0 gives 0 dB, 0.5 about -6.0 dB. Zero
// has no finite logarithm, so silence prints as -999.
float Db(float v) {
  return v > 0.0f ? 20.0f * std::log10(v) : -999.0f;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Render the game's synthesized sounds"};
  std::string out;
  std::string only;
  bool startup = false;
  app.add_option("--out", out, "folder for the WAV files (none: no files)");
  app.add_option("--only", only, "render only this sound or track name");
  app.add_flag("--startup", startup, "measure the start-up rendering of every clip");
  // The macro returns from main on --help or a bad argument, so nothing below runs then.
  CLI11_PARSE(app, argc, argv);

  engine::Assets::SetRoot(engine::Assets::FindDefaultRoot());
  auto settings = engine::Assets::LoadSettings<AudioSettings>("AudioSettings");
  if (!settings) {
    engine::Log::Error("AUDIO: AudioSettings could not be loaded");
    return 1;
  }
  std::vector<Entry> entries;
  // Entries without a clip are skipped, so later loops can dereference without checking. The
  // "track_" prefix keeps a track and a sound of the same name apart, in the table and on disk.
  for (auto& t : settings->tracks)
    if (t.clip) entries.push_back({"track_" + ToString(t.type), t.clip});
  for (auto& s : settings->sounds)
    if (s.clip) entries.push_back({ToString(s.type), s.clip});

  if (startup) {
    const auto t0 = std::chrono::steady_clock::now();
    // Request every clip before waiting on any, so that the loads can overlap as they do in the
    // game.
    for (auto& e : entries) e.clip->LoadAudioData();
    engine::AudioClip::FinishAllLoads();
    double seconds = 0.0;
    for (auto& e : entries) {
      // The result is dropped; the call is here so that obtaining the samples falls inside the
      // measured time.
      e.clip->samples();
      seconds += e.clip->length();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("rendered %zu clips, %.1f s of audio, in %.1f ms wall time\n", entries.size(), seconds, ms);
    return 0;
  }

  if (!out.empty()) std::filesystem::create_directories(out);
  std::printf("%-18s %7s %3s %8s %8s %8s\n", "name", "length", "ch", "peak dB", "rms dB", "ms");
  for (auto& e : entries) {
    // A bare name selects both the sound and the track called that; "track_" plus the name selects
    // the track alone.
    if (!only.empty() && e.name != only && e.name != "track_" + only) continue;
    const auto t0 = std::chrono::steady_clock::now();
    // Only this call is timed, so the ms column leaves out the level analysis and the file
    // writing.
    const std::vector<float>& s = e.clip->samples();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    float peak = 0.0f;
    // Takes the absolute value so that negative swings count: samples 0.2 and -0.7 give a peak of
    // 0.7.
    for (float v : s) peak = std::max(peak, std::fabs(v));
    std::printf("%-18s %7.2f %3d %8.1f %8.1f %8.1f\n", e.name.c_str(), e.clip->length(), e.clip->channels(), Db(peak),
                Db(Rms(s)), ms);
    if (!out.empty()) engine::WavWriter::Write(out + "/" + e.name + ".wav", *e.clip);
  }
  return 0;
}
