#include "game/enemy/EnemyCollideReactionLogic.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/EnemyRefs.h"
#include "game/enemy/EnemyStageRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/PlayerRefs.h"

void EnemyCollideReactionLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  audioFeature = s->Find<AudioFeature>();
  if (enemyFeature) {
    enemyFeature->OnEnemyInit.Subscribe(this, [this] { SubsctibeEnemies(); });
    enemyFeature->OnEnemySpawned.Subscribe(this, [this](EnemyRefs* e) { SubsctibeEnemy(e); });
  }
  if (levelFeature) levelFeature->OnStartSpawnNextlevel.Subscribe(this, [this] { StopAllCoroutines(); });
}

void EnemyCollideReactionLogic::SubsctibeEnemies() {
  for (auto& stage : enemyFeature->stagesList) {
    if (!stage) continue;
    for (auto& e : stage->enemies)
      if (e) SubsctibeEnemy(e.get());
  }
}

void EnemyCollideReactionLogic::SubsctibeEnemy(EnemyRefs* enemy) {
  if (!enemy || !enemy->collisionCatcher) return;
  engine::Ref<EnemyRefs> ref(enemy);
  enemy->collisionCatcher->AddTriggerEnter(this, [this, ref](engine::Collider* other) {
    if (EnemyRefs* e = ref.get()) TryAttack(other, e);
  });
}

void EnemyCollideReactionLogic::TryAttack(engine::Collider* collider, EnemyRefs* enemy) {
  if (!enemy->isAlive() || !collider || !collider->gameObject()->GetComponent<PlayerRefs>()) return;
  if (audioFeature) audioFeature->PlaySound(EnumSound::PlayerDead);
  if (enemy->animator) enemy->animator->SetTrigger(enemyFeature->Attack);
  levelFeature->ChangeState(EnumLevelState::LevelFailed);
  if (enemyFeature->OnStopEnemies.HasHandlers()) enemyFeature->OnStopEnemies.Raise();
}
