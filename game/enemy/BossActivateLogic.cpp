/*
 * Sets off the boss's walk and the princess's scene when the stage counter reaches them. Both
 * methods run on every OnNextStage, and each compares stage with the size of stagesList to decide
 * whether its moment has come.
 */
#include "game/enemy/BossActivateLogic.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/BossFeature.h"
#include "game/core/EnemyFeature.h"
#include "game/enemy/BossRefs.h"
#include "game/enemy/PrincessRefs.h"

void BossActivateLogic::Awake() {
  engine::Scene* s = scene();
  enemyFeature = s->Find<EnemyFeature>();
  bossFeature = s->Find<BossFeature>();
  // Without both features nothing is subscribed, so the two handlers can use them unchecked.
  if (!enemyFeature || !bossFeature) return;
  enemyFeature->OnNextStage.Subscribe(this, [this] { TryActivateBoss(); });
  enemyFeature->OnNextStage.Subscribe(this, [this] { TryActivatePrincess(); });
}

void BossActivateLogic::TryActivateBoss() {
  BossRefs* boss = bossFeature->boss.get();
  if (!boss) return;
  // With 5 stages this passes only when stage is 3, and the princess's test below only when it is
  // 4.
  if (static_cast<int>(enemyFeature->stagesList.size()) != enemyFeature->stage + 2) return;
  boss->isMove = true;
  if (boss->animator) boss->animator->SetBool(enemyFeature->Move, true);
  if (engine::Trace::enabled())
    engine::Trace::Emit("boss", engine::OrderedJson{{"event", "walk"}, {"boss", boss->gameObject()->name()}});
}

void BossActivateLogic::TryActivatePrincess() {
  PrincessRefs* princess = bossFeature->princess.get();
  if (!princess) return;
  if (static_cast<int>(enemyFeature->stagesList.size()) != enemyFeature->stage + 1) return;
  if (princess->princessAnimator) princess->princessAnimator->SetBool("isDance", true);
  if (engine::ParticleSystem* kiss = princess->kiss.get()) {
    kiss->gameObject()->SetActive(true);
    kiss->Play();
  }
  for (auto& piece : princess->cagePartRefs) {
    engine::Rigidbody* rb = piece.get();
    if (!rb) continue;
    // A kinematic body ignores gravity, so both switches are needed for the cage piece to fall.
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
  }
  if (engine::Trace::enabled())
    engine::Trace::Emit("boss",
                        engine::OrderedJson{{"event", "princess"}, {"princess", princess->gameObject()->name()}});
}
