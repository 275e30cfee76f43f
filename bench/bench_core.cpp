// Engine core costs per frame: channel raises, routine resumes, tween updates and a whole scene
// frame, each with the heap allocations it makes. Steady play must not allocate: every benchmark
// reports "allocs/frame" (or per raise), which must read 0.
//
//   build/<dir>/bench/bench_core --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include "AllocCounter.h"

#include "engine/core/Channel.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts allocations over the timed loop and reports them per iteration.
class AllocationMeter {
 public:
  AllocationMeter() : start_(bench::Allocations()) {}
  void Report(benchmark::State& state, const char* name) {
    state.counters[name] = bench::PerIteration(bench::Allocations() - start_, state);
  }

 private:
  size_t start_;
};

void Warm(engine::Scene& scene, int frames) {
  for (int i = 0; i < frames; ++i) scene.Tick(kFrame);
}

// ---- components under test ----

class Waiter : public engine::Component {
  ENGINE_COMPONENT(Waiter)
 public:
  int routines = 0;
  int64_t wakes = 0;

 protected:
  void Start() override {
    for (int i = 0; i < routines; ++i) StartCoroutine(Loop());
  }

 private:
  // Shorter than a frame, so every routine resumes every frame.
  engine::Routine Loop() {
    while (true) {
      co_await engine::WaitForSeconds(0.01f);
      ++wakes;
    }
  }
};

class Spinner : public engine::Component {
  ENGINE_COMPONENT(Spinner)
 protected:
  void Update() override {
    transform().SetLocalRotation(transform().localRotation() * glm::angleAxis(0.01f, glm::vec3(0, 1, 0)));
  }
};

class Bobber : public engine::Component {
  ENGINE_COMPONENT(Bobber)
 public:
  float phase = 0.0f;

 protected:
  void FixedUpdate() override { phase += 0.02f; }
  void LateUpdate() override {
    glm::vec3 p = transform().localPosition();
    p.y = 0.1f * phase;
    transform().SetLocalPosition(p);
  }
};

// ---- benchmarks ----

void BM_ChannelRaise3Handlers(benchmark::State& state) {
  engine::Channel<int, float> channel{"BenchFeature", "OnHit"};
  int64_t sum = 0;
  for (int i = 0; i < 3; ++i) channel.Subscribe([&sum](int a, float b) { sum += a + static_cast<int64_t>(b); });
  channel.Raise(1, 1.0f);
  AllocationMeter meter;
  for (auto _ : state) {
    channel.Raise(2, 3.0f);
    benchmark::DoNotOptimize(sum);
  }
  meter.Report(state, "allocs/raise");
}
BENCHMARK(BM_ChannelRaise3Handlers);

// The same raise with the trace on, as the headless runner runs: each raise builds a JSON
// record, so this one allocates by design (and shows the counter counts).
void BM_ChannelRaise3HandlersTraced(benchmark::State& state) {
  engine::Channel<int, float> channel{"BenchFeature", "OnHit"};
  int64_t sum = 0;
  int64_t records = 0;
  for (int i = 0; i < 3; ++i) channel.Subscribe([&sum](int a, float b) { sum += a + static_cast<int64_t>(b); });
  engine::Trace::SetSink([&records](const engine::OrderedJson&) { ++records; });
  AllocationMeter meter;
  for (auto _ : state) {
    channel.Raise(2, 3.0f);
    benchmark::DoNotOptimize(sum);
  }
  meter.Report(state, "allocs/raise");
  engine::Trace::SetSink(nullptr);
  if (records == 0) state.SkipWithError("nothing traced");
}
BENCHMARK(BM_ChannelRaise3HandlersTraced);

void BM_RoutineResume100PerFrame(benchmark::State& state) {
  engine::Scene scene;
  auto* waiter = scene.CreateObject("Waiter")->AddComponent<Waiter>();
  waiter->routines = 100;
  Warm(scene, 10);
  AllocationMeter meter;
  for (auto _ : state) scene.Tick(kFrame);
  meter.Report(state, "allocs/frame");
  if (waiter->wakes == 0) state.SkipWithError("routines never resumed");
}
BENCHMARK(BM_RoutineResume100PerFrame);

void BM_TweenUpdate100PerFrame(benchmark::State& state) {
  engine::Scene scene;
  engine::SceneObject* root = scene.CreateObject("Tweened");
  for (int i = 0; i < 100; ++i) {
    engine::SceneObject* o = root->AddChild("T");
    engine::Tweens::LocalMove(o->transform(), glm::vec3(1.0f, 2.0f, 3.0f), 0.5f + 0.01f * i)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  Warm(scene, 10);
  AllocationMeter meter;
  for (auto _ : state) scene.Tick(kFrame);
  meter.Report(state, "allocs/frame");
  if (engine::Tweens::ActiveCount() != 100) state.SkipWithError("tweens ended");
}
BENCHMARK(BM_TweenUpdate100PerFrame);

// 100 objects in a two-level hierarchy, 200 components with Update, FixedUpdate and LateUpdate.
void BM_SceneFrame200Components(benchmark::State& state) {
  engine::Scene scene;
  engine::SceneObject* root = scene.CreateObject("Level");
  root->SetActive(false);
  for (int g = 0; g < 10; ++g) {
    engine::SceneObject* group = root->AddChild("Group");
    for (int i = 0; i < 10; ++i) {
      engine::SceneObject* o = group->AddChild("Prop");
      o->AddComponent<Spinner>();
      o->AddComponent<Bobber>();
    }
  }
  root->SetActive(true);
  Warm(scene, 10);
  AllocationMeter meter;
  for (auto _ : state) scene.Tick(kFrame);
  meter.Report(state, "allocs/frame");
}
BENCHMARK(BM_SceneFrame200Components);

}  // namespace

BENCHMARK_MAIN();
