#include "app/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <thread>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/QuitSignals.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/UISystem.h"

namespace app {
namespace {

// The longest real frame the game is told about: after a stall (a breakpoint, a dragged
// window) it slows down instead of jumping.
constexpr float kMaxFrameTime = 0.25f;

int FallBackToHeadless(const Options& options, std::ostream& out, std::ostream& err, const std::string& why) {
  if (!options.screenshotFile.empty()) {
    err << "quiver: " << why << "; no screenshot without a window\n";
    return kExitFailed;
  }
  err << "quiver: " << why << "; running headless instead\n";
  Options headless = options;
  headless.headless = true;
  return RunHeadless(headless, out, err);
}

}  // namespace

int RunWindow(const Options& options, std::ostream& out, std::ostream& err) {
  if (!options.scenarioFile.empty() || !options.traceFile.empty()) {
    err << "quiver: --scenario and --trace need --headless\n";
    return kExitBadInput;
  }
  engine::Log::SetConsoleEnabled(!options.consoleLogOff);
  engine::Log::SetConsoleLevel(options.consoleLevel);

  engine::Window window;
  if (!window.Open()) return FallBackToHeadless(options, out, err, "cannot open a window (" + window.error() + ")");
  engine::GlRenderer renderer;
  if (!renderer.Init(window.isGles())) {
    window.Close();
    return FallBackToHeadless(options, out, err, "cannot start the renderer");
  }

  GameSession session;
  std::string error;
  const std::string dataDir = options.dataDir.empty() ? engine::Platform::DefaultDataDir() : options.dataDir;
  if (!session.Begin(dataDir, options.seed, nullptr, error)) {
    err << "quiver: " << error << "\n";
    return kExitBadInput;
  }
  bool closed = false;
  window.onPause = [] { engine::Platform::Pause(true); };
  window.onResume = [] { engine::Platform::Pause(false); };
  window.onQuit = [&closed] { closed = true; };
  engine::Platform::urlOpener = [](const std::string& url) { engine::Window::OpenURL(url); };
  QuitSignals::Reset();
  QuitSignals::Install();

  // Sound is optional: without a device this is one warning and the silent backend.
  engine::AudioDevice::Open(engine::AudioBackendKind::OpenAL);
  engine::Scene& scene = session.BuildScene();
  // Developer toggle: F2 hands the game to the autoplay bot and back.
  bool autoplay = options.autoplay;
  AutoplayBot bot(scene, options.seed);
  bot.onLevelEnd = [&out](const AutoplayBot::LevelResult& r) { out << "quiver: " << AutoplayBot::Describe(r) << "\n"; };
  window.onFunctionKey = [&autoplay](int key) {
    if (key != 2) return;
    autoplay = !autoplay;
    engine::Log::Info(std::string("APP: autoplay ") + (autoplay ? "on" : "off"));
  };
  bool screenshotFailed = false;
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  while (!closed && !QuitSignals::received()) {
    if (!window.PollEvents()) break;
    const Clock::time_point frameStart = Clock::now();
    const float dt = std::clamp(std::chrono::duration<float>(frameStart - last).count(), 0.0f, kMaxFrameTime);
    last = frameStart;

    window.BeginFrame();
    if (autoplay) bot.Update();
    scene.Tick(dt);
    window.Render(renderer, &scene.System<engine::UISystem>().drawList());
    if (!options.screenshotFile.empty() && engine::Time::time >= options.screenshotAfter) {
      // The frame just drawn, before it is shown; then the game quits as a closed window would.
      if (renderer.SavePng(options.screenshotFile)) {
        out << "quiver: screenshot saved to " << options.screenshotFile << "\n";
      } else {
        err << "quiver: cannot write the screenshot " << options.screenshotFile << "\n";
        screenshotFailed = true;
      }
      window.Present(&renderer);
      break;
    }
    window.Present(&renderer);
    if (options.frames && engine::Time::frameCount >= *options.frames) break;
    if (autoplay && options.levels && bot.levelsEnded() >= *options.levels) break;

    // Vsync normally paces the loop; without it, hold the target frame rate ourselves.
    const int fps = engine::Time::targetFrameRate > 0 ? engine::Time::targetFrameRate : 60;
    std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(1.0 / fps)));
  }

  if (!bot.results().empty()) out << "quiver: " << AutoplayBot::Summary(bot.results()) << "\n";
  session.Quit();
  const int64_t frames = engine::Time::frameCount;
  QuitSignals::Uninstall();
  session.End();
  engine::AudioDevice::Close();
  engine::Platform::urlOpener = nullptr;
  renderer.Shutdown();
  window.Close();
  out << "quiver: played " << frames << " frames; progress saved in " << dataDir << "\n";
  return screenshotFailed ? kExitFailed : kExitOk;
}

}  // namespace app
