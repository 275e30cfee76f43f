#include "app/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <thread>

#include "app/AutoplayBot.h"
#include "app/ClockVerbs.h"
#include "app/FrameCostMeter.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/QuitSignals.h"
#include "app/RunContext.h"
#include "app/Scenario.h"
#include "app/ScenarioPlayer.h"
#include "app/TraceWriter.h"
#include "app/Version.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/ControllerRumble.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiPathRegistry.h"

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
  // Start-up is timed from here to the first frame shown with a lobby that takes a click.
  const auto windowStart = std::chrono::steady_clock::now();
  // From the start: a signal while the game starts still quits it as a player would, and
  // SIGPIPE is ignored for every write, the last summary line included.
  QuitSignals::Scope quitSignals;
  // A scenario plays in the window as it would headless, but at the real frame time (so it is not
  // reproducible frame for frame): to watch it, or to take a screenshot of what it leads to.
  Scenario scenario;
  const bool hasScenario = !options.scenarioFile.empty();
  if (!LoadScenarioOption(options, scenario, err)) return kExitBadInput;
  engine::Log::SetConsoleEnabled(!options.consoleLogOff);
  engine::Log::SetConsoleLevel(options.consoleLevel);

  engine::Window window;
  if (!window.Open()) return FallBackToHeadless(options, out, err, "cannot open a window (" + window.error() + ")");
  // Haptic impacts rumble an attached game controller; without one they are only traced.
  engine::ControllerRumble rumble;
  rumble.Open();
  engine::GlRenderer renderer;
  if (!renderer.Init(window.isGles())) {
    window.Close();
    return FallBackToHeadless(options, out, err, "cannot start the renderer");
  }

  TraceWriter writer;
  if (!OpenTraceOption(options, writer, err)) return kExitBadInput;
  RunContext* ctx = nullptr;
  std::optional<TraceHookup> hookup;
  if (writer.isOpen() || hasScenario) hookup.emplace(ctx, writer);

  GameSession session;
  session.interactiveAds = true;
  session.developerAids = DeveloperAidsOn(options);
  std::string error;
  const std::string dataDir = options.dataDir.empty() ? engine::Platform::DefaultDataDir() : options.dataDir;
  if (!session.Begin(dataDir, options.seed, hasScenario ? &scenario : nullptr, error)) {
    err << "quiver: " << error << "\n";
    return kExitBadInput;
  }
  if (hasScenario) {
    // The scenario's local clock starts at its "clock" and follows the game's real time.
    const int64_t clockStart = scenario.clockStartTicks;
    ScenarioClock::Install(clockStart, [] {
      return static_cast<int64_t>(engine::Time::unscaledTime * static_cast<double>(engine::Platform::kTicksPerSecond));
    });
  }
  bool closed = false;
  window.onPause = [] { engine::Platform::Pause(true); };
  window.onResume = [] { engine::Platform::Pause(false); };
  window.onQuit = [&closed] { closed = true; };
  engine::Platform::urlOpener = [](const std::string& url) { engine::Window::OpenURL(url); };
  if (hookup) engine::Trace::Emit("run", engine::OrderedJson{{"version", VersionString()}, {"seed", options.seed}});

  // Sound is optional: without a device this is one warning and the silent backend.
  engine::AudioDevice::Open(engine::AudioBackendKind::OpenAL);
  engine::Scene& scene = session.BuildScene();
  RunContext context(scene);
  ctx = &context;
  ScenarioPlayer player;
  int exitCode = kExitOk;
  std::string outcome;
  if (!player.Prepare(scenario.steps)) {
    exitCode = kExitFailed;
    outcome = player.outcome();
  }
  bool scenarioDone = !hasScenario;
  const bool wantsScreenshot = !options.screenshotFile.empty();

  // Developer toggle: F2 hands the game to the autoplay bot and back.
  bool autoplay = options.autoplay;
  AutoplayBot bot(scene, options.seed);
  bot.onLevelEnd = [&out](const AutoplayBot::LevelResult& r) { out << "quiver: " << AutoplayBot::Describe(r) << "\n"; };
  window.onFunctionKey = [&autoplay](int key) {
    if (key != 2) return;
    autoplay = !autoplay;
    engine::Log::Info(std::string("APP: autoplay ") + (autoplay ? "on" : "off"));
  };
  FrameCostMeter meter;
  bool frameInFlight = false;  // drawn and handed to the renderer, not shown yet
  bool iconsPending = true;
  bool lobbyDrawn = false, lobbyShown = false;  // a frame with a lobby that takes a click: drawn, shown
  using Clock = std::chrono::steady_clock;
  // QUIVER_FRAME_TRACE=FILE: one line a frame with where the game thread's time went.
  std::FILE* frameTrace = nullptr;
  if (const char* path = std::getenv("QUIVER_FRAME_TRACE"); path && *path) {
    frameTrace = std::fopen(path, "w");
    if (frameTrace)
      std::fputs(
          "frame work tick prepare present render steps opaque transparent fx visible time targets opaque_ms "
          "effects_ms ui_ms draws\n",
          frameTrace);
  }
  const auto msSince = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  Clock::time_point last = Clock::now();
  Clock::time_point nextFrameDue = last;
  while (exitCode == kExitOk && !closed && !QuitSignals::received()) {
    if (!window.PollEvents()) break;
    const Clock::time_point frameStart = Clock::now();
    const float dt = std::clamp(std::chrono::duration<float>(frameStart - last).count(), 0.0f, kMaxFrameTime);
    last = frameStart;

    if (!scenarioDone) {
      if (player.RunFrame(context) == ScenarioPlayer::Status::Failed) {
        exitCode = kExitFailed;
        outcome = player.outcome();
        break;
      }
      if (context.endRequested() || player.finished()) {
        scenarioDone = true;
        // A scenario's end is the player quitting, unless a screenshot is still to come.
        if (context.endRequested() || !wantsScreenshot) break;
      }
    }

    window.BeginFrame();
    const int64_t stepsBefore = engine::Time::fixedStepCount;
    const Clock::time_point tickStart = Clock::now();
    if (autoplay) bot.Update();
    scene.Tick(dt);
    const Clock::time_point tickDone = Clock::now();
    writer.Flush();
    if (writer.failed()) {
      exitCode = kExitFailed;
      outcome = writer.error();
      break;
    }
    // The last frame was rasterised on the renderer's threads while the game ticked and this
    // frame was sorted into batches: show it, then draw this one and hand it over, so that it
    // is rasterised during the next tick.
    renderer.Prepare();
    const Clock::time_point prepared = Clock::now();
    if (frameInFlight) window.Present(&renderer);
    const Clock::time_point presented = Clock::now();
    if (lobbyDrawn && !lobbyShown) {
      lobbyShown = true;
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - windowStart).count();
      engine::Log::Info("APP: the lobby takes a click " + std::to_string(static_cast<int>(ms + 0.5)) +
                        " ms after start (frame " + std::to_string(engine::Time::frameCount - 1) + ")");
    }
    if (!lobbyDrawn && engine::Time::frameCount >= 1) {
      // Checked before the frame is drawn: it is shown by the next Present above.
      engine::SceneObject* start = engine::UiPathRegistry::Find("lobbyView.StartButton");
      lobbyDrawn = start && scene.System<engine::UISystem>().TakesClick(*start);
    }
    window.Render(renderer, &scene.System<engine::UISystem>().drawList());
    frameInFlight = true;
    if (wantsScreenshot && engine::Time::time >= options.screenshotAfter) {
      // The frame just drawn, before it is shown; then the game quits as a closed window would.
      if (renderer.SavePng(options.screenshotFile)) {
        out << "quiver: screenshot saved to " << options.screenshotFile << "\n";
      } else {
        err << "quiver: cannot write the screenshot " << options.screenshotFile << "\n";
        exitCode = kExitFailed;
      }
      break;
    }
    const Clock::time_point frameDone = Clock::now();
    if (frameTrace) {
      const engine::RenderBatcher& b = renderer.batcher();
      std::fprintf(frameTrace, "%lld %.2f %.2f %.2f %.2f %.2f %lld %zu %zu %zu %d %.2f %.2f %.2f %.2f %.2f %d\n",
                   static_cast<long long>(engine::Time::frameCount), msSince(frameStart, frameDone),
                   msSince(tickStart, tickDone), msSince(tickDone, prepared), msSince(prepared, presented),
                   msSince(presented, frameDone), static_cast<long long>(engine::Time::fixedStepCount - stepsBefore),
                   b.opaque().size() + b.opaqueChecker().size() + b.opaquePatterned().size(), b.transparent().size(),
                   b.fx().size(), renderer.stats().visibleRenderers, static_cast<double>(engine::Time::time),
                   static_cast<double>(renderer.stats().targetsMs), static_cast<double>(renderer.stats().opaqueMs),
                   static_cast<double>(renderer.stats().effectsMs), static_cast<double>(renderer.stats().uiMs),
                   renderer.stats().drawCalls);
    }
    const int fps = engine::Time::targetFrameRate > 0 ? engine::Time::targetFrameRate : 60;
    meter.lateAfterMs = 1.5 * 1000.0 / fps;
    meter.Add(std::chrono::duration<double, std::milli>(frameDone - frameStart).count(),
              std::chrono::duration<double>(frameDone.time_since_epoch()).count());
    if (options.frames && engine::Time::frameCount >= *options.frames) break;
    if (autoplay && options.levels && bot.levelsEnded() >= *options.levels) break;

    // Vsync normally paces the loop; without it, hold the target frame rate ourselves. Frames
    // are due on a fixed beat, so that a sleep's overshoot is taken back by the next frame
    // instead of adding up; after a late frame the beat starts again from now.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    nextFrameDue = std::max(nextFrameDue + period, frameDone);
    if (nextFrameDue - frameDone > period) nextFrameDue = frameDone + period;
    // Once the lobby is up, a frame with time to spare paints one icon no screen has shown yet,
    // so that the play and end screens do not paint theirs in the frame they appear.
    if (lobbyShown && iconsPending && nextFrameDue - Clock::now() > period / 2)
      iconsPending = engine::ImageRegistry::PaintOnePending();
    std::this_thread::sleep_until(nextFrameDue);
  }
  if (frameInFlight) window.Present(&renderer);
  if (frameTrace) std::fclose(frameTrace);
  if (exitCode == kExitOk && wantsScreenshot && engine::Time::time < options.screenshotAfter) {
    // Closed, stopped or quit by the scenario before the picture was due.
    exitCode = kExitFailed;
    outcome = "the game ended after " + std::to_string(engine::Time::time) + " s, before the screenshot at " +
              std::to_string(options.screenshotAfter) + " s";
  }

  if (!bot.results().empty()) out << "quiver: " << AutoplayBot::Summary(bot.results()) << "\n";
  // The player closes the app: the quit notification saves the record.
  session.Quit();
  if (hookup)
    engine::Trace::Emit("end", engine::OrderedJson{{"result", exitCode == kExitOk ? "passed" : "failed"},
                                                   {"steps", player.stepIndex()}});
  const int64_t frames = engine::Time::frameCount;
  ctx = nullptr;
  ScenarioClock::Uninstall();
  if (!writer.Close() && exitCode == kExitOk) {
    exitCode = kExitFailed;
    outcome = writer.error();
  }
  hookup.reset();
  session.End();
  if (!session.analyticsError().empty() && exitCode == kExitOk) {
    // The game played on without them; the run still reports the loss.
    exitCode = kExitFailed;
    outcome = "cannot write analytics: " + session.analyticsError();
  }
  engine::AudioDevice::Close();
  engine::Platform::urlOpener = nullptr;
  renderer.Shutdown();
  window.Close();
  if (exitCode != kExitOk && !outcome.empty()) err << "quiver: " << outcome << "\n";
  if (hasScenario)
    out << "quiver: scenario " << options.scenarioFile << ": " << (exitCode == kExitOk ? "passed" : "FAILED") << "\n";
  if (meter.frames() > 0) out << "quiver: " << meter.Summary() << "\n";
  out << "quiver: played " << frames << " frames; progress saved in " << dataDir << "\n";
  return exitCode;
}

}  // namespace app
