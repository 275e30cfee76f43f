// Frame cost of the renderer on a typical level: ~400 primitives (ground, path, trees, rocks,
// props, enemies), 60 particle systems, a bolt, blob shadows, a UI draw list, at 720 x 1280;
// and of the real game's window frame while the autoplay bot plays level 1 (the scene, the UI,
// the developer overlay, shown in the window as the game does).
// The GL benchmark needs a GL context (a display through Xvfb, or SDL's offscreen driver) and
// skips otherwise; the CPU batching benchmark runs anywhere.
//   xvfb-run -a ./bench_render     or    SDL_VIDEODRIVER=offscreen ./bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <epoxy/gl.h>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/Scenario.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/LightningBolt.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBatcher.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UISystem.h"

#include "AllocCounter.h"

namespace {
using namespace engine;

struct Level {
  std::unique_ptr<Scene> scene = std::make_unique<Scene>();
  UIDrawList ui;
  Transform* enemies = nullptr;
};

void AddRenderer(Scene& s, const char* name, MeshPtr mesh, MaterialPtr m, glm::vec3 pos, glm::vec3 scale,
                 SceneObject* parent = nullptr, bool shadow = false) {
  auto* o = s.CreateObject(name, parent);
  o->transform().SetLocalPosition(pos);
  o->transform().SetLocalScale(scale);
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(m))->castShadows = shadow;
}

void BuildLevel(Level& level) {
  Random::Seed(7);
  Scene& s = *level.scene;
  auto* cam = s.CreateObject("Camera");
  cam->transform().SetPosition({0, 4, -6});
  cam->transform().LookAt({0, 1.5f, 12});
  cam->AddComponent<Camera>()->farClipPlane = 300.0f;
  auto* sun = s.CreateObject("Sun");
  sun->transform().SetEulerAngles({45, -35, 0});
  sun->AddComponent<Light>();
  auto grass = Material::Create("Grass", {0.42f, 0.74f, 0.32f, 1});
  grass->pattern = MaterialPattern::None;
  auto path = Material::Create("Path", {0.85f, 0.72f, 0.5f, 1});
  auto rock = Material::Create("Rock", {0.6f, 0.6f, 0.65f, 1});
  auto skin = Material::Create("Skin", {0.9f, 0.5f, 0.35f, 1});
  auto cloth = Material::Create("Cloth", {0.3f, 0.35f, 0.8f, 1});
  auto water = Material::Create("Water", {0.3f, 0.6f, 0.9f, 0.6f});
  water->pattern = MaterialPattern::Waves;
  AddRenderer(s, "Ground", Mesh::CreatePlane(200, 200, 10, 10), grass, {0, 0, 40}, {1, 1, 1});
  AddRenderer(s, "Water", Mesh::CreatePlane(12, 8, 4, 4), water, {6, 0.05f, 18}, {1, 1, 1});
  int count = 2;
  for (int i = 0; i < 30; ++i, ++count)
    AddRenderer(s, "Path", Mesh::Box(), path, {0, 0.02f, static_cast<float>(i) * 2.0f}, {2.5f, 0.05f, 2});
  auto tree = Mesh::CreateTree(3.0f, {0.5f, 0.35f, 0.2f, 1}, {0.25f, 0.6f, 0.3f, 1});
  auto white = Material::Create("White");
  auto rockMesh = Mesh::CreateIcosphere(0.6f, 1, 0.25f, 3);
  for (int i = 0; i < 120; ++i, ++count) {
    const float side = i % 2 ? 1.0f : -1.0f;
    const glm::vec3 p(side * Random::Range(3.0f, 25.0f), 0, Random::Range(-2.0f, 80.0f));
    AddRenderer(s, "Tree", tree, white, p, glm::vec3(Random::Range(0.7f, 1.4f)), nullptr, true);
  }
  for (int i = 0; i < 80; ++i, ++count)
    AddRenderer(s, "Rock", rockMesh, rock, {Random::Range(-20.0f, 20.0f), 0.1f, Random::Range(0.0f, 80.0f)},
                glm::vec3(Random::Range(0.4f, 1.2f)));
  // Ten enemies of ~16 primitives each.
  auto* enemies = s.CreateObject("Enemies");
  level.enemies = &enemies->transform();
  for (int e = 0; e < 10; ++e) {
    auto* root = s.CreateObject("Enemy", enemies);
    root->transform().SetLocalPosition({Random::Range(-3.0f, 3.0f), 0, Random::Range(8.0f, 20.0f)});
    AddRenderer(s, "Body", Mesh::Capsule(), cloth, {0, 1.1f, 0}, {0.7f, 0.5f, 0.5f}, root, true);
    AddRenderer(s, "Head", Mesh::Sphere(), skin, {0, 1.9f, 0}, {0.5f, 0.5f, 0.5f}, root);
    for (int k = 0; k < 14; ++k)
      AddRenderer(s, "Part", Mesh::Box(), k % 2 ? skin : cloth,
                  {Random::Range(-0.4f, 0.4f), Random::Range(0.2f, 1.8f), 0}, {0.15f, 0.3f, 0.15f}, root);
    count += 16;
  }
  for (; count < 400; ++count)
    AddRenderer(s, "Prop", count % 3 ? Mesh::Cylinder() : Mesh::Cone(), rock,
                {Random::Range(-15.0f, 15.0f), 0.3f, Random::Range(5.0f, 60.0f)}, glm::vec3(0.3f));
  const ParticlePreset presets[] = {ParticlePreset::Fire,  ParticlePreset::Frost,    ParticlePreset::Magic,
                                    ParticlePreset::Smoke, ParticlePreset::Electric, ParticlePreset::Trail};
  for (int i = 0; i < 60; ++i) {
    auto* fx = s.CreateObject("Effect");
    fx->transform().SetPosition({Random::Range(-6.0f, 6.0f), Random::Range(0.5f, 3.0f), Random::Range(4.0f, 30.0f)});
    auto settings = ParticleSystem::Preset(presets[i % 6]);
    settings.emissionRate *= 0.5f;
    fx->AddComponent<ParticleSystem>(settings);
  }
  auto* bolt = s.CreateObject("Lightning")->AddComponent<LightningBolt>();
  bolt->sourcePoint = {0, 12, 10};
  bolt->destinationPoint = {1, 1, 12};
  bolt->duration = 1e9f;
  bolt->Trigger();
  // A HUD: 40 quads.
  for (uint32_t q = 0; q < 40; ++q) {
    const float x = static_cast<float>(q % 8) * 85.0f + 10.0f, y = 1100.0f + static_cast<float>(q / 8) * 30.0f;
    const uint32_t base = static_cast<uint32_t>(level.ui.vertices.size());
    level.ui.vertices.push_back({{x, y}, {0, 0}, 0xC0FFFFFFu});
    level.ui.vertices.push_back({{x + 70, y}, {1, 0}, 0xC0FFFFFFu});
    level.ui.vertices.push_back({{x + 70, y + 24}, {1, 1}, 0xC0FFFFFFu});
    level.ui.vertices.push_back({{x, y + 24}, {0, 1}, 0xC0FFFFFFu});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) level.ui.indices.push_back(base + k);
  }
  level.ui.commands.push_back({0, false, {0, 0, 0, 0}, 0, static_cast<uint32_t>(level.ui.indices.size())});
  for (int i = 0; i < 60; ++i) s.Tick(1.0f / 60.0f);  // particles reach their steady count
}

void MoveEnemies(Level& level, int frame) {
  for (int i = 0; i < level.enemies->gameObject()->childCount(); ++i) {
    Transform& t = level.enemies->gameObject()->child(i)->transform();
    glm::vec3 p = t.localPosition();
    p.z -= 0.02f;
    if (p.z < 6.0f) p.z = 20.0f;
    t.SetLocalPosition(p);
    t.SetLocalEulerAngles({0, static_cast<float>(frame % 360), 0});
  }
}

void SkipAll(benchmark::State& state, const char* why) {
  state.SkipWithError(why);
  for (auto _ : state) {
  }
}

void BM_BatchTypicalLevel(benchmark::State& state) {
  Screen::width = 720;
  Screen::height = 1280;
  Level level;
  BuildLevel(level);
  RenderBatcher batcher;
  int frame = 0;
  for (int i = 0; i < 30; ++i) batcher.Build(Camera::main());  // buffers reach their size
  const size_t allocationsBefore = bench::Allocations();
  for (auto _ : state) {
    MoveEnemies(level, frame++);
    level.scene->Tick(1.0f / 60.0f);
    batcher.Build(Camera::main());
    benchmark::DoNotOptimize(batcher.opaque().data());
  }
  // The scene tick's own allocations (if any) count here too.
  state.counters["allocs_per_frame"] = bench::PerIteration(bench::Allocations() - allocationsBefore, state);
  state.counters["opaque_tris"] = static_cast<double>(batcher.opaque().size() / 3);
  state.counters["fx_quads"] = static_cast<double>(batcher.fx().size() / 6);
}
BENCHMARK(BM_BatchTypicalLevel)->Unit(benchmark::kMillisecond);

void BM_GlFrameTypicalLevel(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Window window;
  WindowOptions o;
  o.vsync = false;
  o.imgui = false;
  o.resizable = false;
  if (!window.Open(o)) {
    SkipAll(state, "no GL context");
    return;
  }
  GlRenderer renderer;
  renderer.renderScale = static_cast<float>(state.range(0)) / 100.0f;
  if (!renderer.Init(window.isGles())) {
    SkipAll(state, "renderer init failed");
    return;
  }
  {
    Level level;
    BuildLevel(level);
    int frame = 0;
    // CPU time of every thread of the process (the rasteriser's too): on a busy machine the
    // wall-clock figure includes waiting for cores; this one is what the frame costs.
    for (int i = 0; i < 5; ++i) window.Render(renderer, &level.ui);  // buffers reach their size
    const size_t allocationsBefore = bench::Allocations();
    timespec cpu0{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    for (auto _ : state) {
      MoveEnemies(level, frame++);
      level.scene->Tick(1.0f / 60.0f);
      window.PollEvents();
      window.Render(renderer, &level.ui);
      glFinish();  // count the rasterisation, not just the submission
      window.Present();
    }
    timespec cpu1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    const double cpuMs = (static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) * 1e3 +
                          static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) * 1e-6);
    state.counters["cpu_ms_per_frame"] = cpuMs / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["allocs_per_frame"] = bench::PerIteration(bench::Allocations() - allocationsBefore, state);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
  renderer.Shutdown();
  window.Close();
}
// Argument: the 3D scene's render scale in percent.
BENCHMARK(BM_GlFrameTypicalLevel)->Arg(100)->Arg(75)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU time of every thread of the process, in ms.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The real game in a real window: the GL window, the renderer, a fresh session of level 1 and
// the bot that plays it. Start() skips the benchmark when any of them cannot start; the game
// ends before the renderer and the window close.
struct WindowedGame {
  Window window;
  GlRenderer renderer;
  app::GameSession session;
  Scene* scene = nullptr;
  std::unique_ptr<app::AutoplayBot> bot;

  bool Start(benchmark::State& state, const app::Scenario* scenario = nullptr) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Log::SetConsoleEnabled(false);
    if (!window.Open() || !renderer.Init(window.isGles())) {
      SkipAll(state, "no GL context");
      return false;
    }
    std::string error;
    if (!session.Begin("", 1, scenario, error)) {
      SkipAll(state, error.c_str());
      return false;
    }
    scene = &session.BuildScene();
    bot = std::make_unique<app::AutoplayBot>(*scene, 1);
    return true;
  }
  const UIDrawList& ui() { return scene->System<UISystem>().drawList(); }
  // CPU of every thread of the process (the rasteriser's too) a frame, and what the last frame drew.
  void Report(benchmark::State& state, double cpuMs) const {
    state.counters["cpu_ms_per_frame"] = cpuMs / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = renderer.stats().triangles;
  }
  ~WindowedGame() {
    bot.reset();
    session.End();  // quits as a player would: the record is saved
    renderer.Shutdown();
    window.Close();
  }
};

// The window frame of the real game at a fixed 1/60 s game step, unpaced: the bot clicks Start
// and plays level 1; each iteration is one whole frame (bot, tick, show the last frame, draw this
// one). Allocations are counted for the whole frame and for the draw path alone (the renderer,
// the overlay, the swap).
void BM_GlFrameGameLevel(benchmark::State& state) {
  WindowedGame game;
  if (!game.Start(state)) return;
  bool inFlight = false;
  // As the window runner does: tick and sort this frame while the last one rasterises, show it,
  // draw this one.
  int sinceTap = 1000;  // frames since the bot last tapped
  size_t frameAllocations = 0;
  auto frame = [&] {
    const size_t frameBefore = bench::Allocations();
    game.window.PollEvents();
    game.window.BeginFrame();
    game.bot->Update();
    sinceTap = Input::HasPending() ? 0 : sinceTap + 1;
    game.scene->Tick(1.0f / 60.0f);
    const size_t before = bench::Allocations();
    game.renderer.Prepare();
    if (inFlight) game.window.Present(&game.renderer);
    game.window.Render(game.renderer, &game.ui());
    inFlight = true;
    frameAllocations = bench::Allocations() - frameBefore;
    return bench::Allocations() - before;
  };
  // Past the lobby and the first shots: the level is running and the caches are warm.
  for (int i = 0; i < 240; ++i) frame();
  size_t drawAllocations = 0;
  const size_t allocationsBefore = bench::Allocations();
  const size_t processAllocationsBefore = bench::ProcessAllocations();
  const double cpu0 = ProcessCpuMs();
  // Frames that allocate, and of those the ones more than a second after the bot's last tap
  // (a shot makes an arrow; the game's own events, a burning enemy, a walk to the next camp,
  // are the rest). A driver thread's operator new counts too (a shader variant compiled on
  // first use).
  int allocatingFrames = 0, allocatingAwayFromTaps = 0;
  for (auto _ : state) {
    bench::TraceOn();
    drawAllocations += frame();
    bench::TraceOff();
    if (frameAllocations == 0) continue;
    ++allocatingFrames;
    if (sinceTap > 60) ++allocatingAwayFromTaps;
  }
  // Counted before the report: its counters' entries are the bench's own allocations.
  const size_t own = bench::Allocations() - allocationsBefore;
  const size_t process = bench::ProcessAllocations() - processAllocationsBefore;
  game.Report(state, ProcessCpuMs() - cpu0);
  state.counters["allocating_frames"] = allocatingFrames;
  state.counters["allocating_frames_without_tap"] = allocatingAwayFromTaps;
  state.counters["allocs_per_frame"] = bench::PerIteration(own, state);
  state.counters["draw_allocs_per_frame"] = bench::PerIteration(drawAllocations, state);
  // What the libraries under the game allocate on their own (llvmpipe bins every draw of a
  // frame into heap blocks; X replies to the swap), for comparison: out of the game's hands.
  state.counters["driver_allocs_per_frame"] = bench::PerIteration(process - own, state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  bench::TraceReport("BM_GlFrameGameLevel");
}
// A fixed stretch of play, so that every run draws the same frames.
BENCHMARK(BM_GlFrameGameLevel)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

// The timed part of a still frame's bench: the same frame drawn again and again, nothing ticked.
void DrawStill(benchmark::State& state, WindowedGame& game) {
  const double cpu0 = ProcessCpuMs();
  for (auto _ : state) {
    game.window.PollEvents();
    game.window.BeginFrame();
    game.window.Render(game.renderer, &game.ui());
    glFinish();
    game.window.Present(&game.renderer);
  }
  game.Report(state, ProcessCpuMs() - cpu0);
}

// The draw cost alone of one frame of level 1, held still: the bot plays five seconds, then the
// game stops ticking and the same frame is drawn, finished and shown again and again. Every
// iteration does the same work, so runs compare well on a noisy machine (compare the minimum of
// several repetitions). cpu_ms_per_frame counts every thread of the process, the rasteriser's too.
// Arg 1 draws as the game does; arg 0 sends every triangle of the visible meshes, back faces and
// those outside the view too (what leaving them out saves).
void BM_GlFrameGameLevelStill(benchmark::State& state) {
  WindowedGame game;
  if (!game.Start(state)) return;
  game.renderer.savings.dropUnseenTriangles = state.range(0) != 0;
  for (int i = 0; i < 300; ++i) {
    game.window.PollEvents();
    game.window.BeginFrame();
    game.bot->Update();
    game.scene->Tick(1.0f / 60.0f);
    game.window.Render(game.renderer, &game.ui());
    game.window.Present(&game.renderer);
  }
  DrawStill(state, game);
}
BENCHMARK(BM_GlFrameGameLevelStill)->Arg(1)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Legendary Arrow offer over level 29's lobby, held still one and a half seconds after it
// opened (its panel, the dimmed screen, its texts and the arrows' strip over the whole scene): the
// draw cost alone, as BM_GlFrameGameLevelStill. Under callgrind with LP_NUM_THREADS=0 (every
// thread's work on one) it counts the whole frame's instructions, rasteriser included.
void BM_GlFrameLegendaryOfferStill(benchmark::State& state) {
  app::Scenario scenario;
  std::string error;
  if (!app::ParseScenario(R"({"record":{"completeLevelsCount":28},"ads":{"interstitial":"nofill"},"steps":[]})",
                          "offer", scenario, error)) {
    SkipAll(state, error.c_str());
    return;
  }
  WindowedGame game;
  if (!game.Start(state, &scenario)) return;
  for (int i = 0; i < 90; ++i) {
    game.window.PollEvents();
    game.window.BeginFrame();
    game.scene->Tick(1.0f / 60.0f);
    game.window.Render(game.renderer, &game.ui());
    game.window.Present(&game.renderer);
  }
  DrawStill(state, game);
  state.counters["ui_ms"] = game.renderer.stats().uiMs;
}
BENCHMARK(BM_GlFrameLegendaryOfferStill)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
