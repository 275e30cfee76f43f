#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/ClockVerbs.h"
#include "app/GameSession.h"
#include "app/QuitSignals.h"
#include "app/RunContext.h"
#include "app/Scenario.h"
#include "app/ScenarioPlayer.h"
#include "app/TraceWriter.h"
#include "app/Version.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UISystem.h"

namespace app {
namespace {

// How fast a stretch of the run went: its wall time and how many times real time that is.
struct Pace {
  int level = 0;
  double wallSeconds = 0.0;
  double gameSeconds = 0.0;  // unscaled: frames / 60
  double ratio() const { return wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0; }
};

// ", 0.41 s wall, 259x"
std::string DescribePace(const Pace& p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, ", %.2f s wall, %.0fx", p.wallSeconds, p.ratio());
  return buf;
}

}  // namespace

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err) {
  // From the start: a signal while the game starts still quits it as a player would, and
  // SIGPIPE is ignored for every write, the last summary line included.
  QuitSignals::Scope quitSignals;
  if (!options.screenshotFile.empty()) {
    err << "quiver: --screenshot needs a window (there is nothing to draw headless)\n";
    return kExitBadInput;
  }
  Scenario scenario;
  const bool hasScenario = !options.scenarioFile.empty();
  if (!LoadScenarioOption(options, scenario, err)) return kExitBadInput;

  TraceWriter writer;
  if (!OpenTraceOption(options, writer, err)) return kExitBadInput;
  // Standard output carries the trace alone when it goes there.
  std::ostream& report = writer.toStdout() ? err : out;

  engine::Log::SetConsoleEnabled(!options.consoleLogOff);
  engine::Log::SetConsoleLevel(options.consoleLevel);

  // Tracing costs a JSON record per event, so it is on only when something reads it: the trace
  // file, or a scenario (its conditions read run states, channel raises and log lines).
  RunContext* ctx = nullptr;
  std::optional<TraceHookup> hookup;
  if (writer.isOpen() || hasScenario) hookup.emplace(ctx, writer);

  GameSession session;
  session.developerAids = DeveloperAidsOn(options);
  {
    std::string error;
    if (!session.Begin(options.dataDir, options.seed, hasScenario ? &scenario : nullptr, error)) {
      err << "quiver: " << error << "\n";
      return kExitBadInput;
    }
  }
  // No wall clock headless: the local clock starts at the scenario's time and follows the game.
  const int64_t clockStart = scenario.clockStartTicks;
  // Counted in whole frames, so that 60 frames are exactly one second of clock.
  ScenarioClock::Install(clockStart, [] {
    return engine::Time::frameCount * engine::Platform::kTicksPerSecond / kHeadlessFramesPerSecond;
  });
  engine::Trace::Emit("run", engine::OrderedJson{{"version", VersionString()}, {"seed", options.seed}});

  engine::Scene& scene = session.BuildScene();
  // Nothing draws headless: the UI builds no draw list and lays out only when a pointer or a
  // click needs it.
  if (auto* ui = scene.FindSystem<engine::UISystem>()) ui->buildDrawList = false;
  RunContext context(scene);
  ctx = &context;

  int exitCode = kExitOk;
  std::string outcome;

  ScenarioPlayer player;
  if (!player.Prepare(scenario.steps)) {
    exitCode = kExitFailed;
    outcome = player.outcome();
  }

  // The bot plays like a player: only taps and clicks, one look per frame before the frame runs.
  // Each level line also tells the wall time the level took, from the end of the one before
  // (its lobby, build, run and end screens, the bot's own work included), and the real-time ratio
  // that makes.
  using WallClock = std::chrono::steady_clock;
  const WallClock::time_point loopStart = WallClock::now();
  WallClock::time_point paceFrom = loopStart;
  const double loopGameStart = engine::Time::unscaledTime;
  double paceGameFrom = loopGameStart;
  std::optional<Pace> slowest;
  std::optional<AutoplayBot> bot;
  if (options.autoplay) {
    bot.emplace(scene, options.seed);
    bot->onLevelEnd = [&](const AutoplayBot::LevelResult& r) {
      const WallClock::time_point now = WallClock::now();
      Pace pace;
      pace.level = r.level;
      pace.wallSeconds = std::chrono::duration<double>(now - paceFrom).count();
      pace.gameSeconds = engine::Time::unscaledTime - paceGameFrom;
      paceFrom = now;
      paceGameFrom = engine::Time::unscaledTime;
      if (!slowest || pace.ratio() < slowest->ratio()) slowest = pace;
      report << "quiver: " << AutoplayBot::Describe(r) << DescribePace(pace) << "\n";
    };
  }
  // An unattended bot plays on until it is stopped; with --levels a stuck game still ends.
  int64_t defaultLimit = hasScenario ? std::numeric_limits<int64_t>::max() : kDefaultHeadlessFrames;
  if (options.autoplay && !hasScenario)
    defaultLimit = options.levels ? *options.levels * kAutoplayFramesPerLevel : std::numeric_limits<int64_t>::max();
  const int64_t limit = options.frames.value_or(defaultLimit);
  while (exitCode == kExitOk) {
    if (player.RunFrame(context) == ScenarioPlayer::Status::Failed) {
      exitCode = kExitFailed;
      outcome = player.outcome();
      break;
    }
    if (context.endRequested()) break;
    if (hasScenario && player.finished()) break;
    if (QuitSignals::received()) {
      outcome = "stopped by a signal";
      if (hasScenario) {
        exitCode = kExitFailed;
        outcome += " during " + player.CurrentStepName();
      }
      break;
    }
    if (bot && options.levels && bot->levelsEnded() >= *options.levels) break;
    if (engine::Time::frameCount >= limit) {
      if (bot && options.levels && !options.frames) {
        exitCode = kExitFailed;
        outcome = "the autoplay bot ended " + std::to_string(bot->levelsEnded()) + " of " +
                  std::to_string(*options.levels) + " levels within " + std::to_string(limit) + " frames";
      }
      if (hasScenario) {
        exitCode = kExitFailed;
        outcome = "reached the frame limit of " + std::to_string(limit) + " during " + player.CurrentStepName();
      }
      break;
    }
    if (bot) bot->Update();
    scene.Tick(kHeadlessFrameTime);
    writer.Flush();  // a crash loses at most the frame it happened in
    if (writer.failed()) {
      // The trace is what the run is for: stop now rather than play on and lose it all.
      exitCode = kExitFailed;
      outcome = writer.error();
      break;
    }
  }

  // The player closes the app: the quit notification saves the record.
  session.Quit();
  engine::Trace::Emit(
      "end", engine::OrderedJson{{"result", exitCode == kExitOk ? "passed" : "failed"}, {"steps", player.stepIndex()}});
  const int64_t frames = engine::Time::frameCount;
  const double gameTime = engine::Time::time;
  Pace whole;
  whole.wallSeconds = std::chrono::duration<double>(WallClock::now() - loopStart).count();
  whole.gameSeconds = engine::Time::unscaledTime - loopGameStart;
  ctx = nullptr;
  ScenarioClock::Uninstall();
  if (!writer.Close() && exitCode == kExitOk) {
    exitCode = kExitFailed;
    outcome = writer.error();
  }
  const std::string dataDir = session.dataDir();
  session.End();
  if (!session.analyticsError().empty() && exitCode == kExitOk) {
    // The game played on without them; the run still reports the loss.
    exitCode = kExitFailed;
    outcome = "cannot write analytics: " + session.analyticsError();
  }

  if (exitCode != kExitOk) err << "quiver: " << outcome << "\n";
  report << "quiver: ran " << frames << " frames headless (" << gameTime << " s of game time), seed " << options.seed;
  if (hasScenario)
    report << ", scenario " << options.scenarioFile << ": " << (exitCode == kExitOk ? "passed" : "FAILED");
  if (!outcome.empty() && exitCode == kExitOk) report << " (" << outcome << ")";
  report << "\n";
  if (bot) {
    report << "quiver: " << AutoplayBot::Summary(bot->results()) << DescribePace(whole);
    if (slowest) {
      char buf[64];
      std::snprintf(buf, sizeof buf, ", slowest level %d at %.0fx", slowest->level, slowest->ratio());
      report << buf;
    }
    report << "\n";
  }
  if (!options.dataDir.empty()) report << "quiver: data folder " << dataDir << "\n";
  return exitCode;
}

}  // namespace app
