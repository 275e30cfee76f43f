// Frame cost of the busiest standard stage in the real game scene: 20 enemies walking at the
// player, 5 knocked down into ragdolls, 30 arrows in flight, UI laid out but no draw list.
//   ./bench_stage
// The scene is the shipped game built headless (a player who has finished level 1, so no
// tutorial, and has seen the first-time hints). The bench presses Start, waits for the player's first stop, then puts
// the stage together the way the game does: enemies of the real templates are created into the current camp and
// announced on OnEnemySpawned, the camp is set walking through OnMoveEnemies, five are knocked down through
// OnArrowKinematicReaction (no get-up, so they stay down), and arrows of the real templates are released as the bow
// does (under the level, collider on, in the flight list, subscribed through OnSubscribeArrow).
//
// Steady state: the arrows fly high over the camp; each one that is 50 m out is put back at the
// bow (a teleport, no sweep), and an arrow that hit something and left the flight list is
// replaced, so 30 are always in flight (counter "arrow_refills" says how often a replacement was
// needed). The enemies walk 1.5 m/s from 28-44 m away and so never reach the player within the
// timed window of 600 frames (10 s of game time). Only scene.Tick is timed; the refill between
// frames is not.
// Counters: us_per_frame, frame_pct (share of a 60 Hz frame), allocs_per_frame (heap
// allocations inside Tick), walking / down / arrows (the stage as it stood at the end),
// awake_dynamic (dynamic bodies awake after a timed frame, on average: the five fallen bodies
// until they come to rest).
//
// BM_EnvStage is the busiest environment stage: the same 20 walkers, no arrows over their heads,
// and the environment at work on them all through the window: two tornadoes stand on their way
// (a tornado arrow from the bow raises each; one is turned to fire by a fire arrow into its
// funnel, and a collapsed one is raised again), and every two seconds a fire arrow from the bow
// blows up one of five barrels standing among the rows (OnExplode, the blast's overlap query,
// the dead thrown as ragdolls, the fireball and smoke). The shots are released between frames;
// their flight, contacts, tornadoes and explosions happen inside the timed Tick. Over it all the
// rain falls (the player's rain weather on), and every 3 s a default arrow with its skill in
// the sky calls an arrow barrage down on the stage (raised on the sky's catcher between frames;
// the barrage, its particles and the push and damage of every walker run inside the Tick): each
// one knocks every walker down and takes a point from it, so the stage thins out toward the end
// of the window as a played one would. Extra counters: explosions, tornadoes (raised in the window), caught (enemies
// tossed), dead, barrages. Arg 1: all of it; Arg 0: without the rain and the barrages (their share shows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/Scenario.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiPathRegistry.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/core/SaveAndLoadDataFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemySettings.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/enemy/RagdollPartRefs.h"
#include "game/env/ExplodeObjectsLogic.h"
#include "game/env/ExplosionRefs.h"
#include "game/env/SkyRefs.h"
#include "game/env/TornadoRefs.h"
#include "game/level/FirstTimeHintsLogic.h"
#include "game/level/LevelRefs.h"
#include "game/level/LevelSpawnLogic.h"
#include "game/level/PlayerRefs.h"
#include "game/weapon/ArrowRefs.h"
#include "game/weapon/ArrowSettings.h"

namespace {

constexpr float kFrame = app::kHeadlessFrameTime;
constexpr int kWalking = 20;
constexpr int kDown = 5;
constexpr int kArrows = 30;
constexpr int kWarmupFrames = 60;
constexpr int kTimedFrames = 600;
constexpr float kArrowRange = 50.0f;  // metres from the bow before an arrow is put back

struct Stage {
  app::GameSession session;
  engine::Scene* scene = nullptr;
  LevelFeature* level = nullptr;
  EnemyFeature* enemies = nullptr;
  ArrowFeature* arrows = nullptr;
  BowFeature* bow = nullptr;
  PlayerRefs* player = nullptr;
  glm::vec3 bowPos{0.0f};
  glm::vec3 ahead{0, 0, 1};  // from the player toward the camp, level
  glm::vec3 side{1, 0, 0};
  std::vector<engine::SceneObject*> arrowTemplates;
  int arrowSerial = 0;
  int refills = 0;
  std::string error;
  // The environment stage.
  bool environment = false;
  bool sky = true;  // the environment stage with the rain and the barrages
  EnvFeature* env = nullptr;
  std::vector<engine::Ref<ExplosionRefs>> barrels;
  glm::vec3 tornadoPoints[2];
  engine::Ref<TornadoRefs> standing[2];
  int shotBarrels = 0, explosions = 0, tornadoes = 0, caught = 0, dead = 0;
  int envFrame = 0, fireDueAt = -1, tornadoDueAt[2] = {0, 0}, tornadoShotAt[2] = {-1, -1};
  engine::Collider* skilledSkyArrow = nullptr;  // its entering the sky calls a barrage down
  int barrages = 0;

  bool TickUntil(const auto& done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      scene->Tick(kFrame);
    }
    return done();
  }

  bool Build() {
    app::Scenario scenario;
    scenario.record = {{"dataVersion", SaveAndLoadDataFeature{}.dataVersion}, {"completeLevelsCount", 1}};
    if (!session.Begin("", 3, &scenario, error)) return false;
    // The player has seen the first-time hints: the one save a hint makes when it first shows (the
    // preference file written through) is not part of a steady frame.
    engine::Prefs::SetString(FirstTimeHintsLogic::kKnockDownKey, "1");
    for (int kind = static_cast<int>(EnumArrowType::Default); kind <= static_cast<int>(EnumArrowType::Tornado); ++kind)
      engine::Prefs::SetString(FirstTimeHintsLogic::NewArrowKey(static_cast<EnumArrowType>(kind)), "1");
    scene = &session.BuildScene();
    if (auto* ui = scene->FindSystem<engine::UISystem>()) ui->buildDrawList = false;
    level = scene->Find<LevelFeature>();
    enemies = scene->Find<EnemyFeature>();
    arrows = scene->Find<ArrowFeature>();
    bow = scene->Find<BowFeature>();
    auto* players = scene->Find<PlayerFeature>();
    if (!level || !enemies || !arrows || !bow || !players) return Fail("the game scene lacks a hub");
    int spawns = 0;
    level->OnLevelSpawn.Subscribe([&spawns] { ++spawns; });
    if (!TickUntil([&] { return spawns > 0 && players->player && arrows->Settings && enemies->Settings; }, 600))
      return Fail("the level did not spawn");
    TickUntil([] { return false; }, 30);
    if (!engine::UiPathRegistry::Click("lobbyView.StartButton", error)) return false;
    player = players->player.get();
    if (!TickUntil(
            [&] {
              return level->state == EnumLevelState::Running && player->playerStage == enemies->stage &&
                     !player->isMove;
            },
            60 * 60))
      return Fail("the player did not reach the first stop");
    return environment ? PlaceEnvironment() : Place();
  }

  bool Fail(const char* why) {
    error = why;
    return false;
  }

  bool Place() {
    const EnemySettings& es = *enemies->Settings;
    const ArrowSettings& as = *arrows->Settings;
    EnemyStageRefs* camp = enemies->stagesList.at(static_cast<size_t>(enemies->stage)).get();
    if (!camp || es.EnemiePrebabKeys.empty() || as.ArrowsPrefabs.empty()) return Fail("no camp or no templates");
    // The level's own enemies step aside, so the stage holds exactly the bench's.
    for (auto& s : enemies->stagesList)
      if (s)
        for (auto& e : s->enemies)
          if (e) e->gameObject()->SetActive(false);
    camp->enemies.clear();

    const glm::vec3 p = player->transform().position();
    glm::vec3 toCamp = camp->transform().position() - p;
    toCamp.y = 0.0f;
    if (glm::length(toCamp) < 1.0f) toCamp = player->transform().forward();
    toCamp.y = 0.0f;
    ahead = glm::normalize(toCamp);
    side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), ahead));
    bowPos = p + glm::vec3(0, 3.0f, 0);

    const glm::quat facing = engine::Transform::LookRotation(-ahead, glm::vec3(0, 1, 0));
    std::vector<EnemyRefs*> created;
    for (int i = 0; i < kWalking + kDown; ++i) {
      const std::string& key = es.EnemiePrebabKeys[static_cast<size_t>(i) % es.EnemiePrebabKeys.size()].Key;
      engine::SceneObject* t = engine::Assets::GetTemplate(key);
      if (!t) return Fail("an enemy template is missing");
      const float row = static_cast<float>(i / 5), col = static_cast<float>(i % 5) - 2.0f;
      glm::vec3 at = p + ahead * (28.0f + 4.0f * row) + side * (col * 2.5f);
      at.y = camp->transform().position().y;
      engine::SceneObject* o = scene->Instantiate(*t, camp->gameObject(), at, facing);
      EnemyRefs* e = o->GetComponent<EnemyRefs>();
      if (!e) return Fail("an enemy template without EnemyRefs");
      camp->enemies.emplace_back(e);
      enemies->OnEnemySpawned.Raise(e);
      created.push_back(e);
    }
    enemies->OnMoveEnemies.Raise();
    scene->Tick(kFrame);  // the new enemies start

    // Five knocked over by a push on the chest, staying down.
    for (int i = 0; i < kDown; ++i) {
      EnemyRefs* e = created[static_cast<size_t>(i * 5 + 2)];
      RagdollPartRefs* chest = nullptr;
      for (auto& part : e->ragdoll->Parts)
        if (part && part->PartType == RagdollPartType::Chest) chest = part.get();
      enemies->OnArrowKinematicReaction.Raise(e, chest, ahead * 0.5f, false);
    }

    for (auto& key : as.ArrowsPrefabs)
      if (engine::SceneObject* t = engine::Assets::GetTemplate(key)) arrowTemplates.push_back(t);
    // As at a level's build: the camp placed here is part of the level now.
    LevelSpawnLogic::MakeFightRoom(*level->level->gameObject());
    for (int i = 0; i < kArrows; ++i) Release(kArrowRange * static_cast<float>(i) / kArrows);
    for (int i = 0; i < kWarmupFrames; ++i) Frame();
    refills = 0;
    return true;
  }

  // The 20 walkers of Place, none down, and the environment's pieces among them.
  bool PlaceEnvironment() {
    env = scene->Find<EnvFeature>();
    auto* barrelLogic = scene->Find<ExplodeObjectsLogic>();
    if (!env || !barrelLogic) return Fail("the game scene lacks the environment");
    const EnemySettings& es = *enemies->Settings;
    EnemyStageRefs* camp = enemies->stagesList.at(static_cast<size_t>(enemies->stage)).get();
    if (!camp || es.EnemiePrebabKeys.empty()) return Fail("no camp or no templates");
    for (auto& s : enemies->stagesList)
      if (s)
        for (auto& e : s->enemies)
          if (e) e->gameObject()->SetActive(false);
    camp->enemies.clear();
    const glm::vec3 p = player->transform().position();
    glm::vec3 toCamp = camp->transform().position() - p;
    toCamp.y = 0.0f;
    if (glm::length(toCamp) < 1.0f) toCamp = player->transform().forward();
    toCamp.y = 0.0f;
    ahead = glm::normalize(toCamp);
    side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), ahead));
    bowPos = p + glm::vec3(0, 3.0f, 0);
    const float ground = camp->transform().position().y;
    const glm::quat facing = engine::Transform::LookRotation(-ahead, glm::vec3(0, 1, 0));
    for (int i = 0; i < kWalking; ++i) {
      const std::string& key = es.EnemiePrebabKeys[static_cast<size_t>(i) % es.EnemiePrebabKeys.size()].Key;
      engine::SceneObject* t = engine::Assets::GetTemplate(key);
      if (!t) return Fail("an enemy template is missing");
      const float row = static_cast<float>(i / 5), col = static_cast<float>(i % 5) - 2.0f;
      glm::vec3 at = p + ahead * (24.0f + 4.0f * row) + side * (col * 2.5f);
      at.y = ground;
      EnemyRefs* e = scene->Instantiate(*t, camp->gameObject(), at, facing)->GetComponent<EnemyRefs>();
      if (!e) return Fail("an enemy template without EnemyRefs");
      camp->enemies.emplace_back(e);
      enemies->OnEnemySpawned.Raise(e);
    }
    enemies->OnMoveEnemies.Raise();
    enemies->OnTornadoTossReaction.Subscribe([this](EnemyRefs*, TornadoRefs*) { ++caught; });
    enemies->OnDeadEnemy.Subscribe([this] { ++dead; });
    env->OnExplode.Subscribe([this] { ++explosions; });

    // Five barrels beside the rows, one blown up every two seconds (out of the tornadoes' way,
    // which would swallow the arrows).
    engine::SceneObject* barrelTemplate = engine::Assets::GetTemplate("Barrel");
    if (!barrelTemplate) return Fail("no barrel template");
    for (int i = 0; i < 5; ++i) {
      glm::vec3 at = p + ahead * (20.0f + 1.5f * static_cast<float>(i)) + side * (i % 2 ? 6.0f : -6.0f);
      at.y = ground;
      barrels.emplace_back(scene->Instantiate(*barrelTemplate, level->level->gameObject(), at, glm::quat(1, 0, 0, 0))
                               ->GetComponent<ExplosionRefs>());
    }
    barrelLogic->InitExplosers();  // as at a level spawn: the barrels are part of the level now
    for (int i = 0; i < 2; ++i) {
      tornadoPoints[i] = p + ahead * 18.0f + side * (i ? 2.0f : -2.0f);
      tornadoPoints[i].y = ground;
    }
    // The sky and the rain over the stage.
    if (!TickUntil([&] { return env->Sky && env->Sky->collisionCatcher && env->Weathers.size() > 1; }, 600))
      return Fail("the sky or the weathers did not load");
    env->Weathers[1]->SetActive(sky);
    engine::SceneObject* arrowTemplate = engine::Assets::GetTemplate("Arrow_Default");
    if (!arrowTemplate) return Fail("no default arrow");
    engine::SceneObject* skyArrow = scene->Instantiate(*arrowTemplate, level->level->gameObject());
    auto* skyArrowRefs = skyArrow->GetComponent<ArrowRefs>();
    skyArrowRefs->isFirstSkillActive = true;
    skyArrow->transform().SetPosition(env->Sky->transform().position() + glm::vec3(0, 10, 20));
    if (sky) skilledSkyArrow = skyArrowRefs->colisionCollider.get();
    skyArrow->SetActive(false);  // only its collider's identity is needed: it "entered" the sky
    // As at a level's build: the camp and the barrels placed here are part of the level now.
    LevelSpawnLogic::MakeFightRoom(*level->level->gameObject());
    for (int i = 0; i < kWarmupFrames; ++i) EnvironmentFrame();
    tornadoes = caught = explosions = dead = barrages = 0;
    return true;
  }

  // Releases the arrow of this template from the bow straight at a point.
  ArrowRefs* Shoot(const char* key, glm::vec3 target) {
    engine::SceneObject* t = engine::Assets::GetTemplate(key);
    if (!t) return nullptr;
    engine::SceneObject* o = scene->Instantiate(*t, level->level->gameObject(), bowPos,
                                                engine::Transform::LookRotation(target - bowPos, glm::vec3(0, 1, 0)));
    ArrowRefs* a = o->GetComponent<ArrowRefs>();
    if (engine::Collider* c = a->colisionCollider.get()) c->SetEnabled(true);
    arrows->activeArrowsList.emplace_back(a);
    if (bow->OnSubscribeArrow.HasHandlers()) bow->OnSubscribeArrow.Raise(a);
    return a;
  }

  // Between frames: a tornado raised where one is missing (a second after the last one went),
  // the fire arrow into the first one half a second after it rose, a barrel every two seconds.
  void EnvironmentRefill() {
    for (int i = 0; i < 2; ++i) {
      auto& list = env->ActiveTorndoList;
      if (standing[i] && std::find(list.begin(), list.end(), standing[i]) != list.end()) continue;
      if (standing[i]) {  // collapsed
        standing[i] = nullptr;
        tornadoDueAt[i] = envFrame + 60;
      }
      if (tornadoShotAt[i] < 0 && envFrame >= tornadoDueAt[i]) {
        Shoot("Arrow_Tornado", tornadoPoints[i]);
        tornadoShotAt[i] = envFrame;
      }
      if (tornadoShotAt[i] < 0) continue;
      for (auto& ref : list)
        if (TornadoRefs* r = ref.get())
          if (glm::distance(r->transform().position(), tornadoPoints[i]) < 3.0f) {
            standing[i] = ref;
            tornadoShotAt[i] = -1;
            ++tornadoes;
            if (i == 0) fireDueAt = envFrame + 30;
          }
      // An arrow that met a walker on its way raised its tornado elsewhere: shoot again.
      if (tornadoShotAt[i] >= 0 && envFrame - tornadoShotAt[i] > 90) tornadoShotAt[i] = -1;
    }
    if (envFrame == fireDueAt && standing[0])
      Shoot("Arrow_Fire", standing[0]->transform().position() + glm::vec3(0, 3.5f, 0));
    if (envFrame >= kWarmupFrames && (envFrame - kWarmupFrames) % 120 == 0 &&
        shotBarrels < static_cast<int>(barrels.size())) {
      if (ExplosionRefs* b = barrels[static_cast<size_t>(shotBarrels)].get())
        Shoot("Arrow_Fire", b->transform().position() + glm::vec3(0, 0.6f, 0));
      ++shotBarrels;
    }
    if (envFrame >= kWarmupFrames && (envFrame - kWarmupFrames) % 180 == 0 && skilledSkyArrow) {
      env->Sky->collisionCatcher->OnTriggerEnterEvent.Raise(skilledSkyArrow);
      ++barrages;
    }
    ++envFrame;
  }
  void EnvironmentFrame() {
    EnvironmentRefill();
    scene->Tick(kFrame);
  }

  // Lane of the n-th arrow: spread sideways and in height, well over the enemies' heads.
  glm::vec3 LaneStart(int n) const {
    return bowPos + side * (static_cast<float>(n % 7) - 3.0f) * 1.5f +
           glm::vec3(0, static_cast<float>(n % 3) * 0.7f, 0);
  }
  glm::quat LaneAim() const {
    return engine::Transform::LookRotation(ahead + glm::vec3(0, 0.03f, 0), glm::vec3(0, 1, 0));
  }

  // Releases an arrow as the bow does, this far down its lane.
  void Release(float along) {
    LevelRefs* lvl = level->level.get();
    engine::SceneObject* t = arrowTemplates[static_cast<size_t>(arrowSerial) % arrowTemplates.size()];
    const glm::quat aim = LaneAim();
    const glm::vec3 at = LaneStart(arrowSerial) + (aim * glm::vec3(0, 0, 1)) * along;
    ++arrowSerial;
    engine::SceneObject* o = scene->Instantiate(*t, lvl->gameObject(), at, aim);
    ArrowRefs* a = o->GetComponent<ArrowRefs>();
    if (engine::Collider* c = a->colisionCollider.get()) c->SetEnabled(true);
    arrows->activeArrowsList.emplace_back(a);
    if (bow->OnSubscribeArrow.HasHandlers()) bow->OnSubscribeArrow.Raise(a);
  }

  // Between frames: arrows far out go back to the bow, lost ones are replaced.
  void Refill() {
    int n = 0;
    for (auto& ref : arrows->activeArrowsList) {
      ArrowRefs* a = ref.get();
      if (!a) continue;
      ++n;
      engine::Transform& tr = a->transform();
      if (glm::length(tr.position() - bowPos) > kArrowRange) {
        tr.SetPosition(LaneStart(n));
        if (auto* rb = a->gameObject()->GetComponent<engine::Rigidbody>()) rb->Teleport();
      }
    }
    for (; n < kArrows; ++n) {
      ++refills;
      Release(0.0f);
    }
  }

  void Frame() {
    Refill();
    scene->Tick(kFrame);
  }

  int Walking() const {
    int n = 0;
    for (auto& e : enemies->stagesList[static_cast<size_t>(enemies->stage)]->enemies)
      if (e && e->isMove) ++n;
    return n;
  }
  int Down() const {
    int n = 0;
    for (auto& e : enemies->stagesList[static_cast<size_t>(enemies->stage)]->enemies)
      if (e && e->ragdoll && e->ragdoll->Animator && !e->ragdoll->Animator->enabled()) ++n;
    return n;
  }
};

// The timed frame, apart so that callgrind can count it alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*TimedTick*' ./bench_stage
[[gnu::noinline]] void TimedTick(engine::Scene& scene) {
  scene.Tick(kFrame);
}

void BM_BusyStage(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  double wall = 0.0;
  size_t allocations = 0;
  int64_t frames = 0, awake = 0;
  int walking = 0, down = 0, flying = 0, refills = 0;
  for (auto _ : state) {
    Stage stage;
    if (!stage.Build()) {
      state.SkipWithError(stage.error.c_str());
      return;
    }
    double iterationWall = 0.0;
    for (int i = 0; i < kTimedFrames; ++i) {
      stage.Refill();
      const size_t before = bench::Allocations();
      bench::TraceOn();
      const auto start = std::chrono::steady_clock::now();
      TimedTick(*stage.scene);
      const auto end = std::chrono::steady_clock::now();
      bench::TraceOff();
      allocations += bench::Allocations() - before;
      iterationWall += std::chrono::duration<double>(end - start).count();
      if (auto* physics = stage.scene->FindSystem<engine::PhysicsWorld>()) awake += physics->awakeDynamicCount();
    }
    if (stage.level->state != EnumLevelState::Running) {
      state.SkipWithError("the stage did not stay running through the timed window");
      return;
    }
    state.SetIterationTime(iterationWall);
    wall += iterationWall;
    frames += kTimedFrames;
    walking = stage.Walking();
    down = stage.Down();
    flying = static_cast<int>(stage.arrows->activeArrowsList.size());
    refills += stage.refills;
    stage.session.Quit();
    stage.session.End();
  }
  const double us = frames ? wall * 1e6 / static_cast<double>(frames) : 0.0;
  state.counters["us_per_frame"] = us;
  state.counters["frame_pct"] = us / (1e6 / 60.0) * 100.0;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["walking"] = walking;
  state.counters["down"] = down;
  state.counters["arrows"] = flying;
  state.counters["arrow_refills"] = refills;
  bench::TraceReport("BM_BusyStage");
  state.counters["awake_dynamic"] = frames ? static_cast<double>(awake) / static_cast<double>(frames) : 0.0;
}

void BM_EnvStage(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  double wall = 0.0;
  size_t allocations = 0;
  int64_t frames = 0;
  int walking = 0, explosions = 0, tornadoes = 0, caught = 0, dead = 0, barrages = 0;
  for (auto _ : state) {
    Stage stage;
    stage.environment = true;
    stage.sky = state.range(0) != 0;
    if (!stage.Build()) {
      state.SkipWithError(stage.error.c_str());
      return;
    }
    double iterationWall = 0.0;
    for (int i = 0; i < kTimedFrames; ++i) {
      stage.EnvironmentRefill();
      const size_t before = bench::Allocations();
      bench::TraceOn();
      const auto start = std::chrono::steady_clock::now();
      TimedTick(*stage.scene);
      const auto end = std::chrono::steady_clock::now();
      bench::TraceOff();
      allocations += bench::Allocations() - before;
      iterationWall += std::chrono::duration<double>(end - start).count();
    }
    if (stage.level->state != EnumLevelState::Running) {
      state.SkipWithError("the stage did not stay running through the timed window");
      return;
    }
    state.SetIterationTime(iterationWall);
    wall += iterationWall;
    frames += kTimedFrames;
    walking = stage.Walking();
    explosions = stage.explosions;
    tornadoes = stage.tornadoes;
    caught = stage.caught;
    dead = stage.dead;
    barrages = stage.barrages;
    stage.session.Quit();
    stage.session.End();
  }
  const double us = frames ? wall * 1e6 / static_cast<double>(frames) : 0.0;
  state.counters["us_per_frame"] = us;
  state.counters["frame_pct"] = us / (1e6 / 60.0) * 100.0;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["walking"] = walking;
  state.counters["explosions"] = explosions;
  state.counters["tornadoes"] = tornadoes;
  state.counters["caught"] = caught;
  state.counters["dead"] = dead;
  state.counters["barrages"] = barrages;
  bench::TraceReport("BM_EnvStage");
}

}  // namespace

BENCHMARK(BM_BusyStage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EnvStage)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
