// What reading a level costs the frame in which it is built: the parse through the JSON entry
// point, the checks the game runs before building (LevelValidator with the template roles) and
// the reading into LevelJsonObject, on the largest shipped level.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "content/scenery/KnownTemplates.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "game/level/LevelJsonObject.h"
#include "game/level/LevelValidator.h"

namespace {

std::string LargestLevel() {
  std::ifstream in(std::string(QUIVER_SOURCE_ASSETS) + "/Levels/Level_29.json", std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void BM_ParseLevel(benchmark::State& state) {
  const std::string text = LargestLevel();
  for (auto _ : state) benchmark::DoNotOptimize(engine::JsonReader::ParseText(text, "Levels/Level_29"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLevel)->Unit(benchmark::kMicrosecond);

// The library's parse alone, without the limits' streaming pass: what that pass costs.
void BM_ParseLevelUnchecked(benchmark::State& state) {
  const std::string text = LargestLevel();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLevelUnchecked)->Unit(benchmark::kMicrosecond);

void BM_ValidateLevel(benchmark::State& state) {
  const auto json = engine::JsonReader::ParseText(LargestLevel(), "Levels/Level_29");
  const LevelValidator validator([](const std::string& key) { return content::RoleOfLevelTemplate(key); });
  for (auto _ : state) {
    const LevelReport report = validator.ValidateJson(*json, "Levels/Level_29");
    if (!report.ok()) state.SkipWithError("the shipped level does not pass");
    benchmark::DoNotOptimize(report.enemies);
  }
}
BENCHMARK(BM_ValidateLevel)->Unit(benchmark::kMicrosecond);

void BM_ReadLevel(benchmark::State& state) {
  const auto json = engine::JsonReader::ParseText(LargestLevel(), "Levels/Level_29");
  for (auto _ : state) benchmark::DoNotOptimize(LevelJsonObject::FromJson(*json, "Levels/Level_29"));
}
BENCHMARK(BM_ReadLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
