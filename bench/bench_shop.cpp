// Frame cost of the real game's window while the bow shop is open, against the lobby under it:
// the shop covers the world (its backdrop is opaque, so the 3D scene is not drawn), and the shop
// camera draws the turning bow into its render texture every frame. Each iteration is one whole
// unpaced window frame at 720 x 1280 (tick, sort, show the last frame, draw this one), as the
// window runner does; "fps" is how many of them a second the machine manages.
// Needs a GL context (Xvfb, or SDL's offscreen driver) and skips otherwise. For the phone-like
// budget, two cores:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x1400x24" ./bench_shop
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "app/GameSession.h"
#include "app/Scenario.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/LevelFeature.h"
#include "game/core/UIFeature.h"

namespace {
using namespace engine;

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Arg 0: the lobby of level 5; arg 1: the same lobby with the shop open on a bow not owned; arg 2:
// the shop open with its preview camera off (what the turning preview costs).
void BM_GlFrameShop(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Log::SetConsoleEnabled(false);
  Window window;
  GlRenderer renderer;
  WindowOptions o;
  o.vsync = false;
  if (!window.Open(o) || !renderer.Init(window.isGles())) {
    state.SkipWithError("no GL context");
    for (auto _ : state) {
    }
    return;
  }
  app::Scenario scenario;
  scenario.record = {{"completeLevelsCount", 4}, {"earnerdMoneyCount", 1200}, {"buyedBows", {0, 1}}};
  app::GameSession session;
  std::string error;
  if (!session.Begin("", 1, &scenario, error)) {
    state.SkipWithError(error.c_str());
    for (auto _ : state) {
    }
    return;
  }
  Scene& scene = session.BuildScene();
  LevelFeature* level = scene.Find<LevelFeature>();
  bool inFlight = false;
  auto frame = [&] {
    window.PollEvents();
    window.BeginFrame();
    scene.Tick(1.0f / 60.0f);
    renderer.Prepare();
    if (inFlight) window.Present(&renderer);
    window.Render(renderer, &scene.System<UISystem>().drawList());
    inFlight = true;
  };
  for (int i = 0; i < 600 && !(level && level->level && level->state == EnumLevelState::Lobby); ++i) frame();
  for (int i = 0; i < 60; ++i) frame();
  if (state.range(0) >= 1) {
    UiPathRegistry::Click("lobbyView.ShopButton", error);
    for (int i = 0; i < 30; ++i) frame();
    UiPathRegistry::Click("shopView.ItemButtons[3]", error);
    for (int i = 0; i < 60; ++i) frame();
    UIFeature* ui = scene.Find<UIFeature>();
    if (!ui || !ui->shopView || !ui->shopView->UIView->IsShown()) state.SkipWithError("the shop did not open");
    if (SceneObject* camera = scene.FindObject("ShopItemsCamera"); camera && state.range(0) == 2)
      camera->SetActive(false);
  }
  const double cpu0 = ProcessCpuMs();
  for (auto _ : state) frame();
  state.counters["cpu_ms_per_frame"] =
      (ProcessCpuMs() - cpu0) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["draw_calls"] = renderer.stats().drawCalls;
  state.counters["render_targets"] = renderer.stats().renderTargets;
  state.counters["world_covered"] =
      scene.System<UISystem>().drawList().LastOpaqueCover(glm::vec2(window.drawableSize())) ? 1 : 0;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  session.End();
  renderer.Shutdown();
  window.Close();
}
BENCHMARK(BM_GlFrameShop)->Arg(0)->Arg(1)->Arg(2)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
