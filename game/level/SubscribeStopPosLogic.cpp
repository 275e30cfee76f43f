/*
 * Connects each stop position of a spawned level to the player and enemy hubs. The level spawn
 * event leads to SubscribeStopPos, which collects the stops and hooks their triggers; a trigger
 * then leads to OnPlayerStopInvoke, which raises the stop and next stage events.
 */
#include "game/level/SubscribeStopPosLogic.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/level/LevelRefs.h"
#include "game/level/StopPositionRefs.h"

void SubscribeStopPosLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  playerFeature = s->Find<PlayerFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  if (levelFeature) levelFeature->OnLevelSpawn.Subscribe(this, [this] { SubscribeStopPos(); });
}

void SubscribeStopPosLogic::SubscribeStopPos() {
  LevelRefs* level = levelFeature ? levelFeature->level.get() : nullptr;
  if (!level) {
    engine::Log::Error("LEVEL: SubscribeStopPosLogic found no level to wire");
    return;
  }
  level->stopPositions.clear();
  for (StopPositionRefs* stop : level->gameObject()->GetComponentsInChildren<StopPositionRefs>(true)) {
    // The stop is listed before its parts are checked, so an incomplete one still counts in
    // stopPositions but never reports an entry.
    level->stopPositions.emplace_back(stop);
    if (!stop->collisionCatcher || !stop->stopCollider) {
      engine::Log::Error("LEVEL: stop position '" + stop->name() + "' has no collider or no collision catcher");
      continue;
    }
    // The handler keeps a Ref and resolves it when the trigger fires; if the collider is gone by
    // then, the entry is ignored.
    engine::Ref<engine::Collider> collider = stop->stopCollider;
    stop->collisionCatcher->AddTriggerEnter(this, [this, collider](engine::Collider*) {
      if (engine::Collider* c = collider.get()) OnPlayerStopInvoke(c);
    });
  }
}

void SubscribeStopPosLogic::OnPlayerStopInvoke(engine::Collider* stopCollider) {
  // Disabled before the raises, so the stop is already spent while handlers run. OnStop goes out
  // before OnNextStage.
  stopCollider->SetEnabled(false);
  if (playerFeature && playerFeature->OnStop.HasHandlers()) playerFeature->OnStop.Raise();
  if (enemyFeature && enemyFeature->OnNextStage.HasHandlers()) enemyFeature->OnNextStage.Raise();
}
