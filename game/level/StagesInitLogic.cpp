/*
 * Refills the enemy hub's stage list whenever a level spawns. The level's object tree is searched
 * for stages, and each stage's own subtree for its enemies; OnEnemyInit then tells the listeners
 * that the lists are ready.
 */
#include "game/level/StagesInitLogic.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/level/LevelRefs.h"

void StagesInitLogic::Awake() {
  levelFeature = scene()->Find<LevelFeature>();
  enemyFeature = scene()->Find<EnemyFeature>();
}

void StagesInitLogic::OnEnable() {
  // Subscriptions are never removed; subscribe on the first enable only.
  if (subscribed_ || !levelFeature) return;
  subscribed_ = true;
  levelFeature->OnLevelSpawn.Subscribe(this, [this] { StagesInit(); });
}

void StagesInitLogic::StagesInit() {
  if (!enemyFeature || !levelFeature || !levelFeature->level) {
    engine::Log::Error("LEVEL: StagesInitLogic found no level or no enemy hub");
    return;
  }
  // Index and list are reset together, so no stage of the previous level can be reached through
  // the hub.
  enemyFeature->stage = 0;
  enemyFeature->stagesList.clear();
  for (EnemyStageRefs* stage : levelFeature->level->gameObject()->GetComponentsInChildren<EnemyStageRefs>(true)) {
    stage->enemies.clear();
    for (EnemyRefs* e : stage->gameObject()->GetComponentsInChildren<EnemyRefs>(true)) stage->enemies.emplace_back(e);
    enemyFeature->stagesList.emplace_back(stage);
  }
  // Raised last, so handlers find the complete list and stage 0.
  if (enemyFeature->OnEnemyInit.HasHandlers()) enemyFeature->OnEnemyInit.Raise();
}
