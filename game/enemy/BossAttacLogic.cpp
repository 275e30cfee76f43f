/*
 * Ends the run when the boss's trigger meets the player. OnBossInit leads to SubsctibeAttakBoss,
 * which hooks the trigger of the current boss, and TryAttack then either hands over to the
 * OnPlayerCaught handlers or fails the level itself.
 */
#include "game/enemy/BossAttacLogic.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/core/BossFeature.h"
#include "game/core/CollisionCatcher.h"
#include "game/core/EnemyFeature.h"
#include "game/core/LevelFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/feedback/AudioFeature.h"
#include "game/level/PlayerRefs.h"

void BossAttacLogic::Awake() {
  engine::Scene* s = scene();
  levelFeature = s->Find<LevelFeature>();
  enemyFeature = s->Find<EnemyFeature>();
  bossFeature = s->Find<BossFeature>();
  audioFeature = s->Find<AudioFeature>();
  if (bossFeature) bossFeature->OnBossInit.Subscribe(this, [this] { SubsctibeAttakBoss(); });
}

void BossAttacLogic::SubsctibeAttakBoss() {
  BossRefs* boss = bossFeature->boss.get();
  if (!boss || !boss->collisionCatcher) return;
  // The trigger may fire long after this call, so the handler looks the boss up again through the
  // Ref.
  engine::Ref<BossRefs> ref(boss);
  boss->collisionCatcher->AddTriggerEnter(this, [this, ref](engine::Collider* other) {
    if (BossRefs* b = ref.get()) TryAttack(other, b);
  });
}

void BossAttacLogic::TryAttack(engine::Collider* collider, BossRefs* boss) {
  // The trigger reports whatever enters it; only an object carrying PlayerRefs counts, and a dead
  // boss cannot attack.
  if (!boss->isAlive() || !collider || !collider->gameObject()->GetComponent<PlayerRefs>()) return;
  if (enemyFeature && enemyFeature->isPlayerCaught) return;  // another attack is already playing out
  if (audioFeature) audioFeature->PlaySound(EnumSound::PlayerDead);
  if (boss->animator && enemyFeature) boss->animator->SetTrigger(enemyFeature->Attack);
  boss->isMove = false;
  if (boss->animator && enemyFeature) boss->animator->SetBool(enemyFeature->Move, false);
  // The attack is shown before the run fails (PlayerCaughtLogic sets LevelFailed when it has
  // played out); the camp's walkers stand meanwhile, as they would once the run had failed.
  if (enemyFeature && enemyFeature->OnPlayerCaught.HasHandlers()) {
    // The other enemies are stopped before the catch is announced.
    if (enemyFeature->OnStopEnemies.HasHandlers()) enemyFeature->OnStopEnemies.Raise();
    enemyFeature->OnPlayerCaught.Raise(boss->gameObject());
  } else if (levelFeature) {
    // With nobody listening to OnPlayerCaught there is no attack scene to wait for, so the run
    // fails at once.
    levelFeature->ChangeState(EnumLevelState::LevelFailed);
  }
}
