// How much faster than real time the headless game plays a typical level: the autoplay bot
// plays level 2 (a player who has finished level 1; level 1 for comparison) from the lobby to its end, at the
// headless runner's fixed 1/60 s frame, with no trace and no UI draw list.
//   ./bench_runner
// Counters: x_realtime = game seconds / wall seconds (aim: 200 or more in a Release build),
// game_s = game seconds played, frames, won = 1 when the bot won, awake_dynamic = dynamic bodies
// awake after a frame, on average (ragdolls that have not yet come to rest cost the most).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/Scenario.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/UISystem.h"
#include "game/core/SaveAndLoadDataFeature.h"

namespace {

constexpr int64_t kFrameCap = 5 * 60 * app::kHeadlessFramesPerSecond;  // a stuck level still ends

void BM_BotPlaysLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  engine::Log::SetConsoleEnabled(false);
  double gameSeconds = 0.0, wallSeconds = 0.0;
  int64_t frames = 0, awake = 0;
  int won = 0, runs = 0;
  for (auto _ : state) {
    app::Scenario scenario;
    scenario.record = {{"dataVersion", SaveAndLoadDataFeature{}.dataVersion}, {"completeLevelsCount", level - 1}};
    app::GameSession session;
    std::string error;
    if (!session.Begin("", 1, &scenario, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    engine::Scene& scene = session.BuildScene();
    if (auto* ui = scene.FindSystem<engine::UISystem>()) ui->buildDrawList = false;
    app::AutoplayBot bot(scene, 1);

    double wall = 0.0;
    while (bot.levelsEnded() == 0 && engine::Time::frameCount < kFrameCap) {
      const auto start = std::chrono::steady_clock::now();
      bot.Update();
      scene.Tick(app::kHeadlessFrameTime);
      const auto end = std::chrono::steady_clock::now();
      wall += std::chrono::duration<double>(end - start).count();
      if (auto* physics = scene.FindSystem<engine::PhysicsWorld>()) awake += physics->awakeDynamicCount();
    }
    state.SetIterationTime(wall);

    wallSeconds += wall;
    frames += engine::Time::frameCount;
    gameSeconds += static_cast<double>(engine::Time::frameCount) / app::kHeadlessFramesPerSecond;
    won += !bot.results().empty() && bot.results().front().won ? 1 : 0;
    ++runs;
    session.Quit();
    session.End();
  }
  state.counters["x_realtime"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0.0;
  state.counters["game_s"] = runs ? gameSeconds / runs : 0.0;
  state.counters["frames"] = runs ? static_cast<double>(frames) / runs : 0.0;
  state.counters["won"] = runs ? static_cast<double>(won) / runs : 0.0;
  state.counters["awake_dynamic"] = frames ? static_cast<double>(awake) / static_cast<double>(frames) : 0.0;
}

}  // namespace

BENCHMARK(BM_BotPlaysLevel)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
