#include "game/level/EnemyActivateLogic.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "game/core/BossFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/core/PlayerFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/enemy/Ragdoll.h"
#include "game/level/PlayerRefs.h"

void EnemyActivateLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  playerFeature = s->Find<PlayerFeature>();
  bossFeature = s->Find<BossFeature>();
}

void EnemyActivateLogic::OnEnable() {
  if (subscribed_ || !levelFeature || !enemyFeature) return;
  subscribed_ = true;
  levelFeature->OnStateChanged.Subscribe(this, [this] { ActivateStageEnemy(); });
  // A revive clears the stage without a death (no OnDeadEnemy): the run resumes into a stage
  // that may be empty, and must then move on.
  levelFeature->OnStateChanged.Subscribe(this, [this] {
    if (levelFeature->state == EnumLevelState::Running) TryNextStage();
  });
  enemyFeature->OnMoveEnemies.Subscribe(this, [this] { ActivateStageEnemy(); });
  // Activation first, then the advance: an already-cleared stage moves the player on at once.
  enemyFeature->OnNextStage.Subscribe(this, [this] { ActivateStageEnemy(); });
  enemyFeature->OnNextStage.Subscribe(this, [this] { TryNextStage(); });
  enemyFeature->OnDeadEnemy.Subscribe(this, [this] { TryNextStage(); });
  // A new level's camps stand idle until the player comes to them: their bodies rest.
  enemyFeature->OnEnemyInit.Subscribe(this, [this] { RestStages(); });
}

void EnemyActivateLogic::RestStages() {
  for (auto& stage : enemyFeature->stagesList)
    if (EnemyStageRefs* refs = stage.get())
      for (auto& ref : refs->enemies)
        if (EnemyRefs* enemy = ref.get())
          if (Ragdoll* body = enemy->ragdoll.get()) body->Rest();
}

void EnemyActivateLogic::ActivateStageEnemy() {
  if (levelFeature->state != EnumLevelState::Running) return;
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  if (!player || player->playerStage != enemyFeature->stage) return;
  const int stage = enemyFeature->stage;
  if (stage < 0 || stage >= static_cast<int>(enemyFeature->stagesList.size())) return;
  EnemyStageRefs* refs = enemyFeature->stagesList[static_cast<size_t>(stage)].get();
  if (!refs) return;
  for (auto& ref : refs->enemies) {
    EnemyRefs* enemy = ref.get();
    if (enemy && enemy->ragdoll) enemy->ragdoll->Wake();
    if (!enemy || !enemy->isAlive()) continue;
    enemy->isMove = true;
    if (enemy->animator) enemy->animator->SetBool(enemyFeature->Move, true);
  }
}

void EnemyActivateLogic::TryNextStage() {
  PlayerRefs* player = playerFeature ? playerFeature->player.get() : nullptr;
  if (!player || player->playerStage != enemyFeature->stage) return;  // still walking
  const int count = static_cast<int>(enemyFeature->stagesList.size());
  const int stage = enemyFeature->stage;
  if (stage >= count - 1) return;  // the finish camp is never advanced past
  EnemyStageRefs* refs = enemyFeature->stagesList[static_cast<size_t>(stage)].get();
  int dead = 0;
  int total = 0;
  if (refs) {
    total = static_cast<int>(refs->enemies.size());
    for (auto& ref : refs->enemies) {
      // An enemy that no longer exists counts as dead.
      if (!ref || !ref->isAlive()) ++dead;
    }
  }
  BossRefs* boss = bossFeature ? bossFeature->boss.get() : nullptr;
  if (boss && stage == count - 2 && boss->isAlive()) dead -= 1;
  if (dead < total) return;
  enemyFeature->stage += 1;
  if (playerFeature->OnMove.HasHandlers()) playerFeature->OnMove.Raise();
}
