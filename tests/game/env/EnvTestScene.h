#pragma once
// The real game scene with test grounds far from the level: a patch of ground per lane, real
// water, barrels and enemies from their templates, and real arrows released as the bow releases
// them, meeting their targets through the physics world. Records what the environment and the
// enemies' status effects did to whom, the sounds in order and the environment channels.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/physics/Collider.h"
#include "game/core/ArrowFeature.h"
#include "game/core/BowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/EnvFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/env/ExplodeObjectsLogic.h"
#include "game/env/TornadoRefs.h"
#include "game/env/WaterLogic.h"
#include "game/level/GameSceneTest.h"
#include "game/level/LevelRefs.h"
#include "game/weapon/ArrowRefs.h"

class EnvTestScene : public GameSceneTest {
 protected:
  void SetUp() override {
    engine::Trace::SetSink([this](const engine::OrderedJson& r) {
      if (r.value("kind", "") == "sound") sounds_.push_back(r.value("sound", ""));
    });
    StartGame(3);
    ASSERT_TRUE(TickUntil([&] { return spawns_ == 1; }, 5.0f));
    arrows_ = scene_->Find<ArrowFeature>();
    bow_ = scene_->Find<BowFeature>();
    env_ = scene_->Find<EnvFeature>();
    waterLogic_ = scene_->Find<WaterLogic>();
    barrelLogic_ = scene_->Find<ExplodeObjectsLogic>();
    ASSERT_TRUE(arrows_ && arrows_->Settings && bow_ && env_ && env_->Settings && enemies_->Settings);
    ASSERT_TRUE(waterLogic_ && barrelLogic_);
    ASSERT_FALSE(enemies_->stagesList.empty());
    levelRoot_ = level_->level->gameObject();
    stage_ = enemies_->stagesList[0]->gameObject();

    enemies_->OnFreezeEnemy.Subscribe([this](EnemyRefs* e, bool ice) { Note(e, ice ? "freeze" : "freeze-"); });
    enemies_->OnFireFreezeDead.Subscribe([this](EnemyRefs* e) { Note(e, "firefreeze"); });
    enemies_->OnShockEnemy.Subscribe([this](EnemyRefs* e, float) { Note(e, "shock"); });
    enemies_->OnHolyEnemy.Subscribe([this](EnemyRefs* e, bool beam) { Note(e, beam ? "holybeam" : "holy"); });
    enemies_->OnFireEnemy.Subscribe([this](EnemyRefs* e, float) { Note(e, "burn"); });
    enemies_->OnFreezeDead.Subscribe([this](EnemyRefs* e, bool) { Note(e, "shatter"); });
    enemies_->OnTornadoTossReaction.Subscribe([this](EnemyRefs* e, TornadoRefs*) { Note(e, "toss"); });
    env_->OnExplode.Subscribe([this] { ++explodes_; });
    env_->OnWaterFreeze.Subscribe([this] { channels_.push_back("OnWaterFreeze"); });
    env_->OnWaterElectro.Subscribe([this] { channels_.push_back("OnWaterElectro"); });
    env_->OnWaterHittingMagicArrow.Subscribe([this] { channels_.push_back("OnWaterHittingMagicArrow"); });
  }
  void TearDown() override {
    engine::Trace::SetSink({});
    GameSceneTest::TearDown();
  }

  // Lane i: a patch of ground far from the level, 40 m from the next.
  glm::vec3 Lane(int i) {
    const glm::vec3 at(400.0f + 40.0f * static_cast<float>(i), 0.0f, 400.0f);
    FromTemplate("Ground", at)->transform().SetLocalScale({30.0f, 1.0f, 30.0f});
    return at;
  }
  engine::SceneObject* FromTemplate(const char* key, glm::vec3 at) {
    engine::SceneObject* tmpl = engine::Assets::GetTemplate(key);
    EXPECT_TRUE(tmpl) << key;
    return scene_->Instantiate(*tmpl, levelRoot_, at, glm::quat(1, 0, 0, 0));
  }
  // A real enemy standing still, wired to the damage logic as enemies made in play are.
  EnemyRefs* Enemy(const char* key, glm::vec3 at) {
    engine::SceneObject* o = FromTemplate(key, at);
    o->SetParent(stage_, true);
    auto* e = o->GetComponent<EnemyRefs>();
    enemies_->OnEnemySpawned.Raise(e);
    return e;
  }
  // Releases a real arrow of this kind as the bow does, from 3 m before the aim point.
  ArrowRefs* Release(EnumArrowType type, bool skill, glm::vec3 aim, glm::vec3 from) {
    engine::SceneObject* tmpl = engine::Assets::GetTemplate(ArrowKey(type));
    EXPECT_TRUE(tmpl);
    from = glm::normalize(from);
    engine::SceneObject* o =
        scene_->Instantiate(*tmpl, levelRoot_, aim + from * 3.0f, engine::Transform::LookRotation(-from));
    auto* arrow = o->GetComponent<ArrowRefs>();
    arrow->Type = type;
    arrow->isFirstSkillActive = skill;
    arrow->colisionCollider->SetEnabled(true);
    arrows_->activeArrowsList.emplace_back(arrow);
    bow_->OnSubscribeArrow.Raise(arrow);
    return arrow;
  }
  // Releases and ticks until the arrow has touched something (then two frames more).
  ArrowRefs* Shoot(EnumArrowType type, bool skill, glm::vec3 aim, glm::vec3 from) {
    ArrowRefs* a = Release(type, skill, aim, from);
    EXPECT_TRUE(Ticks(60, [&] { return !a->colisionCollider->enabled(); })) << "the arrow touched nothing";
    Ticks(2);
    return a;
  }

  void Note(EnemyRefs* e, const char* what) {
    if (!effects_[e].empty()) effects_[e] += ",";
    effects_[e] += what;
  }
  std::string EffectsOf(EnemyRefs* e) { return effects_[e]; }
  void ClearRecords() {
    effects_.clear();
    sounds_.clear();
    channels_.clear();
    explodes_ = 0;
  }
  // The tornadoes standing in a lane (within 10 m of its centre), in hierarchy order.
  std::vector<TornadoRefs*> TornadoesNear(glm::vec3 lane) {
    std::vector<TornadoRefs*> out;
    for (TornadoRefs* t : levelRoot_->GetComponentsInChildren<TornadoRefs>(true))
      if (glm::distance(t->transform().position(), lane) < 10.0f) out.push_back(t);
    return out;
  }

  ArrowFeature* arrows_ = nullptr;
  BowFeature* bow_ = nullptr;
  EnvFeature* env_ = nullptr;
  WaterLogic* waterLogic_ = nullptr;
  ExplodeObjectsLogic* barrelLogic_ = nullptr;
  engine::SceneObject* levelRoot_ = nullptr;
  engine::SceneObject* stage_ = nullptr;
  std::map<EnemyRefs*, std::string> effects_;
  std::vector<std::string> sounds_;
  std::vector<std::string> channels_;
  int explodes_ = 0;
};
