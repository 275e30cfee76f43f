// Frame cost of the sky's effects in the real game scene: level 15 (the level where the rain is
// on) at its first camp, its enemies walking at the player, with rain falling and an arrow
// barrage called down on the camp every 1.5 s, against the same stage with neither.
//   ./bench_sky
// The scene is the shipped game built headless. The bench presses Start, lets the camp walk,
// and gives every enemy of the camp a large health so the barrages never clear it. A barrage is
// called the way the physics does it: a released default arrow with its skill on is delivered to
// the sky's trigger catcher (between timed frames); the barrage itself, its particles, the push
// and damage of every enemy run inside the timed Tick. Arg 0: rain off and no barrage; Arg 1:
// rain and barrages.
// Counters: us_per_frame, frame_pct (share of a 60 Hz frame), allocs_per_frame (heap
// allocations inside Tick), barrages, particles (rain and barrage particles alive at the end).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "AllocCounter.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/Scenario.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/env/SkyRefs.h"
#include "game/level/LevelRefs.h"
#include "game/weapon/ArrowRefs.h"

namespace {

constexpr float kFrame = app::kHeadlessFrameTime;
constexpr int kWarmupFrames = 60;
constexpr int kTimedFrames = 600;
constexpr int kBarrageEvery = 90;  // frames

struct SkyStage {
  app::GameSession session;
  engine::Scene* scene = nullptr;
  EnvFeature* env = nullptr;
  engine::Collider* skilledArrow = nullptr;
  std::string error;

  bool TickUntil(const auto& done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      scene->Tick(kFrame);
    }
    return done();
  }

  bool Build(bool effects) {
    app::Scenario scenario;
    // Level 15: the completed count leaves 2 after division by 4, so the rain comes on.
    scenario.record = {{"dataVersion", SaveAndLoadDataFeature{}.dataVersion}, {"completeLevelsCount", 14}};
    if (!session.Begin("", 3, &scenario, error)) return false;
    scene = &session.BuildScene();
    if (auto* ui = scene->FindSystem<engine::UISystem>()) ui->buildDrawList = false;
    auto* level = scene->Find<LevelFeature>();
    auto* enemies = scene->Find<EnemyFeature>();
    env = scene->Find<EnvFeature>();
    if (!level || !enemies || !env) return Fail("the game scene lacks a hub");
    if (!TickUntil([&] { return env->Sky && enemies->Settings && env->Weathers.size() > 1; }, 600))
      return Fail("the sky did not load");
    if (!engine::UiPathRegistry::Click("lobbyView.StartButton", error)) return false;
    if (!TickUntil([&] { return level->state == EnumLevelState::Running; }, 120)) return Fail("the run did not start");
    EnemyStageRefs* camp = enemies->stagesList.at(static_cast<size_t>(enemies->stage)).get();
    for (auto& e : camp->enemies)
      if (e) e->healthPoints = 100000;
    env->Weathers[1]->SetActive(effects);
    if (effects) {
      engine::SceneObject* t = engine::Assets::GetTemplate("Arrow_Default");
      if (!t) return Fail("no default arrow");
      engine::SceneObject* o = scene->Instantiate(*t, level->level->gameObject());
      auto* arrow = o->GetComponent<ArrowRefs>();
      arrow->isFirstSkillActive = true;
      o->transform().SetPosition(env->Sky->transform().position() + glm::vec3(0, 10, 20));
      skilledArrow = arrow->colisionCollider.get();
      o->SetActive(false);  // only its collider's identity is needed: it "entered" the sky
    }
    for (int i = 0; i < kWarmupFrames; ++i) scene->Tick(kFrame);
    return true;
  }
  bool Fail(const char* why) {
    error = why;
    return false;
  }
  void CallBarrage() { env->Sky->collisionCatcher->OnTriggerEnterEvent.Raise(skilledArrow); }
  int Particles() const {
    int n = 0;
    for (auto* p : env->Sky->gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
      n += p->particleCount();
    for (auto& w : env->Weathers)
      if (w)
        for (auto* p : w->GetComponentsInChildren<engine::ParticleSystem>(true)) n += p->particleCount();
    return n;
  }
};

void BM_SkyEffectsOnAStage(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  const bool effects = state.range(0) != 0;
  double wall = 0.0;
  size_t allocations = 0;
  int64_t frames = 0;
  int barrages = 0, particles = 0;
  for (auto _ : state) {
    SkyStage stage;
    if (!stage.Build(effects)) {
      state.SkipWithError(stage.error.c_str());
      return;
    }
    double iterationWall = 0.0;
    for (int i = 0; i < kTimedFrames; ++i) {
      if (effects && i % kBarrageEvery == 0) {
        stage.CallBarrage();
        ++barrages;
      }
      const size_t before = bench::Allocations();
      const auto start = std::chrono::steady_clock::now();
      stage.scene->Tick(kFrame);
      const auto end = std::chrono::steady_clock::now();
      allocations += bench::Allocations() - before;
      iterationWall += std::chrono::duration<double>(end - start).count();
    }
    particles = stage.Particles();
    state.SetIterationTime(iterationWall);
    wall += iterationWall;
    frames += kTimedFrames;
    stage.session.Quit();
    stage.session.End();
  }
  const double us = frames ? wall * 1e6 / static_cast<double>(frames) : 0.0;
  state.counters["us_per_frame"] = us;
  state.counters["frame_pct"] = us / (1e6 / 60.0) * 100.0;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["barrages"] = barrages;
  state.counters["particles"] = particles;
}

}  // namespace

BENCHMARK(BM_SkyEffectsOnAStage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
