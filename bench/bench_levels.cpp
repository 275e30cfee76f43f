// What every shipped level costs, one benchmark per level, so that a level that grows dearer
// shows the day it does. The shipped game scene is built headless for a player who has finished
// the levels before it (level N: N - 1 complete; level 1 has its tutorial), the UI laid out but
// no draw list, and the autoplay bot plays the level once from its lobby to its end.
//   ./bench_levels                       every level
//   ./bench_levels --benchmark_filter=BM_Level/29/  one level
// Only scene.Tick is timed and counted in fight_us; the bot's own work between frames is bot_us.
// Counters (per level):
//   build_frames   frames from the scene's first tick until the level is built (OnLevelSpawn)
//   build_allocs   heap allocations in those frames
//   lobby_us       wall microseconds a lobby frame costs, the level built and nothing moving
//                  (kLobbyFrames frames after kLobbyWarmup frames of warm-up)
//   lobby_allocs   heap allocations per lobby frame
//   fight_us       wall microseconds a frame costs from Start to the level's end (walks, fights)
//   fight_allocs   heap allocations per fight frame
//   fight_frames   frames from Start to the level's end
//   bot_us         wall microseconds the bot's look (AutoplayBot::Update) costs per fight frame:
//                  headless 1000x real time needs fight_us + bot_us <= 16.7
//   fight_layouts  UI layouts per fight frame (the hit tests of the bot's looks lay out only after
//                  a change)
//   won            1 when the bot won the level
// The wall times are noisy on a shared machine; the allocation and frame counts are exact.
// For a steady cost per frame, run one level under callgrind and divide by the frames, e.g.
// (kLobbyFrames frames for LobbyFrames, fight_frames for Fight, the bot's looks included), e.g.
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*LevelBench::LobbyFrames*'
//     ./bench_levels --benchmark_filter=BM_Level/29/
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtx/quaternion.hpp>

#include "AllocCounter.h"
#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/Scenario.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint.h"
#include "engine/ui/UISystem.h"
#include "game/core/EnumLevelState.h"
#include "game/core/LevelFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/Ragdoll.h"

namespace {

// QUIVER_REST_TRACE=N: how long the bodies that fall (knocked down or dead) stay awake. Each
// fall is printed when it ends (the level's end, a get-up or the body gone) and the fight's
// sums at the end: the time from the fall to the first rest of all its parts, wakes after that,
// the awake time in all, the awake bodies a frame and the most at once, and how far apart the
// two ends of the awake bodies' joints are. With N > 0 a fall awake longer than N frames prints,
// every 15 frames after that, its parts' fastest speed and turn rate, its lowest part and how
// far its parts moved and turned since the line before. Costs a scene walk a frame: leave it
// off for the counted figures.
//   QUIVER_REST_TRACE=0 ./bench_levels --benchmark_filter=BM_Level/17/
struct RestTrace {
  struct Fall {
    int64_t start = 0, firstRest = -1, awake = 0;
    int wakes = 0;
    bool resting = false, dead = false;
    std::string name;
    std::vector<glm::vec3> at;  // each part's place and turn at the last detail line
    std::vector<glm::quat> turn;
  };
  int report = 0;
  std::unordered_map<const Ragdoll*, Fall> falls;
  int64_t frame = 0, awakeFrames = 0, fallsSeen = 0, maxAwake = 0, restSum = 0, rested = 0, wakesSum = 0;
  // How far apart the two ends of a fallen body's joints are (m): the most, and the mean over
  // awake falls' joints and frames.
  double gapMost = 0, gapSum = 0;
  int64_t gaps = 0;

  template <class J>
  void Gaps(const Ragdoll& r) {
    for (J* j : r.gameObject()->GetComponentsInChildren<J>(false)) {
      engine::Rigidbody* other = j->connectedBody.get();
      if (!other || !j->configured) continue;
      const glm::vec3 here = j->gameObject()->transform().TransformPoint(j->anchor);
      const glm::vec3 there = other->gameObject()->transform().TransformPoint(j->connectedAnchor);
      const double gap = glm::length(here - there);
      gapMost = std::max(gapMost, gap);
      gapSum += gap;
      ++gaps;
    }
  }

  static bool Physical(const Ragdoll& r) {
    for (auto& ref : r.Parts)
      if (RagdollPartRefs* p = ref.get())
        if (engine::Rigidbody* rb = p->Rigidbody.get(); rb && !rb->isKinematic()) return true;
    return false;
  }
  static bool AllResting(const Ragdoll& r) {
    for (auto& ref : r.Parts)
      if (RagdollPartRefs* p = ref.get())
        if (engine::Rigidbody* rb = p->Rigidbody.get(); rb && !rb->isResting()) return false;
    return true;
  }
  void End(const Ragdoll* r, Fall& f, const char* why) {
    std::printf("fall %-24s %s from %6.2f s: first rest %s%6.2f s, wakes %d, awake %6.2f s (%s)\n", f.name.c_str(),
                f.dead ? "dead " : "down ", static_cast<double>(f.start) / 60.0, f.firstRest < 0 ? "never " : "",
                f.firstRest < 0 ? static_cast<double>(frame - f.start) / 60.0
                                : static_cast<double>(f.firstRest - f.start) / 60.0,
                f.wakes, static_cast<double>(f.awake) / 60.0, why);
    if (f.firstRest >= 0) restSum += f.firstRest - f.start, ++rested;
    wakesSum += f.wakes;
    (void)r;
  }
  void Frame(engine::Scene& scene) {
    ++frame;
    int64_t awakeNow = 0;
    std::unordered_map<const Ragdoll*, Fall> next;
    for (Ragdoll* r : scene.FindAll<Ragdoll>()) {
      if (!Physical(*r)) continue;
      auto it = falls.find(r);
      Fall f;
      if (it != falls.end()) {
        f = it->second;
        falls.erase(it);
      } else {
        f.start = frame;
        f.name = r->gameObject()->parent() ? r->gameObject()->parent()->name() : r->gameObject()->name();
        ++fallsSeen;
      }
      EnemyRefs* e = r->gameObject()->GetComponentInParent<EnemyRefs>();
      f.dead = e && !e->isAlive();
      const bool resting = AllResting(*r);
      if (resting && f.firstRest < 0) f.firstRest = frame;
      if (!resting && f.resting) ++f.wakes;
      f.resting = resting;
      if (!resting) {
        Gaps<engine::ConeTwistJoint>(*r);
        Gaps<engine::HingeJoint>(*r);
        ++f.awake, ++awakeNow;
        if (report > 0 && frame - f.start > report && (frame - f.start) % 15 == 0) Detail(*r, f);
      } else {
        f.at.clear();
      }
      next.emplace(r, f);
    }
    for (auto& [r, f] : falls) End(r, f, "up or gone");
    falls = std::move(next);
    awakeFrames += awakeNow;
    maxAwake = std::max(maxAwake, awakeNow);
  }
  void Detail(const Ragdoll& r, Fall& f) {
    float v = 0, w = 0, low = 1e9f, moved = 0, turned = 0;
    std::string fast, turn;
    int restingParts = 0, parts = 0;
    const bool had = f.at.size() == r.Parts.size();
    f.at.resize(r.Parts.size());
    f.turn.resize(r.Parts.size());
    for (size_t i = 0; i < r.Parts.size(); ++i) {
      RagdollPartRefs* p = r.Parts[i].get();
      engine::Rigidbody* rb = p ? p->Rigidbody.get() : nullptr;
      if (!rb) continue;
      ++parts;
      const glm::vec3 pos = p->transform().position();
      const glm::quat q = p->transform().rotation();
      if (had) {
        moved = std::max(moved, glm::length(pos - f.at[i]));
        turned = std::max(turned, glm::degrees(glm::angle(q * glm::inverse(f.turn[i]))));
      }
      f.at[i] = pos, f.turn[i] = q;
      restingParts += rb->isResting() ? 1 : 0;
      const float pv = glm::length(rb->velocity()), pw = glm::length(rb->angularVelocity());
      if (pv > v) v = pv, fast = p->gameObject()->name();
      if (pw > w) w = pw, turn = p->gameObject()->name();
      low = std::min(low, rb->worldCenterOfMass().y);
    }
    std::printf(
        "  %-24s t+%5.2f s: v %.3f (%s) w %.3f (%s) low y %.3f resting %d/%d, in 0.25 s moved %.4f m "
        "turned %.2f deg\n",
        f.name.c_str(), static_cast<double>(frame - f.start) / 60.0, static_cast<double>(v), fast.c_str(),
        static_cast<double>(w), turn.c_str(), static_cast<double>(low), restingParts, parts, static_cast<double>(moved),
        static_cast<double>(turned));
  }
  void Finish() {
    for (auto& [r, f] : falls) End(r, f, "level end");
    std::printf(
        "falls %lld, first rest after %.2f s on average (%lld rested), wakes %lld, awake bodies a frame %.2f "
        "(most %lld), frames %lld\n",
        static_cast<long long>(fallsSeen), rested ? static_cast<double>(restSum) / 60.0 / rested : 0.0,
        static_cast<long long>(rested), static_cast<long long>(wakesSum),
        frame ? static_cast<double>(awakeFrames) / static_cast<double>(frame) : 0.0, static_cast<long long>(maxAwake),
        static_cast<long long>(frame));
    std::printf("joint ends apart: mean %.4f m, most %.4f m (%lld joint frames)\n", gaps ? gapSum / gaps : 0.0, gapMost,
                static_cast<long long>(gaps));
  }
};

constexpr int kShippedLevels = 30;
constexpr int kBuildCap = 600;     // a level that never builds still ends
constexpr int kLobbyWarmup = 30;   // the lobby's own tweens settle
constexpr int kLobbyFrames = 300;  // 5 s of game time in the lobby
constexpr int64_t kFightCap = 5 * 60 * app::kHeadlessFramesPerSecond;

struct LevelBench {
  app::GameSession session;
  engine::Scene* scene = nullptr;
  LevelFeature* level = nullptr;
  std::string error;

  int buildFrames = 0;
  size_t buildAllocs = 0;
  double lobbyWall = 0.0, fightWall = 0.0;
  size_t lobbyAllocs = 0, fightAllocs = 0;
  int64_t fightFrames = 0;
  double botWall = 0.0;
  int64_t fightLayouts = 0;
  bool won = false;

  // One timed, counted frame.
  double Tick(size_t& allocs) {
    const size_t before = bench::Allocations();
    const auto start = std::chrono::steady_clock::now();
    scene->Tick(app::kHeadlessFrameTime);
    const auto end = std::chrono::steady_clock::now();
    allocs += bench::Allocations() - before;
    return std::chrono::duration<double>(end - start).count();
  }

  [[gnu::noinline]] bool Build(int levelNumber) {
    app::Scenario scenario;
    scenario.record = {{"dataVersion", SaveAndLoadDataFeature{}.dataVersion}, {"completeLevelsCount", levelNumber - 1}};
    if (!session.Begin("", 1, &scenario, error)) return false;
    scene = &session.BuildScene();
    if (auto* ui = scene->FindSystem<engine::UISystem>()) ui->buildDrawList = false;
    level = scene->Find<LevelFeature>();
    if (!level) return Fail("the game scene lacks the level hub");
    bool spawned = false;
    level->OnLevelSpawn.Subscribe([&spawned] { spawned = true; });
    while (!spawned && buildFrames < kBuildCap) {
      Tick(buildAllocs);
      ++buildFrames;
    }
    if (!spawned) return Fail("the level did not build");
    return true;
  }

  [[gnu::noinline]] bool TickLobby() {
    size_t warmup = 0;
    for (int i = 0; i < kLobbyWarmup; ++i) Tick(warmup);
    LobbyFrames();
    if (level->state != EnumLevelState::Lobby) return Fail("the level left its lobby by itself");
    return true;
  }

  // The steady lobby frames alone (the warm-up builds the level's bodies in Bullet): the function
  // to toggle callgrind on for a lobby frame's cost.
  [[gnu::noinline]] void LobbyFrames() {
    for (int i = 0; i < kLobbyFrames; ++i) lobbyWall += Tick(lobbyAllocs);
  }

  [[gnu::noinline]] bool Fight() {
    app::AutoplayBot bot(*scene, 1);
    // The bot presses Start in the lobby (after playing a legendary-arrow offer where the lobby
    // has one: the shot, a 10 s ad, Play); the fight is every frame from then to the level's end.
    size_t lobby = 0;
    for (int i = 0; i < 1800 && level->state == EnumLevelState::Lobby; ++i) {
      bot.Update();
      Tick(lobby);
    }
    if (level->state != EnumLevelState::Running) return Fail("the bot did not start the level");
    engine::UISystem& ui = scene->System<engine::UISystem>();
    const int64_t layoutsBefore = ui.layoutCount();
    std::unique_ptr<RestTrace> rest;
    if (const char* t = std::getenv("QUIVER_REST_TRACE")) {
      rest = std::make_unique<RestTrace>();
      rest->report = std::atoi(t);
    }
    while (bot.levelsEnded() == 0 && fightFrames < kFightCap) {
      const auto start = std::chrono::steady_clock::now();
      bot.Update();
      botWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      bench::TraceOn();
      fightWall += Tick(fightAllocs);
      bench::TraceOff();
      ++fightFrames;
      if (rest) rest->Frame(*scene);
    }
    if (rest) rest->Finish();
    fightLayouts = ui.layoutCount() - layoutsBefore;
    won = !bot.results().empty() && bot.results().front().won;
    return true;
  }

  bool Fail(const char* why) {
    error = why;
    return false;
  }
};

void BM_Level(benchmark::State& state) {
  const int levelNumber = static_cast<int>(state.range(0));
  engine::Log::SetConsoleEnabled(false);
  double buildFrames = 0, buildAllocs = 0, lobbyUs = 0, lobbyAllocs = 0, fightUs = 0, fightAllocs = 0;
  double fightFrames = 0, won = 0, botUs = 0, fightLayouts = 0;
  int runs = 0;
  for (auto _ : state) {
    LevelBench b;
    if (!b.Build(levelNumber) || !b.TickLobby() || !b.Fight()) {
      state.SkipWithError(b.error.c_str());
      return;
    }
    state.SetIterationTime(b.lobbyWall + b.fightWall);
    buildFrames += b.buildFrames;
    buildAllocs += static_cast<double>(b.buildAllocs);
    lobbyUs += b.lobbyWall * 1e6 / kLobbyFrames;
    lobbyAllocs += static_cast<double>(b.lobbyAllocs) / kLobbyFrames;
    const double fights = static_cast<double>(std::max<int64_t>(b.fightFrames, 1));
    fightUs += b.fightWall * 1e6 / fights;
    fightAllocs += static_cast<double>(b.fightAllocs) / fights;
    fightFrames += static_cast<double>(b.fightFrames);
    botUs += b.botWall * 1e6 / fights;
    fightLayouts += static_cast<double>(b.fightLayouts) / fights;
    won += b.won ? 1 : 0;
    ++runs;
    b.session.Quit();
    b.session.End();
  }
  const double n = runs ? runs : 1;
  state.counters["build_frames"] = buildFrames / n;
  state.counters["build_allocs"] = buildAllocs / n;
  state.counters["lobby_us"] = lobbyUs / n;
  state.counters["lobby_allocs"] = lobbyAllocs / n;
  state.counters["fight_us"] = fightUs / n;
  state.counters["fight_allocs"] = fightAllocs / n;
  state.counters["fight_frames"] = fightFrames / n;
  state.counters["won"] = won / n;
  state.counters["bot_us"] = botUs / n;
  state.counters["fight_layouts"] = fightLayouts / n;
  bench::TraceReport("BM_Level");
}

}  // namespace

BENCHMARK(BM_Level)->DenseRange(1, kShippedLevels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
