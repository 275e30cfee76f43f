// Enemy damage in the real game scene: the shipped level's enemies are wired to the damage logic
// when the level spawns, so a real arrow in a body part hurts, and a head shot kills and counts.
#include <gtest/gtest.h>

#include <string>

#include "app/GameSession.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "game/core/ArrowFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/TutorialFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/weapon/ArrowRefs.h"

namespace enemydamageingame {

constexpr float kFrame = 1.0f / 60.0f;

TEST(EnemyDamageInGameTest, ArrowsInTheShippedLevelHurtAndKill) {
  app::GameSession session;
  std::string error;
  ASSERT_TRUE(session.Begin("", 11, nullptr, error)) << error;
  engine::Scene& scene = session.BuildScene();
  scene.Find<TutorialFeature>()->isShowTutor = false;  // the first level's step would hold the field
  auto* level = scene.Find<LevelFeature>();
  auto* enemies = scene.Find<EnemyFeature>();
  auto* arrows = scene.Find<ArrowFeature>();
  int spawns = 0, dead = 0;
  level->OnLevelSpawn.Subscribe([&] { ++spawns; });
  enemies->OnDeadEnemy.Subscribe([&] { ++dead; });
  for (int i = 0; i < 300 && spawns == 0; ++i) scene.Tick(kFrame);
  ASSERT_EQ(spawns, 1);
  ASSERT_TRUE(arrows->Settings && !arrows->Settings->ArrowsPrefabs.empty());
  ASSERT_FALSE(enemies->stagesList.empty());
  EnemyRefs* enemy = enemies->stagesList[0]->enemies.at(0).get();
  ASSERT_TRUE(enemy);

  engine::SceneObject* tmpl = engine::Assets::GetTemplate(arrows->Settings->ArrowsPrefabs[0]);
  ASSERT_TRUE(tmpl);
  auto shoot = [&](RagdollPartType type) {
    ArrowRefs* arrow = scene.Instantiate(*tmpl)->GetComponent<ArrowRefs>();
    arrow->Type = EnumArrowType::Default;
    for (auto& p : enemy->ragdoll->Parts)
      if (p->PartType == type) {
        p->CollisionCatcher->OnTriggerEnterEvent.Raise(arrow->colisionCollider.get());
        return;
      }
  };
  const int health = enemy->healthPoints;
  shoot(RagdollPartType::Chest);
  EXPECT_EQ(enemy->healthPoints, health - 1);
  EXPECT_EQ(dead, 0);
  shoot(RagdollPartType::Head);
  EXPECT_FALSE(enemy->isAlive());
  EXPECT_EQ(dead, 1);
  for (int i = 0; i < 10; ++i) scene.Tick(kFrame);
  session.End();
}

}  // namespace enemydamageingame
